#include "windows/windows_search.h"

namespace {

bool fieldContains(const QString& field, const QString& query) {
    return field.toLower().contains(query);
}

template <typename Record, typename Matches>
QList<qsizetype> filterList(const QList<Record>& list, const QString& searchText, Matches matches) {
    const QString query = searchQuery(searchText);
    QList<qsizetype> positions;
    positions.reserve(query.isEmpty() ? list.size() : 0);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (query.isEmpty() || matches(list.at(i), query)) {
            positions.append(i);
        }
    }
    return positions;
}

} // namespace

QString searchQuery(const QString& searchText) {
    return searchText.trimmed().toLower();
}

bool participantMatches(const WindowsParticipant& participant, const QString& query) {
    return fieldContains(participant.name, query) || fieldContains(participant.school, query) ||
           fieldContains(participant.major, query);
}

bool logbookMatches(const WindowsLogbook& logbook, const QString& query) {
    return fieldContains(logbook.title, query) || fieldContains(logbook.participant, query) ||
           fieldContains(logbook.status, query);
}

bool mentorMatches(const InternshipMentor& mentor, const QString& query) {
    return fieldContains(mentor.name, query) || fieldContains(mentor.division, query) ||
           fieldContains(mentor.position, query);
}

QList<qsizetype> filterParticipants(const QList<WindowsParticipant>& participants,
                                    const QString& searchText) {
    return filterList(participants, searchText, participantMatches);
}

QList<qsizetype> filterLogbooks(const QList<WindowsLogbook>& logbooks, const QString& searchText) {
    return filterList(logbooks, searchText, logbookMatches);
}

QList<qsizetype> filterMentors(const QList<InternshipMentor>& mentors, const QString& searchText) {
    return filterList(mentors, searchText, mentorMatches);
}
