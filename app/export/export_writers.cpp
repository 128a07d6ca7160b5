/*
 * Writes an ExportTable to disk as CSV, as an XLSX workbook or as a PDF, and holds the CSV text
 * rules. writeExport picks the format and hands a filling callback to writeAtomically.
 * writeAtomically gives the callback an open temporary file beside the target and moves it into
 * place only after the callback succeeds and the data is synced. For workbooks, writeWorkbookInto
 * lets the workbook writer fill a private temporary folder and copies the result into that file.
 * Failures travel back as an optional message, empty on success.
 */
#include "export/export_writers.h"

#include "export/export_xlsx.h"

#include <QFileInfo>
#include <QLocale>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// A short write counts as a failure, reported with the file's error text.
std::optional<QString> writeAll(QFile& file, const QByteArray& bytes) {
    if (file.write(bytes) != bytes.size()) {
        return file.errorString();
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> writeAtomically(const QString& path,
                                       const std::function<std::optional<QString>(QFile&)>& write) {
    const QFileInfo target(path);
    // A hidden dot-name beside the target keeps the final rename within one folder, so rename can
    // replace the target in one step.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        return temporary.errorString();
    }
    // The callback's own failure is returned as it is; the temporary file is removed when
    // `temporary` goes out of scope.
    if (std::optional<QString> failure = write(temporary)) {
        return failure;
    }
    // isOpen is checked because the callback may have closed the file; flush moves Qt's buffer to
    // the descriptor before it is synced.
    if (!temporary.isOpen() || !temporary.flush()) {
        return temporary.errorString();
    }
    // What was written reaches the disk before the name points at it; synced through the
    // descriptor still open, not by opening the name again.
    if (::fsync(temporary.handle()) != 0) {
        return qt_error_string(errno);
    }
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());
    // errno is read right after the failing call, before anything else can change it.
    if (std::rename(temporaryName.constData(), QFile::encodeName(target.absoluteFilePath())) != 0) {
        return qt_error_string(errno);
    }
    // Removal is turned off only once the file is in place; every earlier return leaves it on, so
    // a failed write leaves no temporary file behind.
    temporary.setAutoRemove(false);
    return std::nullopt;
}

std::optional<QString>
writeWorkbookInto(QFile& file, const std::function<std::optional<QString>(const QString&)>& make) {
    // The folder and everything in it, the workbook included, are removed when `folder` is
    // destroyed on return.
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        return folder.errorString();
    }
    const QString workbookPath = folder.filePath(QStringLiteral("export.xlsx"));
    if (std::optional<QString> failure = make(workbookPath)) {
        return failure;
    }
    QFile workbook(workbookPath);
    if (!workbook.open(QIODevice::ReadOnly)) {
        return workbook.errorString();
    }
    // Copies in 1 MiB chunks. An empty chunk with an error set is a read failure; an empty chunk
    // at the end simply ends the loop.
    while (!workbook.atEnd()) {
        const QByteArray chunk = workbook.read(1 << 20);
        if (chunk.isEmpty() && workbook.error() != QFileDevice::NoError) {
            return workbook.errorString();
        }
        if (std::optional<QString> failure = writeAll(file, chunk)) {
            return failure;
        }
    }
    return std::nullopt;
}

std::optional<ExportFormat> exportFormatForPath(const QString& path) {
    // Example: "Report.PDF" gives pdf; a name with no extension or any other one gives none.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx")) {
        return ExportFormat::xlsx;
    }
    if (suffix == QLatin1String("csv")) {
        return ExportFormat::csv;
    }
    if (suffix == QLatin1String("pdf")) {
        return ExportFormat::pdf;
    }
    return std::nullopt;
}

QString exportExtension(ExportFormat format) {
    switch (format) {
    case ExportFormat::xlsx:
        return QStringLiteral(".xlsx");
    case ExportFormat::csv:
        return QStringLiteral(".csv");
    case ExportFormat::pdf:
        return QStringLiteral(".pdf");
    }
    // Reached only for a value outside the enumerators, which yields an empty text.
    return {};
}

