#pragma once

#include "export/export_writers.h"
#include "export/recap.h"

#include <QString>

#include <optional>

class QPagedPaintDevice;

// Writes `recap` to `path` as PDF or as an Excel workbook (`format` pdf or xlsx; a CSV file
// cannot hold a recap and is refused). The file is written beside its target under a
// temporary name, readable by its owner only, and renamed into place only when complete: a
// failure or a cancellation (through `progress`) leaves the target as it was and no partial
// file. `progress`, when given, advances once per intern. Returns the failure's reason
// (recapCancelledText() when cancelled), none on success. Safe to run off the UI thread.
std::optional<QString> writeRecap(const Recap& recap, ExportFormat format, const QString& path,
                                  RecapProgress* progress = nullptr);

// The recap as the PDF shows it, painted on `device` (a PDF writer or a printer): A4
// portrait; when it holds more than one intern, first pages listing them; then one section
// per intern, each from a new page, with the intern's fields and photo, the logbooks oldest
// first with the heading row on every page, the logbook counts and the closing block with
// room for the signature; each section's pages numbered on their own ("Halaman 1 dari 2"), so
// that a school can hand each intern's pages out. Returns false when the device could not be
// painted on or the recap was cancelled (a printer's job is then aborted, not printed).
bool paintRecap(const Recap& recap, QPagedPaintDevice& device, RecapProgress* progress = nullptr);

// The workbook of `recap` written to the file named `path` (created or replaced): with more
// than one intern a summary sheet "Ringkasan" listing them, then one sheet per intern named
// after them (recapSheetNames), every text a text (never a formula), dates as dates shown in
// Indonesian, numbers as numbers. Returns the failure's reason, none on success.
std::optional<QString> writeRecapXlsxFile(const Recap& recap, const QString& path,
                                          RecapProgress* progress = nullptr);
