#pragma once

#include "export/export_table.h"

#include <QString>

#include <optional>
#include <string>

struct lxw_workbook;

// Writes `table` as an Excel workbook to the file named `path` (created or replaced): one
// sheet named after the page, the title block in the first rows, a bold and frozen heading
// row with an autofilter, columns as wide as their texts, numbers as numbers with their
// format and every text as a text (never a formula). Returns the failure's reason, none on
// success.
std::optional<QString> writeXlsxFile(const ExportTable& table, const QString& path);

// A text as a workbook cell holds it: UTF-8, cut to the 32,767 characters Excel keeps.
std::string xlsxCellText(const QString& text);

// Closes `workbook`, writing its file: the failure's reason (the system's when the file could
// not be made), none on success.
std::optional<QString> closeWorkbook(lxw_workbook* workbook);
