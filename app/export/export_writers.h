#pragma once

#include "export/export_table.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

class QPagedPaintDevice;

// The file formats a list is exported to.
enum class ExportFormat { xlsx, csv, pdf };

// The format a file name asks for by its extension (case-insensitive), none for any other.
std::optional<ExportFormat> exportFormatForPath(const QString& path);
// ".xlsx", ".csv", ".pdf".
QString exportExtension(ExportFormat format);

// Who printed a list and when: the PDF's and the printout's "Dicetak <date time> oleh <name>".
struct PrintStamp {
    QString name;
    QDateTime at;

    QString text() const;
};

// Whether a spreadsheet would read `text` as the start of a formula: it begins with "=", "+",
// "-", "@", a tab or a carriage return. The page's own marks for a missing value ("-",
// "--:--") are made of dashes and colons only and are not.
bool looksLikeFormula(const QString& text);

// The field separator of CSV files for a spreadsheet of `locale`: ";" where it writes
// decimals with a comma (as Indonesian settings do), "," elsewhere. Written here in full, so
// that the save dialog names the separator without opening the output module.
inline QChar csvSeparatorFor(const QLocale& locale) {
    return locale.decimalPoint() == QStringLiteral(",") ? QLatin1Char(';') : QLatin1Char(',');
}
// The separator for this computer's settings.
inline QChar csvSeparator() {
    return csvSeparatorFor(QLocale::system());
}

// One CSV field (RFC 4180). A text is always quoted (quotes doubled), whatever separator the
// spreadsheet splits at, and a formula-looking text gets a leading "'" so that no spreadsheet
// runs it. A number stays bare, with a decimal comma where the separator is ";".
QString csvField(const ExportCell& cell, QChar separator);

// The whole CSV file: a UTF-8 byte-order mark, the heading row, then the rows, fields parted
// by `separator`, records by CRLF.
QByteArray csvDocument(const ExportTable& table, QChar separator);

// Writes the file at `path` by way of a temporary file in the same folder: `write` fills the
// open temporary file, and only a complete file is moved over the target. The temporary file
// is the owner's alone, is never opened again by its name, and goes away on failure. Returns
// the failure's reason (`write`'s own, or the system's), none on success.
std::optional<QString> writeAtomically(const QString& path,
                                       const std::function<std::optional<QString>(QFile&)>& write);

// Fills `file` with a workbook that `make` writes to the path it is given. libxlsxwriter opens
// its file by name, so it writes into a folder of the owner's alone, where no other user can
// put a link or a file of theirs in its place; the finished workbook is then copied into
// `file`. Returns `make`'s failure or the system's, none on success.
std::optional<QString>
writeWorkbookInto(QFile& file, const std::function<std::optional<QString>(const QString&)>& make);

// Writes `table` to `path` in `format`. The file is written beside its target under a
// temporary name, readable by its owner only, and renamed into place only when complete: a
// failure leaves the target as it was and no partial file. Returns the failure's reason as
// the system gives it, none on success. Safe to run off the UI thread.
std::optional<QString> writeExport(const ExportTable& table, ExportFormat format,
                                   const QString& path, const PrintStamp& stamp);

// The table as the PDF shows it (A4 landscape, the title block on the first page, the
// heading row on every page, page numbers), painted on `device`: a PDF writer or a printer.
// Returns false when the device could not be painted on.
bool paintExport(const ExportTable& table, const PrintStamp& stamp, QPagedPaintDevice& device);
