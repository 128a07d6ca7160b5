/*
 * Sends a recap export to a writer chosen by format. The xlsx and pdf cases each pass
 * writeAtomically a callback that fills the given QFile. The csv case returns a refusal text
 * without touching the file. After each successful write the cancellation check runs once more, so
 * a cancel that arrives late still yields recapCancelledText().
 */
#include "export/recap_writers.h"

#include <QPdfWriter>

std::optional<QString> writeRecap(const Recap& recap, ExportFormat format, const QString& path,
                                  RecapProgress* progress) {
    // Reports cancellation only when a progress object was given and it is cancelled; a null
    // progress never counts as cancelled.
    const auto stopped = [progress]() -> std::optional<QString> {
        if (progress && progress->cancelled()) {
            return recapCancelledText();
        }
        return std::nullopt;
    };
    switch (format) {
    case ExportFormat::xlsx:
        return writeAtomically(path, [&](QFile& file) -> std::optional<QString> {
            // A failure from writeWorkbookInto is returned before the cancellation check.
            if (std::optional<QString> failure =
                    writeWorkbookInto(file, [&](const QString& workbook) {
                        return writeRecapXlsxFile(recap, workbook, progress);
                    })) {
                return failure;
            }
            return stopped();
        });
    case ExportFormat::pdf:
        return writeAtomically(path, [&](QFile& file) -> std::optional<QString> {
            QPdfWriter writer(&file);
            writer.setCreator(QStringLiteral("Kestrel"));
            writer.setTitle(recap.participants.size() == 1 ? recap.title + QStringLiteral(" — ") +
                                                                 recap.participants.first().name
                                                           : recap.title);
            // When painting fails, cancellation is reported first, then the file's own error, then
            // a generic message.
            if (!paintRecap(recap, writer, progress)) {
                if (std::optional<QString> cancelled = stopped()) {
                    return cancelled;
                }
                return file.error() != QFileDevice::NoError
                           ? file.errorString()
                           : QStringLiteral("PDF tidak dapat dibuat.");
            }
            // Painting can succeed while the underlying file write failed, so the file error is
            // checked separately.
            if (file.error() != QFileDevice::NoError) {
                return file.errorString();
            }
            return stopped();
        });
    case ExportFormat::csv:
        return QStringLiteral("Rekap hanya dapat disimpan sebagai PDF atau Excel.");
    }
    return std::nullopt;
}
