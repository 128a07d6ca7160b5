#include "macos/pages/dashboard_metrics.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

// The status lower-cased reads "dinilai". Lower-casing never shortens a text, so only seven
// characters can; plain ASCII is compared in place, without a lower-cased copy.
bool isGraded(const WindowsLogbook& logbook) {
    const QString& status = logbook.status;
    if (status.size() != 7) {
        return false;
    }
    const bool ascii =
        std::all_of(status.cbegin(), status.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        return QStringView(status).compare(QLatin1String("dinilai"), Qt::CaseInsensitive) == 0;
    }
    return status.toLower() == u"dinilai";
}

} // namespace

qint64 averageAttendance(const QList<WindowsParticipant>& participants) {
    const qint64 count = participants.size();
    if (count == 0) {
        return 0;
    }
    // Summing quotients and remainders apart keeps every partial sum in range, whatever the
    // server sent: sum = count × quotients + remainders.
    qint64 quotients = 0;
    qint64 remainders = 0;
    for (const WindowsParticipant& participant : participants) {
        quotients += participant.attendancePercent / count;
        remainders += participant.attendancePercent % count;
    }
    // The average is floor + fraction / count with 0 <= fraction < count ...
    qint64 carry = remainders / count;
    qint64 fraction = remainders % count;
    if (fraction < 0) {
        fraction += count;
        --carry;
    }
    const qint64 floor = quotients + carry;
    // ... and is cut towards zero.
    return floor < 0 && fraction != 0 ? floor + 1 : floor;
}

QList<Metric> dashboardMetrics(const QList<WindowsParticipant>& participants,
                               const QList<WindowsLogbook>& logbooks,
                               const QList<InternshipMentor>& mentors, const Json& summary) {
    qsizetype graded = 0;
    for (const WindowsLogbook& logbook : logbooks) {
        graded += isGraded(logbook) ? 1 : 0;
    }
    const qsizetype waiting = logbooks.size() - graded;

    // A workspace without lists of its own (an administrator's) counts its summary instead.
    const bool onlySummary = participants.isEmpty() && logbooks.isEmpty() && mentors.isEmpty();
    const qsizetype summaryMembers = summary.is_object() ? summary.size() : 0;

    const auto count = [](qsizetype value) { return QString::number(value); };
    return {
        Metric{onlySummary ? QStringLiteral("Data ringkasan") : QStringLiteral("Peserta"),
               count(onlySummary ? summaryMembers : participants.size()),
               onlySummary ? Icon::chartFill : Icon::peopleFill, 0xFFEAF2FF, 0xFF24344D, 0xFF1B5FEE,
               0xFF8FB2FF},
        Metric{QStringLiteral("Menunggu review"), count(waiting), Icon::documentFill, 0xFFFFF3E4,
               0xFF49341F, 0xFF9D5D00, 0xFFFFC46B},
        Metric{QStringLiteral("Rata-rata hadir"),
               QString::number(averageAttendance(participants)) + QLatin1Char('%'), Icon::calendar,
               0xFFEAF7EE, 0xFF243D2B, 0xFF0F7B0F, 0xFF7BD66F},
        Metric{QStringLiteral("Assignment dinilai"), count(graded), Icon::sealCheckFill, 0xFFF2ECFF,
               0xFF382C4D, 0xFF6B3FA0, 0xFFC7A7F5},
    };
}
