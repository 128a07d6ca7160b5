/*
 * Turns the records gathered in a RecapRequest into a Recap of plain values, ready to print.
 * buildRecap matches logbooks to a participant only through recapNameKey, and counts how many
 * loaded participants share each key. An empty key or a key shared by several participants gets a
 * state that explains why no logbooks appear. Otherwise the participant's logbooks are sorted
 * oldest first, turned into RecapLogbook entries and summed by countGrades. The members after that
 * produce the printed texts, and recapSheetNames derives sheet names that differ without regard to
 * letter case.
 */
#include "export/recap.h"

#include "macos/common/text_format.h"
#include "macos/style/card_style.h"

#include <QSet>

#include <algorithm>

namespace {

const QString dash = QStringLiteral("-");
const QString noTime = QStringLiteral("--:--");
// A blank on paper to be filled in by hand.
const QString dottedBlank = QStringLiteral("……………………………");
// The grades always listed in a recap's counts, in this order, even when their count is zero.
const QStringList gradeScale = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                QStringLiteral("D"), QStringLiteral("E")};
constexpr qsizetype sheetNameLimit = 31;

// Gives the time or the "--:--" placeholder, with the readable status in parentheses when there is
// one. A status without a time still prints, for example "--:-- (…)".
QString timeWithStatus(const std::optional<QString>& time, const std::optional<QString>& status) {
    QString text = time.value_or(noTime);
    if (status) {
        text += QStringLiteral(" (") + readableStatus(*status) + QLatin1Char(')');
    }
    return text;
}

RecapLogbook recapLogbook(const WindowsLogbook& logbook) {
    RecapLogbook entry;
    entry.date = calendarDate(logbook.date);
    // When calendarDate cannot read the server's text, that raw text is printed instead of a long
    // date.
    entry.dateText = entry.date ? longDate(*entry.date) : logbook.date;
    entry.title = logbook.title;
    entry.summary = logbook.summary;
    entry.status = logbook.status;
    entry.graded = isGradedStatus(logbook.status);
    // The grade is trimmed and upper-cased before lookup, so " a " and "A" count as the same
    // grade.
    const QString grade = logbook.grade.value_or(QString()).trimmed().toUpper();
    if (grade.isEmpty()) {
        entry.gradeText = dash;
    } else {
        const QString label = gradeLabel(grade);
        // When gradeLabel gives back the grade itself (a grade off the scale), only the grade is
        // shown, not "A+ — A+".
        entry.gradeText = label == grade ? grade : grade + QStringLiteral(" — ") + label;
    }
    entry.fieldRating = logbook.fieldRating;
    entry.feedback = logbook.note.value_or(QString());
    return entry;
}

// The counts and the average of the graded logbooks among `logbooks`.
void countGrades(const QList<WindowsLogbook>& logbooks, ParticipantRecap& recap) {
    // Seeds the five scale entries with zero. This relies on recap.gradeCounts being empty on
    // entry, as it is for each new ParticipantRecap.
    for (const QString& grade : gradeScale) {
        recap.gradeCounts.append({grade, gradeLabel(grade), 0});
    }
    qsizetype withoutGrade = 0;
    qint64 ratingSum = 0;
    qsizetype ratings = 0;
    for (const WindowsLogbook& logbook : logbooks) {
        // Logbooks not in a graded status only raise `ungraded`; their grade and rating are
        // ignored.
        if (!isGradedStatus(logbook.status)) {
            ++recap.ungraded;
            continue;
        }
        const QString grade = logbook.grade.value_or(QString()).trimmed().toUpper();
        if (grade.isEmpty()) {
            ++withoutGrade;
        } else {
            auto found =
                std::find_if(recap.gradeCounts.begin(), recap.gradeCounts.end(),
                             [&grade](const RecapGradeCount& c) { return c.grade == grade; });
            // An off-scale grade is appended on first sight with itself as label, and later
            // sightings raise its count. Two "A+" logbooks give one entry with count 2, after E.
            if (found == recap.gradeCounts.end()) {
                recap.gradeCounts.append({grade, grade, 1});
            } else {
                ++found->count;
            }
        }
        // A rating off the scale (0 is what an unreadable one becomes) is no rating.
        if (logbook.fieldRating && *logbook.fieldRating >= 1 && *logbook.fieldRating <= 5) {
            ratingSum += *logbook.fieldRating;
            ++ratings;
        }
    }
    if (withoutGrade > 0) {
        // The entry for graded logbooks without a grade comes last, and only when there is at
        // least one.
        recap.gradeCounts.append({dash, QStringLiteral("Tanpa nilai"), withoutGrade});
    }
    if (ratings > 0) {
        // Ratings 4, 5 and 4 give 13 / 3 ≈ 4.33. With no valid rating the average stays empty.
        recap.averageFieldRating = static_cast<double>(ratingSum) / static_cast<double>(ratings);
    }
}

