/*
 * Defines the attendance filters of the participant list: the membership test, the per-filter
 * counts, the chip labels and the empty-state texts. Counts come from participantInFilter itself,
 * so a chip's number matches the rows that filter lists.
 */
#include "macos/pages/participant_filter.h"

namespace {

bool hasTime(const std::optional<QString>& time) {
    // A time that is only whitespace counts as missing, the same as no value.
    return time && !time->trimmed().isEmpty();
}

} // namespace

qsizetype ParticipantCounts::of(ParticipantFilter filter) const {
    switch (filter) {
    case ParticipantFilter::all:
        return all;
    case ParticipantFilter::notArrived:
        return notArrived;
    case ParticipantFilter::notLeft:
        return notLeft;
    }
    // Reached only for a value outside the enum; it counts as zero.
    return 0;
}

ParticipantCounts countParticipants(const QList<WindowsParticipant>& participants) {
    ParticipantCounts counts;
    counts.all = participants.size();
    for (const WindowsParticipant& participant : participants) {
        // Each bool adds 0 or 1. No participant is counted in both notArrived and notLeft, because
        // one needs a missing check-in time and the other a present one.
        counts.notArrived += participantInFilter(participant, ParticipantFilter::notArrived);
        counts.notLeft += participantInFilter(participant, ParticipantFilter::notLeft);
    }
    return counts;
}

bool participantInFilter(const WindowsParticipant& participant, ParticipantFilter filter) {
    switch (filter) {
    case ParticipantFilter::all:
        return true;
    case ParticipantFilter::notArrived:
        return !hasTime(participant.checkInTime);
    case ParticipantFilter::notLeft:
        return hasTime(participant.checkInTime) && !hasTime(participant.checkOutTime);
    }
    // A value outside the enum lists everyone.
    return true;
}

const QList<ParticipantFilter>& participantFilters() {
    static const QList<ParticipantFilter> filters{
        ParticipantFilter::all, ParticipantFilter::notArrived, ParticipantFilter::notLeft};
    return filters;
}

QString participantFilterLabel(ParticipantFilter filter) {
    switch (filter) {
    case ParticipantFilter::all:
        return QStringLiteral("Semua");
    case ParticipantFilter::notArrived:
        return QStringLiteral("Belum datang");
    case ParticipantFilter::notLeft:
        return QStringLiteral("Belum pulang");
    }
    return {};
}

QString participantFilterText(ParticipantFilter filter, const ParticipantCounts& counts) {
    // For example, notLeft with counts.notLeft 2 gives "Belum pulang (2)".
    return participantFilterLabel(filter) + QStringLiteral(" (") +
           QString::number(counts.of(filter)) + QLatin1Char(')');
}

QString participantFilterEmptyText(ParticipantFilter filter) {
    switch (filter) {
    case ParticipantFilter::all:
        return {};
    case ParticipantFilter::notArrived:
        return QStringLiteral("Semua peserta sudah datang.");
    case ParticipantFilter::notLeft:
        return QStringLiteral("Semua peserta sudah pulang.");
    }
    return {};
}
