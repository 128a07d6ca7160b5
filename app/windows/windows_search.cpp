/*
 * Filters the list pages' records against a search query and returns the positions of the matching
 * entries rather than copies of them. filterList trims and lower-cases the search text once, then
 * tests each entry with a per-record matcher. Each matcher checks three text fields through
 * fieldContains, which has a fast path for plain ASCII.
 */
#include "windows/windows_search.h"

namespace {

// Whether `field`, lower-cased, contains `query` (already lower-case). Names, schools and titles
// are nearly always plain ASCII; those are compared in place, without making a lower-cased copy
// of every field on every keystroke. Other texts take Unicode's full lower-casing.
bool fieldContains(const QString& field, const QString& query) {
    const qsizetype fieldSize = field.size();
    const qsizetype querySize = query.size();
    const QChar* text = field.constData();
    // A single unit at or above 0x80 sends the whole field through Unicode lower-casing; only
    // all-ASCII fields reach the in-place scan below.
    for (qsizetype i = 0; i < fieldSize; ++i) {
        if (text[i].unicode() >= 0x80) {
            return field.toLower().contains(query);
        }
    }
    // An empty query is contained in every field. The non-ASCII path above also gives true here,
    // because contains("") is true.
    if (querySize == 0) {
        return true;
    }
    const QChar* wanted = query.constData();
    // Only A–Z is folded, which is enough because the field is pure ASCII at this point. A query
    // unit of 0x80 or above never equals a folded field unit, so such a query finds no match in an
    // ASCII field.
    const auto lower = [](QChar c) {
        const char16_t unit = c.unicode();
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
    };
    // The bound keeps every window inside the field. For field "Bandung" and query "dung", start
    // runs from 0 to 3 and matches at 3. A query longer than the field gives false at once.
    for (qsizetype start = 0; start + querySize <= fieldSize; ++start) {
        qsizetype matched = 0;
        while (matched < querySize && lower(text[start + matched]) == wanted[matched].unicode()) {
            ++matched;
        }
        if (matched == querySize) {
            return true;
        }
    }
    return false;
}

template <typename Record, typename Matches>
QList<qsizetype> filterList(const QList<Record>& list, const QString& searchText, Matches matches) {
    const QString query = searchQuery(searchText);
    QList<qsizetype> positions;
    // Every entry is kept only when the query is empty, so that is the one case where the final
    // size is known in advance.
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
