/*
 * Builds the ExportTable of each exported list from the app's records through the ExportCell
 * factories. Each factory sets a cell's shown text together with its kind and the number a
 * spreadsheet gets, so every writer shows the same text while numbers stay numeric for the
 * workbook. Each table builder fixes the title and the column headings, then appends one cell per
 * column for each record, in the order given.
 */
#include "export/export_table.h"

#include <QLocale>
#include <nlohmann/json.hpp>

namespace {

const QString dash = QStringLiteral("-");

// Only an absent time becomes "--:--"; a present but empty string passes through as it is.
QString timeOrNone(const std::optional<QString>& time) {
    return time.value_or(QStringLiteral("--:--"));
}

} // namespace

// A text cell, with its number left at 0.
ExportCell ExportCell::plain(const QString& text) {
    return {text, Kind::text, 0};
}

// Example: an empty name gives "-"; any non-empty text, even one of blanks only, is kept.
ExportCell ExportCell::orDash(const QString& text) {
    return plain(text.isEmpty() ? dash : text);
}

// An absent value falls to an empty text, and so to "-" as well.
ExportCell ExportCell::orDash(const std::optional<QString>& text) {
    return orDash(text.value_or(QString()));
}

ExportCell ExportCell::integer(qint64 value) {
    return {QString::number(value), Kind::integer, static_cast<double>(value)};
}

// Example: 85 gives the text "85%" and the number 0.85, the share a spreadsheet's percent format
// expects.
ExportCell ExportCell::percent(qint64 percent) {
    return {QString::number(percent) + QLatin1Char('%'), Kind::percent,
            static_cast<double>(percent) / 100.0};
}

// The text is rounded to one decimal while the number keeps full precision: 4.46 shows as "4.5"
// but stays 4.46.
ExportCell ExportCell::rating(double rating) {
    return {QString::number(rating, 'f', 1), Kind::rating, rating};
}

ExportCell ExportCell::decimal(const QString& text, double number) {
    return {text, Kind::decimal, number};
}

ExportCell ExportCell::date(const QString& text) {
    // Exactly a day: a text with a time of day or anything else stays a text.
    const QDate day = text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
    if (!day.isValid()) {
        return orDash(text);
    }
    return {text, Kind::date, static_cast<double>(QDate(1899, 12, 30).daysTo(day))};
}

ExportCell ExportCell::date(const std::optional<QString>& text) {
    return date(text.value_or(QString()));
}

QString ExportTable::updatedText() const {
    // An absent time gives an empty text, which the PDF's title block then skips; the month names
    // follow the Indonesian locale.
    return updatedAt ? QStringLiteral("Diperbarui ") +
                           QLocale(QLocale::Indonesian, QLocale::Indonesia)
                               .toString(*updatedAt, QStringLiteral("d MMM yyyy HH:mm"))
                     : QString();
}

ExportTable participantsTable(const QList<WindowsParticipant>& participants) {
    ExportTable table;
    table.title = QStringLiteral("Peserta");
    // Twelve headings here, matched by twelve cells in the same order in each row below; a change
    // to one list needs the same change to the other.
    table.columns = {QStringLiteral("Nama"),          QStringLiteral("Sekolah"),
                     QStringLiteral("Jurusan"),       QStringLiteral("Nomor HP"),
                     QStringLiteral("Kehadiran (%)"), QStringLiteral("Nilai"),
                     QStringLiteral("Rating"),        QStringLiteral("Tanggal presensi"),
                     QStringLiteral("Datang"),        QStringLiteral("Status datang"),
                     QStringLiteral("Pulang"),        QStringLiteral("Status pulang")};
    table.rows.reserve(participants.size());
    for (const WindowsParticipant& participant : participants) {
        table.rows.append({
            ExportCell::orDash(participant.name),
            ExportCell::orDash(participant.school),
            ExportCell::orDash(participant.major),
            ExportCell::orDash(participant.phone),
            ExportCell::percent(participant.attendancePercent),
            ExportCell::orDash(participant.grade),
            ExportCell::rating(participant.performanceRating),
            ExportCell::date(participant.attendanceDate),
            ExportCell::plain(timeOrNone(participant.checkInTime)),
            ExportCell::orDash(participant.checkInStatus),
            ExportCell::plain(timeOrNone(participant.checkOutTime)),
            ExportCell::orDash(participant.checkOutStatus),
        });
    }
    return table;
}