QString PrintStamp::text() const {
    // The time is formatted in the Indonesian locale with the pattern d MMM yyyy HH:mm, followed
    // by " oleh " and the name.
    return QStringLiteral("Dicetak ") +
           QLocale(QLocale::Indonesian, QLocale::Indonesia)
               .toString(at, QStringLiteral("d MMM yyyy HH:mm")) +
           QStringLiteral(" oleh ") + name;
}

bool looksLikeFormula(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    const QChar first = text.front();
    // A text that starts with none of the six formula-opening characters is plain text.
    if (first != QLatin1Char('=') && first != QLatin1Char('+') && first != QLatin1Char('-') &&
        first != QLatin1Char('@') && first != QLatin1Char('\t') && first != QLatin1Char('\r')) {
        return false;
    }
    // A text made only of dashes and colons is the page's own missing-value mark; any other
    // character makes it formula-looking. Example: "-" and "--:--" give false, while "-5" and
    // "=1+1" give true.
    for (const QChar c : text) {
        if (c != QLatin1Char('-') && c != QLatin1Char(':')) {
            return true;
        }
    }
    return false;
}

QString csvField(const ExportCell& cell, QChar separator) {
    QString field = cell.text;
    // Non-text cells are written bare. With a ";" separator every "." becomes ",", so "4.5" is
    // written as 4,5.
    if (cell.kind != ExportCell::Kind::text) {
        // The number as the spreadsheet of that separator reads one.
        if (separator == QLatin1Char(';')) {
            field.replace(QLatin1Char('.'), QLatin1Char(','));
        }
        return field;
    }
    // Example: the text =1+1 is written as "'=1+1", and He said "hi" as "He said ""hi""".
    if (looksLikeFormula(field)) {
        field.prepend(QLatin1Char('\''));
    }
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

QByteArray csvDocument(const ExportTable& table, QChar separator) {
    QString text;
    // Writes one record: fields joined by the separator and ended by CRLF, with as many fields as
    // the row has cells.
    const auto appendRow = [&text, separator](const QList<ExportCell>& cells) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0) {
                text += separator;
            }
            text += csvField(cells.at(i), separator);
        }
        text += QStringLiteral("\r\n");
    };
    // Headings go through csvField as text cells, so they are quoted and guarded like any other
    // text.
    QList<ExportCell> heading;
    heading.reserve(table.columns.size());
    for (const QString& column : table.columns) {
        heading.append(ExportCell::plain(column));
    }
    appendRow(heading);
    for (const QList<ExportCell>& row : table.rows) {
        appendRow(row);
    }
    // The byte-order mark tells spreadsheet programs the text is UTF-8, so accents survive.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

std::optional<QString> writeExport(const ExportTable& table, ExportFormat format,
                                   const QString& path, const PrintStamp& stamp) {
    switch (format) {
    case ExportFormat::csv:
        // Each format fills the temporary file that writeAtomically opens, so the target is only
        // ever replaced by a complete file.
        return writeAtomically(path, [&table](QFile& file) {
            return writeAll(file, csvDocument(table, csvSeparator()));
        });
    case ExportFormat::xlsx:
        return writeAtomically(path, [&table](QFile& file) {
            return writeWorkbookInto(
                file, [&table](const QString& workbook) { return writeXlsxFile(table, workbook); });
        });
    case ExportFormat::pdf:
        return writeAtomically(path, [&table, &stamp](QFile& file) -> std::optional<QString> {
            // QPdfWriter writes straight into the open temporary file as its device.
            QPdfWriter writer(&file);
            writer.setCreator(QStringLiteral("Kestrel"));
            writer.setTitle(table.title);
            // A device error is preferred as the reason; without one, a fixed message is returned.
            if (!paintExport(table, stamp, writer)) {
                return file.error() != QFileDevice::NoError
                           ? file.errorString()
                           : QStringLiteral("PDF tidak dapat dibuat.");
            }
            // A write error can remain set on the file even when painting reports success, so it
            // is checked again.
            if (file.error() != QFileDevice::NoError) {
                return file.errorString();
            }
            return std::nullopt;
        });
    }
    // Reached only for a value outside the enumerators; nothing is written and no failure is
    // reported.
    return std::nullopt;
}
