#include "windows/windows_models.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// A missing member read as JSON null, which every value rule treats as missing.
const Json& orNull(const Json* value) {
    static const Json null;
    return value != nullptr ? *value : null;
}

// The text form of a present member, or `fallback` when it is missing or null.
QString textOr(const Json* value, const QString& fallback) {
    return value != nullptr ? jsonText(*value) : fallback;
}

// Arrays and objects print as JSON, which never reads as a number or a clock.
bool isStructured(const Json& value) {
    return value.is_structured() || value.is_binary() || value.is_discarded();
}

// A whole number written in decimal, surrounding blanks and a leading sign allowed.
std::optional<qint64> wholeNumber(QStringView text) {
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Cuts a real towards zero; values beyond the range of a whole number are held at its ends
// (a conversion out of range would be undefined).
qint64 truncatedReal(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (value >= limit) {
        return std::numeric_limits<qint64>::max();
    }
    if (value <= -limit) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(value);
}

// The first code point of a text (two UTF-16 units for characters beyond the basic plane).
QStringView firstCharacter(QStringView text) {
    if (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()) {
        return text.first(2);
    }
    return text.first(std::min<qsizetype>(text.size(), 1));
}

// The "data" object of a reply, or nullptr.
const Json* dataObject(const Json& reply) {
    const Json* data = presentMember(reply, "data");
    return data != nullptr && data->is_object() ? data : nullptr;
}

// The array `key` of the reply's "data" object, or nullptr. Works on the reply in place: a
// reply can hold ten thousand entries, so nothing here copies it.
const Json* dataList(const Json& reply, const char* key) {
    const Json* data = dataObject(reply);
    const Json* list = data != nullptr ? presentMember(*data, key) : nullptr;
    return list != nullptr && list->is_array() ? list : nullptr;
}

template <typename Record> QList<Record> readRecords(const Json& reply, const char* key) {
    QList<Record> records;
    const Json* list = dataList(reply, key);
    if (list == nullptr) {
        return records;
    }
    records.reserve(static_cast<qsizetype>(list->size()));
    for (const Json& member : *list) {
        if (member.is_object()) {
            records.append(Record::fromJson(member));
        }
    }
    return records;
}

} // namespace

// --- Records

std::optional<WindowsEvidenceFile> WindowsEvidenceFile::fromJson(const Json& object) {
    const QString url = textOr(presentMember(object, "url"), QString()).trimmed();
    if (url.isEmpty()) {
        return std::nullopt;
    }
    WindowsEvidenceFile file;
    file.url = url;
    if (const Json* name = presentMember(object, "name")) {
        const QString trimmed = jsonText(*name).trimmed();
        if (!trimmed.isEmpty()) {
            file.name = trimmed;
        }
    }
    file.mimeType = nullableText(presentMember(object, "mime_type"));
    if (const Json* size = presentMember(object, "file_size")) {
        file.fileSize = readInt(*size);
    }
    return file;
}

WindowsParticipant WindowsParticipant::fromJson(const Json& object) {
    WindowsParticipant participant;
    participant.id = readInt(presentMember(object, "id"));
    participant.name = textOr(presentMember(object, "name"), participant.name);
    participant.profilePhoto = nullableText(presentMember(object, "profile_photo"));
    participant.phone = textOr(firstPresent(object, {"phone", "phone_number"}), QString());
    participant.school = textOr(firstPresent(object, {"school", "asal_sekolah"}), QString());
    participant.major = textOr(firstPresent(object, {"major", "program"}), QString());
    participant.attendancePercent =
        readInt(firstPresent(object, {"attendance_percent", "present_percent"}));
    participant.grade = textOr(presentMember(object, "grade"), participant.grade);
    participant.performanceRating =
        readDouble(presentMember(object, "performance_rating")).value_or(0.0);

    const Json* today = presentMember(object, "attendance_today");
    if (today != nullptr && today->is_object()) {
        participant.attendanceDate = nullableText(presentMember(*today, "date"));
        participant.checkInTime = nullableText(presentMember(*today, "check_in_time"));
        participant.checkInStatus = nullableText(presentMember(*today, "check_in_status"));
        participant.checkOutTime = nullableText(presentMember(*today, "check_out_time"));
        participant.checkOutStatus = nullableText(presentMember(*today, "check_out_status"));
    }
    return participant;
}

WindowsLogbook WindowsLogbook::fromJson(const Json& object) {
    WindowsLogbook logbook;
    logbook.id = readInt(presentMember(object, "id"));
    logbook.participant = textOr(presentMember(object, "participant"), logbook.participant);
    logbook.title = textOr(presentMember(object, "title"), logbook.title);
    logbook.summary = textOr(presentMember(object, "summary"), QString());

    logbook.evidenceFiles =
        readWindowsEvidenceFiles(orNull(presentMember(object, "evidence_files")),
                                 textOr(presentMember(object, "evidence"), QString()));

    const Json* status = firstPresent(object, {"review_status", "status"});
    logbook.status = status != nullptr ? readableStatus(jsonText(*status)) : logbook.status;
    logbook.date = textOr(presentMember(object, "date"), logbook.date);
    logbook.grade = nullableText(presentMember(object, "grade"));
    if (const Json* rating = presentMember(object, "field_rating")) {
        logbook.fieldRating = readInt(*rating);
    }
    logbook.note = nullableText(presentMember(object, "note"));
    logbook.participantComment = nullableText(presentMember(object, "participant_comment"));
    logbook.participantCommentedAt =
        nullableText(presentMember(object, "participant_commented_at"));
    return logbook;
}