// Oldest first: by calendar date, then by id (the server numbers entries as they come); those
// without a readable date last, in the order loaded.
void sortOldestFirst(QList<WindowsLogbook>& logbooks) {
    // Sorts pairs of date and index rather than the logbooks themselves, so the comparator can
    // read ids by index and the index keeps each logbook's place.
    QList<std::pair<std::optional<QDate>, qsizetype>> keys;
    keys.reserve(logbooks.size());
    for (qsizetype i = 0; i < logbooks.size(); ++i) {
        keys.append({calendarDate(logbooks.at(i).date), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [&logbooks](const auto& a, const auto& b) {
        // Dated logbooks come before undated ones.
        if (a.first.has_value() != b.first.has_value()) {
            return a.first.has_value();
        }
        if (!a.first) {
            // Two undated logbooks compare equal, so stable_sort keeps them in loaded order.
            return false;
        }
        if (*a.first != *b.first) {
            return *a.first < *b.first;
        }
        // On the same date the smaller id comes first.
        return logbooks.at(a.second).id < logbooks.at(b.second).id;
    });
    QList<WindowsLogbook> sorted;
    sorted.reserve(logbooks.size());
    for (const auto& key : keys) {
        sorted.append(logbooks.at(key.second));
    }
    logbooks = std::move(sorted);
}

QString sheetSafe(const QString& name) {
    QString safe = name;
    for (QChar& c : safe) {
        if (c == u'[' || c == u']' || c == u':' || c == u'*' || c == u'?' || c == u'/' ||
            c == u'\\' || c.category() == QChar::Other_Control) {
            c = u' ';
        }
    }
    // simplified() trims and collapses runs of blanks. Trimming again after the apostrophes are
    // removed catches blanks they exposed: "' Budi '" becomes " Budi " and then "Budi".
    safe = safe.simplified();
    while (safe.startsWith(u'\'')) {
        safe.remove(0, 1);
    }
    while (safe.endsWith(u'\'')) {
        safe.chop(1);
    }
    safe = safe.trimmed();
    return safe.isEmpty() ? QStringLiteral("Peserta") : safe;
}

// `text` cut to at most `limit` UTF-16 units without splitting a surrogate pair, blanks and
// apostrophes at the cut taken off.
QString cutTo(const QString& text, qsizetype limit) {
    if (text.size() <= limit) {
        return text;
    }
    qsizetype end = limit;
    // If the last kept unit is a high surrogate, the cut moves back one unit so the pair is not
    // split. With a limit of 31 and a pair at units 30 and 31, 30 units are kept.
    if (end > 0 && text.at(end - 1).isHighSurrogate()) {
        --end;
    }
    QString cut = text.left(end);
    // Trailing blanks and apostrophes are removed so a clash suffix does not follow a space, and
    // the name never ends in an apostrophe.
    while (!cut.isEmpty() && (cut.back().isSpace() || cut.back() == u'\'')) {
        cut.chop(1);
    }
    return cut;
}

} // namespace

QString RecapGradeCount::text() const {
    // Off-scale grades (grade equal to label) and the "-" entry show their label alone; scale
    // grades show "A — label".
    return grade == label || grade == dash ? label : grade + QStringLiteral(" — ") + label;
}

QString ParticipantRecap::logbookNotice() const {
    switch (logbookState) {
    case RecapLogbookState::omitted:
        return {};
    case RecapLogbookState::listed:
        // A listed participant with no logbooks gets a sentence. With logbooks there is none, and
        // the table is printed instead.
        return logbooks.isEmpty() ? QStringLiteral("Belum ada logbook dari peserta ini.")
                                  : QString();
    case RecapLogbookState::sharedName:
        return QStringLiteral("Logbook peserta ini tidak dapat ditampilkan karena ada %1 peserta "
                              "dengan nama “%2”. Logbook hanya mencatat nama peserta, sehingga "
                              "logbook masing-masing tidak dapat dipisahkan.")
            .arg(namesakes)
            .arg(name);
    case RecapLogbookState::unnamed:
        return QStringLiteral(
            "Logbook peserta ini tidak dapat ditampilkan karena nama peserta tidak tersedia.");
    }
    return {};
}

QString ParticipantRecap::averageFieldRatingText() const {
    return averageFieldRating ? ratingText(*averageFieldRating) : dash;
}

QString RecapSigner::nipLine() const {
    // A missing or blank number gets the dotted blank to be filled in by hand.
    const QString number = nip.value_or(QString()).trimmed();
    return QStringLiteral("NIP. ") + (number.isEmpty() ? dottedBlank : number);
}

QString Recap::placeAndDateLine() const {
    return dottedBlank + QStringLiteral(", ") + longDate(date);
}

bool Recap::withLogbooks() const {
    // buildRecap sets a state other than omitted only when the request asks for logbooks, so this
    // mirrors RecapRequest::withLogbooks for any non-empty recap.
    return std::any_of(participants.begin(), participants.end(), [](const ParticipantRecap& p) {
        return p.logbookState != RecapLogbookState::omitted;
    });
}

QString recapNameKey(const QString& name) {
    // "  Budi   SANTOSO " and "budi santoso" give the same key.
    const QString key = name.simplified().normalized(QString::NormalizationForm_C).toCaseFolded();
    // A name of "-" gives an empty key, which buildRecap treats as unnamed and never uses to match
    // logbooks.
    return key == dash ? QString() : key;
}

Recap buildRecap(const RecapRequest& request) {
    Recap recap;
    recap.title = QStringLiteral("Rekap Peserta Magang");
    recap.date = request.date;
    recap.scope = request.scope;
    recap.signer = {request.signer.name, UserRoles::label(request.signer.role),
                    request.signer.mentorNip};

    // How many loaded participants carry each name, and the logbooks of each name.
    QHash<QString, qsizetype> bearers;
    QHash<QString, QList<WindowsLogbook>> logbooksByName;
    if (request.withLogbooks) {
        // Only the keys of the recapped participants are counted, so the maps hold nothing about
        // other names.
        QSet<QString> wanted;
        for (const WindowsParticipant& participant : request.participants) {
            wanted.insert(recapNameKey(participant.name));
        }
        for (const WindowsParticipant& participant : request.everyone) {
            const QString key = recapNameKey(participant.name);
            if (wanted.contains(key)) {
                ++bearers[key];
            }
        }
        for (const WindowsLogbook& logbook : request.logbooks) {
            const QString key = recapNameKey(logbook.participant);
            // Logbooks without a usable name are left out, as are logbooks of names not being
            // recapped.
            if (!key.isEmpty() && wanted.contains(key)) {
                logbooksByName[key].append(logbook);
            }
        }
    }

    recap.participants.reserve(request.participants.size());
    for (const WindowsParticipant& participant : request.participants) {
        ParticipantRecap entry;
        entry.name = participant.name;
        if (participant.profilePhoto) {
            // A photo address that the image loader does not hold yields a null image, drawn as
            // initials.
            entry.photo = request.photos.value(*participant.profilePhoto);
        }
        entry.school = orDash(participant.school);
        entry.major = orDash(participant.major);
        entry.attendancePercent = participant.attendancePercent;
        entry.grade = participant.grade;
        entry.performanceRating = participant.performanceRating;
        entry.attendanceDate =
            participant.attendanceDate ? longDateText(*participant.attendanceDate) : dash;
        entry.checkIn = timeWithStatus(participant.checkInTime, participant.checkInStatus);
        entry.checkOut = timeWithStatus(participant.checkOutTime, participant.checkOutStatus);

        if (request.withLogbooks) {
            const QString key = recapNameKey(participant.name);
            // The participant is among everyone; a caller that left them out still counts one.
            const qsizetype namesakes = std::max<qsizetype>(1, bearers.value(key));
            // Checked first: an empty key is unnamed whatever its count.
            if (key.isEmpty()) {
                entry.logbookState = RecapLogbookState::unnamed;
            } else if (namesakes > 1) {
                entry.logbookState = RecapLogbookState::sharedName;
                entry.namesakes = namesakes;
            } else {
                entry.logbookState = RecapLogbookState::listed;
                QList<WindowsLogbook> own = logbooksByName.value(key);
                sortOldestFirst(own);
                entry.logbooks.reserve(own.size());
                for (const WindowsLogbook& logbook : own) {
                    entry.logbooks.append(recapLogbook(logbook));
                }
                // Grade counts are taken from the same sorted list, so they match the listed
                // logbooks.
                countGrades(own, entry);
            }
        }
        recap.participants.append(std::move(entry));
    }
    return recap;
}

QStringList recapSheetNames(const QStringList& names, const QStringList& taken) {
    QSet<QString> used;
    // Reserved in case-folded form, so "History", "HISTORY" and every other spelling of it are
    // refused as well.
    used.insert(QStringLiteral("history"));
    for (const QString& name : taken) {
        used.insert(name.toCaseFolded());
    }
    QStringList result;
    result.reserve(names.size());
    // Each name is made safe, cut to the limit, and then tried with " (2)", " (3)" and so on until
    // its case-folded form is unused. Two "Budi" give "Budi" and "Budi (2)".
    for (const QString& name : names) {
        const QString base = sheetSafe(name);
        QString candidate = cutTo(base, sheetNameLimit);
        for (int number = 2; used.contains(candidate.toCaseFolded()); ++number) {
            const QString suffix = QStringLiteral(" (%1)").arg(number);
            // The base is cut to leave room for the suffix, so a 31-character base with " (2)" is
            // cut to 27 units plus the 4-unit suffix.
            candidate = cutTo(base, sheetNameLimit - suffix.size()) + suffix;
        }
        // Recorded so that later names also clash with this one.
        used.insert(candidate.toCaseFolded());
        result.append(candidate);
    }
    return result;
}