ExportTable logbooksTable(const QList<WindowsLogbook>& logbooks) {
    ExportTable table;
    table.title = QStringLiteral("Review Logbook");
    // Nine headings, matched by nine cells per row below in the same order.
    table.columns = {QStringLiteral("Tanggal"),         QStringLiteral("Peserta"),
                     QStringLiteral("Judul"),           QStringLiteral("Ringkasan"),
                     QStringLiteral("Status"),          QStringLiteral("Nilai"),
                     QStringLiteral("Rating lapangan"), QStringLiteral("Catatan mentor"),
                     QStringLiteral("Jumlah bukti")};
    table.rows.reserve(logbooks.size());
    for (const WindowsLogbook& logbook : logbooks) {
        // A missing field rating becomes a "-" text cell rather than an integer cell; the evidence
        // count is always an integer cell, 0 when there are no files.
        table.rows.append({
            ExportCell::date(logbook.date),
            ExportCell::orDash(logbook.participant),
            ExportCell::orDash(logbook.title),
            ExportCell::orDash(logbook.summary),
            ExportCell::orDash(logbook.status),
            ExportCell::orDash(logbook.grade),
            logbook.fieldRating ? ExportCell::integer(*logbook.fieldRating)
                                : ExportCell::plain(dash),
            ExportCell::orDash(logbook.note),
            ExportCell::integer(logbook.evidenceFiles.size()),
        });
    }
    return table;
}

ExportTable mentorsTable(const QList<InternshipMentor>& mentors) {
    ExportTable table;
    table.title = QStringLiteral("Daftar Mentor");
    table.columns = {QStringLiteral("Nama"),       QStringLiteral("NIP"),
                     QStringLiteral("Bidang"),     QStringLiteral("Jabatan"),
                     QStringLiteral("Email"),      QStringLiteral("Nomor HP"),
                     QStringLiteral("Sertifikasi")};
    table.rows.reserve(mentors.size());
    for (const InternshipMentor& mentor : mentors) {
        // Certificates without a name are skipped, and with none left the empty join becomes "-".
        // Example: the names A, "" and B give "A; B".
        QStringList certifications;
        for (const MentorCertification& certification : mentor.certifications) {
            if (!certification.name.isEmpty()) {
                certifications.append(certification.name);
            }
        }
        table.rows.append({
            ExportCell::orDash(mentor.name),
            ExportCell::orDash(mentor.nip),
            ExportCell::orDash(mentor.division),
            ExportCell::orDash(mentor.position),
            ExportCell::orDash(mentor.email),
            ExportCell::orDash(mentor.phone),
            ExportCell::orDash(certifications.join(QStringLiteral("; "))),
        });
    }
    return table;
}

ExportTable summaryTable(const Json& summary) {
    ExportTable table;
    table.title = QStringLiteral("Ringkasan Sistem");
    table.columns = {QStringLiteral("Keterangan"), QStringLiteral("Nilai")};
    // A summary that is not a JSON object yields the two headings and no rows.
    if (!summary.is_object()) {
        return table;
    }
    // The members the summary page shows (numbers and texts), with its labels.
    for (const auto& [name, value] : summary.items()) {
        // The label is the member's name passed through readableStatus.
        ExportCell label = ExportCell::plain(readableStatus(qtText(name)));
        // Integers become integer cells, and other numbers become decimal cells that keep the JSON
        // text for display. Strings become plain text, and any other JSON type (boolean, null,
        // array, object) adds no row.
        if (value.is_number_integer()) {
            table.rows.append({label, ExportCell::integer(*saturatedInteger(value))});
        } else if (value.is_number()) {
            table.rows.append({label, ExportCell::decimal(jsonText(value), value.get<double>())});
        } else if (value.is_string()) {
            table.rows.append({label, ExportCell::plain(jsonText(value))});
        }
    }
    return table;
}

QString exportScopeText(const std::optional<QString>& filter, const QString& search) {
    // Example: filter "A" and search " budi " give "Filter: A · Pencarian: budi". A search of
    // blanks only adds nothing, while a present filter is added even when its text is empty.
    QStringList parts;
    if (filter) {
        parts.append(QStringLiteral("Filter: ") + *filter);
    }
    if (!search.trimmed().isEmpty()) {
        parts.append(QStringLiteral("Pencarian: ") + search.trimmed());
    }
    return parts.join(QStringLiteral(" · "));
}
