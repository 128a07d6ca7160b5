#pragma once

#include "export/export_table.h"

#include <QString>

#include <optional>

// Writes `table` as an Excel workbook to the file named `path` (created or replaced): one
// sheet named after the page, the title block in the first rows, a bold and frozen heading
// row with an autofilter, columns as wide as their texts, numbers as numbers with their
// format and every text as a text (never a formula). Returns the failure's reason, none on
// success.
std::optional<QString> writeXlsxFile(const ExportTable& table, const QString& path);
