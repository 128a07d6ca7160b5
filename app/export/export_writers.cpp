#include "export/export_writers.h"

#include "export/export_xlsx.h"

#include <QFileInfo>
#include <QLocale>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

std::optional<QString> writeAtomically(const QString& path,
                                       const std::function<std::optional<QString>(QFile&)>& write) {
    const QFileInfo target(path);
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        return temporary.errorString();
    }
    if (std::optional<QString> failure = write(temporary)) {
        return failure;
    }
    if (temporary.isOpen()) {
        if (!temporary.flush()) {
            return temporary.errorString();
        }
        temporary.close();
    }
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());
    // What was written reaches the disk before the name points at it.
    const int descriptor = ::open(temporaryName.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return qt_error_string(errno);
    }
    const bool synced = ::fsync(descriptor) == 0;
    const int syncError = errno;
    ::close(descriptor);
    if (!synced) {
        return qt_error_string(syncError);
    }
    if (std::rename(temporaryName.constData(), QFile::encodeName(target.absoluteFilePath())) != 0) {
        return qt_error_string(errno);
    }
    temporary.setAutoRemove(false);
    return std::nullopt;
}

namespace {

QByteArray csvBytes(const ExportTable& table) {
    QString text;
    const auto appendRow = [&text](const QList<ExportCell>& cells) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0) {
                text += QLatin1Char(',');
            }
            text += csvField(cells.at(i));
        }
        text += QStringLiteral("\r\n");
    };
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

std::optional<QString> writeAll(QFile& file, const QByteArray& bytes) {
    if (file.write(bytes) != bytes.size()) {
        return file.errorString();
    }
    return std::nullopt;
}

} // namespace

std::optional<ExportFormat> exportFormatForPath(const QString& path) {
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
    return {};
}

QString PrintStamp::text() const {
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
    if (first != QLatin1Char('=') && first != QLatin1Char('+') && first != QLatin1Char('-') &&
        first != QLatin1Char('@') && first != QLatin1Char('\t') && first != QLatin1Char('\r')) {
        return false;
    }
    for (const QChar c : text) {
        if (c != QLatin1Char('-') && c != QLatin1Char(':')) {
            return true;
        }
    }
    return false;
}

QString csvField(const ExportCell& cell) {
    QString field = cell.text;
    if (cell.kind == ExportCell::Kind::text && looksLikeFormula(field)) {
        field.prepend(QLatin1Char('\''));
    }
    if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
        field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))) {
        field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

std::optional<QString> writeExport(const ExportTable& table, ExportFormat format,
                                   const QString& path, const PrintStamp& stamp) {
    switch (format) {
    case ExportFormat::csv:
        return writeAtomically(path,
                               [&table](QFile& file) { return writeAll(file, csvBytes(table)); });
    case ExportFormat::xlsx:
        return writeAtomically(path, [&table](QFile& file) {
            file.close();
            return writeXlsxFile(table, file.fileName());
        });
    case ExportFormat::pdf:
        return writeAtomically(path, [&table, &stamp](QFile& file) -> std::optional<QString> {
            QPdfWriter writer(&file);
            writer.setCreator(QStringLiteral("Kestrel"));
            writer.setTitle(table.title);
            if (!paintExport(table, stamp, writer)) {
                return file.error() != QFileDevice::NoError
                           ? file.errorString()
                           : QStringLiteral("PDF tidak dapat dibuat.");
            }
            if (file.error() != QFileDevice::NoError) {
                return file.errorString();
            }
            return std::nullopt;
        });
    }
    return std::nullopt;
}
