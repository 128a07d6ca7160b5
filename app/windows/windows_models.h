#pragma once

#include "models/internship_mentor.h"
#include "models/json_value.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

// The monitoring records that the server's replies become, the readers that pull them out of
// a reply, and the small value rules they share.
//
// Reading never fails: every field has a fixed default, values of the wrong JSON kind are
// coerced or replaced by the default, and list members that are not objects are skipped.
// Records are immutable values; lists keep the order of the reply.

// One file attached to a logbook as proof of work. `url` is never empty.
struct WindowsEvidenceFile {
    QString name = QStringLiteral("Bukti pekerjaan");
    QString url;
    std::optional<QString> mimeType;
    std::optional<qint64> fileSize;

    // Absent when the entry has no address (it is then skipped); a blank name reads as
    // "Bukti pekerjaan".
    static std::optional<WindowsEvidenceFile> fromJson(const Json& object);
    // The record in the shape of the server's reply, which fromJson reads back whole.
    Json toJson() const;

    friend bool operator==(const WindowsEvidenceFile&, const WindowsEvidenceFile&) = default;
};

// One intern with today's attendance. The check-in and check-out fields come from the
// member "attendance_today" and are absent when the server sent no such object.
struct WindowsParticipant {
    qint64 id = 0;
    QString name = QStringLiteral("-");
    std::optional<QString> profilePhoto;
    QString phone;
    QString school;
    QString major;
    qint64 attendancePercent = 0;
    QString grade = QStringLiteral("-");
    double performanceRating = 0.0;
    std::optional<QString> attendanceDate;
    std::optional<QString> checkInTime;
    std::optional<QString> checkInStatus;
    std::optional<QString> checkOutTime;
    std::optional<QString> checkOutStatus;

    static WindowsParticipant fromJson(const Json& object);
    // The record in the shape of the server's reply, which fromJson reads back whole.
    Json toJson() const;

    friend bool operator==(const WindowsParticipant&, const WindowsParticipant&) = default;
};

// One logbook entry of a participant, with its review. `status` is already readable
// ("Menunggu Review", "Dinilai"); `participant` is the participant's name.
struct WindowsLogbook {
    qint64 id = 0;
    QString participant = QStringLiteral("-");
    QString title = QStringLiteral("-");
    QString summary;
    QList<WindowsEvidenceFile> evidenceFiles;
    QString status = QStringLiteral("-");
    QString date = QStringLiteral("-");
    std::optional<QString> grade;
    std::optional<qint64> fieldRating;
    std::optional<QString> note;
    std::optional<QString> participantComment;
    std::optional<QString> participantCommentedAt;

    static WindowsLogbook fromJson(const Json& object);
    // The record in the shape of the server's reply, which fromJson reads back whole.
    Json toJson() const;

    friend bool operator==(const WindowsLogbook&, const WindowsLogbook&) = default;
};

// The averages of one day of attendance. Times are minutes after midnight.
struct WindowsAttendanceTrend {
    QString date;
    std::optional<int> checkInMinutes;
    std::optional<int> checkOutMinutes;
    qint64 checkInCount = 0;
    qint64 checkOutCount = 0;

    static WindowsAttendanceTrend fromJson(const Json& object);
    // The record in the shape of the server's reply, which fromJson reads back whole.
    Json toJson() const;

    friend bool operator==(const WindowsAttendanceTrend&, const WindowsAttendanceTrend&) = default;
};

// --- Readers of a decoded reply ({"data": {...}}). A null, absent or malformed reply gives an
// empty object or an empty list.

// The reply's "data" member when it is an object, otherwise an empty object. Prefer the
// moving form when the reply is no longer needed: "data" can hold thousands of entries.
Json dataMap(const Json& reply);
Json dataMap(Json&& reply);

QList<WindowsParticipant> readWindowsParticipants(const Json& reply);
QList<WindowsLogbook> readWindowsLogbooks(const Json& reply);
QList<InternshipMentor> readWindowsMentors(const Json& reply);
// Only the days with a date and at least one average time (isPlottable), in the order of the
// reply.
QList<WindowsAttendanceTrend> readWindowsAttendanceTrend(const Json& reply);
// A day with a date and at least one average time: what the trend shows.
bool isPlottable(const WindowsAttendanceTrend& day);

// The files of a logbook from "evidence_files"; when that yields none, the address in
// `fallback` (the older single "evidence" member) becomes one file, unless it is blank or "-".
QList<WindowsEvidenceFile> readWindowsEvidenceFiles(const Json& value, const QString& fallback);

// --- Value rules. A null JSON value and a null pointer both stand for a missing member.

// `firstPresent`, `textOr`, `saturatedInteger`, `readInt`, `readDouble`, `nullableText` and
// `minutesFromClock` live with the JSON value rules in models/json_value, which the account
// and mentor records read with too.

// A status code as people read it: "menunggu_review" gives "Menunggu Review", "DINILAI" gives
// "Dinilai", a blank text "-".
QString readableStatus(const QString& text);

// One or two upper-case initials of a name for the avatar fallback ("budi santoso" gives BS,
// "siti nur aisyah" SA); "?" for a blank name. Academic and professional titles before the
// name and degrees after it are not part of it: "Dr. Retno Wulandari, M.Kom." gives RW,
// "Siti Rahmawati, M.T." SR, "Prof. Ir. H. Budi Santoso" BS.
QString initialsFor(const QString& name);
