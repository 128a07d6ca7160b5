#pragma once

#include "windows/windows_models.h"

#include <QList>
#include <QString>

// The filter chips of the page "Peserta": every participant, those who have not arrived today
// (no check-in time), or those who arrived and have not left yet (a check-in time and no
// check-out time).
enum class ParticipantFilter { all, notArrived, notLeft };

// How many of the loaded participants each chip lists.
struct ParticipantCounts {
    qsizetype all = 0;
    qsizetype notArrived = 0;
    qsizetype notLeft = 0;

    qsizetype of(ParticipantFilter filter) const;

    friend bool operator==(const ParticipantCounts&, const ParticipantCounts&) = default;
};

ParticipantCounts countParticipants(const QList<WindowsParticipant>& participants);

// Whether the chip `filter` lists `participant`.
bool participantInFilter(const WindowsParticipant& participant, ParticipantFilter filter);

// The chips in the order the page shows them.
const QList<ParticipantFilter>& participantFilters();
// "Semua", "Belum datang", "Belum pulang".
QString participantFilterLabel(ParticipantFilter filter);
// The chip's text with its count: "Belum datang (3)".
QString participantFilterText(ParticipantFilter filter, const ParticipantCounts& counts);
// What the page says when the chip lists nobody: "Semua peserta sudah datang." or "Semua
// peserta sudah pulang."; empty for "Semua" (the page's own empty state).
QString participantFilterEmptyText(ParticipantFilter filter);
