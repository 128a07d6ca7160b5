#pragma once

#include "models/internship_mentor.h"
#include "models/json_value.h"
#include "windows/windows_models.h"

#include <QByteArrayView>
#include <QFlags>
#include <QList>

#include <optional>

// Reading a live reply straight from its bytes into the records the workspace keeps. A reply
// of ten thousand entries is megabytes of JSON; this reads it without building its whole
// document: each list member becomes a small JSON value of its own, is read by the member's
// `fromJson` and dropped. Equal texts of the records (a school, a status, a date repeated
// across thousands of entries) share one buffer.
//
// A pure function of the bytes: it may run on any thread.

// The parts of a reply ({"data": {...}}) a caller wants.
enum class WindowsReplyPart {
    participants = 0x1,    // "participants", as readWindowsParticipants reads them
    logbooks = 0x2,        // "logbooks", as readWindowsLogbooks
    mentors = 0x4,         // "mentors", as readWindowsMentors
    attendanceTrend = 0x8, // "attendance_trend", as readWindowsAttendanceTrend
    data = 0x10,           // the "data" object itself, as dataMap
};
Q_DECLARE_FLAGS(WindowsReplyParts, WindowsReplyPart)
Q_DECLARE_OPERATORS_FOR_FLAGS(WindowsReplyParts)

// What a reply holds of the parts asked for; the others stay empty.
struct WindowsReplyRecords {
    QList<WindowsParticipant> participants;
    QList<WindowsLogbook> logbooks;
    QList<InternshipMentor> mentors;
    QList<WindowsAttendanceTrend> attendanceTrend;
    Json data = Json::object();
};

// The parts of the reply in `bytes`, the very records that parseJson followed by the readers
// gives; absent when the bytes are not valid JSON (when parseJson gives a discarded value).
std::optional<WindowsReplyRecords> readWindowsReply(QByteArrayView bytes, WindowsReplyParts parts);
// The same parts of a reply decoded already (readWindowsParticipants, ..., dataMap).
WindowsReplyRecords readWindowsReply(const Json& reply, WindowsReplyParts parts);