WindowsAttendanceTrend WindowsAttendanceTrend::fromJson(const Json& object) {
    WindowsAttendanceTrend day;
    day.date = textOr(presentMember(object, "date"), QString());
    day.checkInMinutes = minutesFromClock(presentMember(object, "avg_check_in_time"));
    day.checkOutMinutes = minutesFromClock(presentMember(object, "avg_check_out_time"));
    day.checkInCount = readInt(presentMember(object, "check_in_count"));
    day.checkOutCount = readInt(presentMember(object, "check_out_count"));
    return day;
}

// --- Readers

Json dataMap(const Json& reply) {
    const Json* data = dataObject(reply);
    return data != nullptr ? *data : Json::object();
}

Json dataMap(Json&& reply) {
    if (reply.is_object()) {
        const auto data = reply.find("data");
        if (data != reply.end() && data->is_object()) {
            return std::move(*data);
        }
    }
    return Json::object();
}

QList<WindowsParticipant> readWindowsParticipants(const Json& reply) {
    return readRecords<WindowsParticipant>(reply, "participants");
}

QList<WindowsLogbook> readWindowsLogbooks(const Json& reply) {
    return readRecords<WindowsLogbook>(reply, "logbooks");
}

QList<InternshipMentor> readWindowsMentors(const Json& reply) {
    return readRecords<InternshipMentor>(reply, "mentors");
}

QList<WindowsAttendanceTrend> readWindowsAttendanceTrend(const Json& reply) {
    QList<WindowsAttendanceTrend> days;
    const Json* list = dataList(reply, "attendance_trend");
    if (list == nullptr) {
        return days;
    }
    for (const Json& member : *list) {
        if (!member.is_object()) {
            continue;
        }
        WindowsAttendanceTrend day = WindowsAttendanceTrend::fromJson(member);
        // A day without a date or without any average time has nothing to plot.
        if (!day.date.isEmpty() && (day.checkInMinutes || day.checkOutMinutes)) {
            days.append(std::move(day));
        }
    }
    return days;
}

QList<WindowsEvidenceFile> readWindowsEvidenceFiles(const Json& value, const QString& fallback) {
    QList<WindowsEvidenceFile> files;
    if (value.is_array()) {
        for (const Json& member : value) {
            if (std::optional<WindowsEvidenceFile> file = WindowsEvidenceFile::fromJson(member)) {
                files.append(std::move(*file));
            }
        }
    }
    const QString address = fallback.trimmed();
    if (files.isEmpty() && !address.isEmpty() && address != u"-") {
        WindowsEvidenceFile file;
        file.url = address;
        files.append(std::move(file));
    }
    return files;
}

// --- Value rules

const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (const Json* value = presentMember(object, key)) {
            return value;
        }
    }
    return nullptr;
}

QString readableStatus(const QString& text) {
    const QString spaced = text.trimmed().toLower().replace(u'_', u' ');
    if (spaced.isEmpty()) {
        return QStringLiteral("-");
    }
    QString readable;
    readable.reserve(spaced.size());
    for (const QStringView piece : QStringView(spaced).tokenize(u' ', Qt::SkipEmptyParts)) {
        if (!readable.isEmpty()) {
            readable += u' ';
        }
        const QStringView first = firstCharacter(piece);
        readable += first.toString().toUpper();
        readable += piece.sliced(first.size());
    }
    return readable;
}

qint64 readInt(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<qint64>();
    case Json::value_t::number_unsigned: {
        const auto number = value.get<quint64>();
        constexpr auto largest = static_cast<quint64>(std::numeric_limits<qint64>::max());
        return number > largest ? std::numeric_limits<qint64>::max() : static_cast<qint64>(number);
    }
    case Json::value_t::number_float:
        return truncatedReal(value.get<double>());
    default:
        if (isStructured(value)) {
            return 0;
        }
        return wholeNumber(jsonText(value)).value_or(0);
    }
}

std::optional<double> readDouble(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::number_integer:
        return static_cast<double>(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return static_cast<double>(value.get<quint64>());
    default: {
        if (isStructured(value)) {
            return std::nullopt;
        }
        bool ok = false;
        const double number = jsonText(value).trimmed().toDouble(&ok);
        // "nan" and "inf" are not ratings; a value beyond the range of a real is unreadable.
        return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    }
}

std::optional<QString> nullableText(const Json& value) {
    if (value.is_null() || value.is_discarded()) {
        return std::nullopt;
    }
    QString text = jsonText(value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
}

std::optional<int> minutesFromClock(const Json& value) {
    if (isStructured(value)) {
        return std::nullopt;
    }
    const QString text = jsonText(value).trimmed();
    const QList<QStringView> parts = QStringView(text).split(u':');
    if (parts.size() < 2) {
        return std::nullopt;
    }
    const std::optional<qint64> hour = wholeNumber(parts.at(0));
    const std::optional<qint64> minute = wholeNumber(parts.at(1));
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) {
        return std::nullopt;
    }
    return static_cast<int>(*hour * 60 + *minute);
}

QString initialsFor(const QString& name) {
    const QString simplified = name.simplified();
    const QList<QStringView> parts = QStringView(simplified).split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return QStringLiteral("?");
    }
    QString initials = firstCharacter(parts.first()).toString().toUpper();
    if (parts.size() > 1) {
        initials += firstCharacter(parts.last()).toString().toUpper();
    }
    return initials;
}
