#pragma once

#include "models/internship_mentor.h"
#include "models/json_value.h"
#include "windows/windows_models.h"

#include <QByteArrayView>
#include <QFlags>
#include <QList>

// The records hold the "data" object by value.
#include <nlohmann/json.hpp>

#include <array>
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

// Where a record came from: two seeded hashes (seeds no server knows) of its member in the
// reply, over its names and values in order as the reply gives them. Equal fingerprints are the
// same member, so the same record, but for a chance of one in 2^128.
using RecordFingerprint = std::array<quint64, 2>;

// Two seeded hashes of `bytes` with seeds no server knows: equal fingerprints are equal bytes
// but for a chance of one in 2^128. Fingerprints of different `kind`s never meet.
RecordFingerprint fingerprintOf(QByteArrayView bytes, quint64 kind = 0);

// The fingerprints of the records of each list, in the list's order; empty for a list not read
// from a reply's bytes.
struct WindowsRecordSources {
    QList<RecordFingerprint> participants;
    QList<RecordFingerprint> logbooks;
    QList<RecordFingerprint> mentors;
};

// What a reply holds of the parts asked for; the others stay empty.
struct WindowsReplyRecords {
    QList<WindowsParticipant> participants;
    QList<WindowsLogbook> logbooks;
    QList<InternshipMentor> mentors;
    QList<WindowsAttendanceTrend> attendanceTrend;
    Json data = Json::object();
    // Filled by the readers of bytes. With them, held records let a later read take a member
    // it has seen before as the held record without reading it again.
    WindowsRecordSources sources;
};

// The parts of the reply in `bytes`, the very records that parseJson followed by the readers
// gives; absent when the bytes are not valid JSON (when parseJson gives a discarded value).
// With `held`, what did not change is taken from it as it is read (keepHeldRecords), so that
// reading never holds two copies of the records that stay; a member whose fingerprint is one of
// `held.sources` is not read at all: it is the held record of that fingerprint. Without the
// "data" part, a reply of the usual shape is read on demand: each list member's text is
// fingerprinted as it stands and only the members not held are parsed, each on its own (every
// other byte is still checked as JSON); anything else is read as a whole document.
std::optional<WindowsReplyRecords> readWindowsReply(QByteArrayView bytes, WindowsReplyParts parts,
                                                    const WindowsReplyRecords& held = {});
// The same for bytes the caller gives up: with 64 bytes of the array's own memory after their
// end (spareBytesAfter; QByteArray::reserve(size() + 64) makes the room) they are read in
// place, otherwise from a copy; once read they are let go (`bytes` is left empty; read as a
// whole document, before the records are made). When they are not JSON, `bytes` is left as
// given.
std::optional<WindowsReplyRecords> readWindowsReply(QByteArray& bytes, WindowsReplyParts parts,
                                                    const WindowsReplyRecords& held = {});
// The bytes the array has allocated after the end of its data: room a reader may look into.
qsizetype spareBytesAfter(QByteArray& bytes);
// The same parts of a reply decoded already (readWindowsParticipants, ..., dataMap).
WindowsReplyRecords readWindowsReply(const Json& reply, WindowsReplyParts parts);

// Takes into `read` what did not change since `held`, the lists a caller holds from an
// earlier reply: a record equal to the held record of its id becomes the held one (sharing
// its texts), and a list equal to the held list becomes the held list itself. What changed
// costs its memory once; what did not costs none, and a caller tells an unchanged list at
// once (the two share their data). `data` is left as read.
void keepHeldRecords(WindowsReplyRecords& read, const WindowsReplyRecords& held);

// Gives `held` the fingerprints `from` has of each list the two share (the very same list, as
// a caller holds what a read gave it): what a caller holds carries no fingerprints of its own.
void adoptRecordSources(WindowsReplyRecords& held, const WindowsReplyRecords& from);
