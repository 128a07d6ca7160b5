#pragma once

#include "models/internship_mentor.h"
#include "windows/windows_models.h"

#include <QList>
#include <QString>

// The toolbar search of the list pages. Each keystroke filters the stored list again, so the
// filters give the positions of the matching entries in the stored list (in its order) rather
// than copies of the records: a view shows entry `list[positions[row]]`.
//
// An entry matches when any of its searched fields, lower-cased, contains the query:
// participants by name, school and major; logbooks by title, participant and readable status;
// mentors by name, division and position.

// The search text as the filters use it: blanks trimmed from both ends, lower case.
QString searchQuery(const QString& searchText);

// Whether one entry matches a query made by searchQuery. An empty query matches every entry.
bool participantMatches(const WindowsParticipant& participant, const QString& query);
bool logbookMatches(const WindowsLogbook& logbook, const QString& query);
bool mentorMatches(const InternshipMentor& mentor, const QString& query);

// The positions of the entries that match the search text (raw field text: it is trimmed and
// lower-cased here), in stored order; every position when the search text is blank.
QList<qsizetype> filterParticipants(const QList<WindowsParticipant>& participants,
                                    const QString& searchText);
QList<qsizetype> filterLogbooks(const QList<WindowsLogbook>& logbooks, const QString& searchText);
QList<qsizetype> filterMentors(const QList<InternshipMentor>& mentors, const QString& searchText);

// The entries at `positions`, for callers that want the filtered list itself. The records'
// texts are shared, not copied.
template <typename Record>
QList<Record> entriesAt(const QList<Record>& list, const QList<qsizetype>& positions) {
    if (positions.size() == list.size()) {
        return list; // every entry matched: share the stored list
    }
    QList<Record> entries;
    entries.reserve(positions.size());
    for (const qsizetype position : positions) {
        entries.append(list.at(position));
    }
    return entries;
}
