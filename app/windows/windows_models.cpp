#include "windows/windows_models.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {

// Looks up the members of one entry. Each search starts after the member found last: servers
// send the members of every entry in one fixed order and the records ask for them in much the
// same order, so most searches end at the first member looked at. Any other order still finds
// every member; it only costs a longer search. Ten thousand entries of a dozen members each
// make this lookup a large part of reading a reply.
class Members {
public:
    explicit Members(const Json& object) {
        if (const auto* members = object.get_ptr<const Json::object_t*>()) {
            m_first = members->data();
            m_count = members->size();
        }
    }

    // The member `key` when it is there and not null ("present"), otherwise nullptr.
    const Json* present(std::string_view key) {
        for (std::size_t looked = 0; looked < m_count; ++looked) {
            const std::size_t index = (m_next + looked) % m_count;
            const auto& [name, value] = m_first[index];
            if (name.size() == key.size() && name == key) {
                m_next = index + 1;
                return value.is_null() ? nullptr : &value;
            }
        }
        return nullptr;
    }

    // The first of `keys` that is present; an empty text counts as present.
    const Json* firstPresent(std::initializer_list<std::string_view> keys) {
        return firstPresentOf(keys, [this](std::string_view key) { return present(key); });
    }

private:
    const Json::object_t::value_type* m_first = nullptr;
    std::size_t m_count = 0;
    std::size_t m_next = 0;
};

// A missing member read as JSON null, which every value rule treats as missing.
const Json& orNull(const Json* value) {
    static const Json null;
    return value != nullptr ? *value : null;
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
    Members members(object);
    const QString url = textOr(members.present("url"), QString()).trimmed();
    if (url.isEmpty()) {
        return std::nullopt;
    }
    WindowsEvidenceFile file;
    file.url = url;
    if (const Json* name = members.present("name")) {
        const QString trimmed = jsonText(*name).trimmed();
        if (!trimmed.isEmpty()) {
            file.name = trimmed;
        }
    }
    file.mimeType = nullableText(members.present("mime_type"));
    if (const Json* size = members.present("file_size")) {
        file.fileSize = readInt(*size);
    }
    return file;
}

WindowsParticipant WindowsParticipant::fromJson(const Json& object) {
    Members members(object);
    WindowsParticipant participant;
    participant.id = readInt(members.present("id"));
    participant.name = textOr(members.present("name"), participant.name);
    participant.profilePhoto = nullableText(members.present("profile_photo"));
    participant.phone = textOr(members.firstPresent({"phone", "phone_number"}), QString());
    participant.school = textOr(members.firstPresent({"school", "asal_sekolah"}), QString());
    participant.major = textOr(members.firstPresent({"major", "program"}), QString());
    participant.attendancePercent =
        readInt(members.firstPresent({"attendance_percent", "present_percent"}));
    participant.grade = textOr(members.present("grade"), participant.grade);
    participant.performanceRating = readDouble(members.present("performance_rating")).value_or(0.0);

    const Json* today = members.present("attendance_today");
    if (today != nullptr && today->is_object()) {
        Members day(*today);
        participant.attendanceDate = nullableText(day.present("date"));
        participant.checkInTime = nullableText(day.present("check_in_time"));
        participant.checkInStatus = nullableText(day.present("check_in_status"));
        participant.checkOutTime = nullableText(day.present("check_out_time"));
        participant.checkOutStatus = nullableText(day.present("check_out_status"));
    }
    return participant;
}

WindowsLogbook WindowsLogbook::fromJson(const Json& object) {
    Members members(object);
    WindowsLogbook logbook;
    logbook.id = readInt(members.present("id"));
    logbook.participant = textOr(members.present("participant"), logbook.participant);
    logbook.title = textOr(members.present("title"), logbook.title);
    logbook.summary = textOr(members.present("summary"), QString());
    const Json& files = orNull(members.present("evidence_files"));
    logbook.evidenceFiles =
        readWindowsEvidenceFiles(files, textOr(members.present("evidence"), QString()));

    const Json* status = members.firstPresent({"review_status", "status"});
    logbook.status =
        status != nullptr ? sharedText(readableStatus(jsonText(*status))) : logbook.status;
    logbook.date = textOr(members.present("date"), logbook.date);
    logbook.grade = nullableText(members.present("grade"));
    if (const Json* rating = members.present("field_rating")) {
        logbook.fieldRating = readInt(*rating);
    }
    logbook.note = nullableText(members.present("note"));
    logbook.participantComment = nullableText(members.present("participant_comment"));
    logbook.participantCommentedAt = nullableText(members.present("participant_commented_at"));
    return logbook;
}

WindowsAttendanceTrend WindowsAttendanceTrend::fromJson(const Json& object) {
    Members members(object);
    WindowsAttendanceTrend day;
    day.date = textOr(members.present("date"), QString());
    day.checkInMinutes = minutesFromClock(members.present("avg_check_in_time"));
    day.checkOutMinutes = minutesFromClock(members.present("avg_check_out_time"));
    day.checkInCount = readInt(members.present("check_in_count"));
    day.checkOutCount = readInt(members.present("check_out_count"));
    return day;
}

// --- Records written back in the shape of the server's replies (the last workspace on disk)

namespace {

std::string clockText(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'))
        .toStdString();
}

Json optionalClock(const std::optional<int>& minutes) {
    return minutes ? Json(clockText(*minutes)) : Json(nullptr);
}

} // namespace

Json WindowsEvidenceFile::toJson() const {
    Json object{{"name", utf8Text(name)}, {"url", utf8Text(url)}};
    object["mime_type"] = optionalJson(mimeType);
    object["file_size"] = fileSize ? Json(*fileSize) : Json(nullptr);
    return object;
}

Json WindowsParticipant::toJson() const {
    Json object{{"id", id},
                {"name", utf8Text(name)},
                {"profile_photo", optionalJson(profilePhoto)},
                {"phone", utf8Text(phone)},
                {"school", utf8Text(school)},
                {"major", utf8Text(major)},
                {"attendance_percent", attendancePercent},
                {"grade", utf8Text(grade)},
                {"performance_rating", performanceRating}};
    if (attendanceDate || checkInTime || checkInStatus || checkOutTime || checkOutStatus) {
        object["attendance_today"] = Json{{"date", optionalJson(attendanceDate)},
                                          {"check_in_time", optionalJson(checkInTime)},
                                          {"check_in_status", optionalJson(checkInStatus)},
                                          {"check_out_time", optionalJson(checkOutTime)},
                                          {"check_out_status", optionalJson(checkOutStatus)}};
    }
    return object;
}

Json WindowsLogbook::toJson() const {
    Json files = Json::array();
    for (const WindowsEvidenceFile& file : evidenceFiles) {
        files.push_back(file.toJson());
    }
    // The status as read (readableStatus of it is itself).
    return Json{{"id", id},
                {"participant", utf8Text(participant)},
                {"title", utf8Text(title)},
                {"summary", utf8Text(summary)},
                {"evidence_files", std::move(files)},
                {"status", utf8Text(status)},
                {"date", utf8Text(date)},
                {"grade", optionalJson(grade)},
                {"field_rating", fieldRating ? Json(*fieldRating) : Json(nullptr)},
                {"note", optionalJson(note)},
                {"participant_comment", optionalJson(participantComment)},
                {"participant_commented_at", optionalJson(participantCommentedAt)}};
}

Json WindowsAttendanceTrend::toJson() const {
    return Json{{"date", utf8Text(date)},
                {"avg_check_in_time", optionalClock(checkInMinutes)},
                {"avg_check_out_time", optionalClock(checkOutMinutes)},
                {"check_in_count", checkInCount},
                {"check_out_count", checkOutCount}};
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
        if (isPlottable(day)) {
            days.append(std::move(day));
        }
    }
    return days;
}

bool isPlottable(const WindowsAttendanceTrend& day) {
    // A day without a date or without any average time has nothing to plot.
    return !day.date.isEmpty() && (day.checkInMinutes || day.checkOutMinutes);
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

namespace {

bool isAscii(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

// readableStatus for plain ASCII, the form every status code takes, in one pass and one
// allocation. Gives the same result as the general form below.
QString readableAsciiStatus(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("-");
    }
    QString readable;
    readable.reserve(trimmed.size());
    bool pieceStarts = true;
    for (const QChar c : trimmed) {
        char16_t unit = c.unicode();
        if (unit == u'_' || unit == u' ') {
            pieceStarts = true;
            continue;
        }
        if (pieceStarts && !readable.isEmpty()) {
            readable += u' ';
        }
        if (pieceStarts && unit >= u'a' && unit <= u'z') {
            unit = static_cast<char16_t>(unit - u'a' + u'A');
        } else if (!pieceStarts && unit >= u'A' && unit <= u'Z') {
            unit = static_cast<char16_t>(unit - u'A' + u'a');
        }
        readable += QChar(unit);
        pieceStarts = false;
    }
    return readable;
}

} // namespace

QString readableStatus(const QString& text) {
    if (isAscii(text)) {
        return readableAsciiStatus(text);
    }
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

namespace {

// The letters of a title or degree in lower case, without its dots ("M.Kom." gives "mkom").
QString titleKey(QStringView part) {
    QString key;
    for (const QChar c : part) {
        if (c.isLetter()) {
            key += c.toLower();
        }
    }
    return key;
}

// Titles written before a name, alone or run together ("Prof.Dr."): professor, doctor,
// the engineer's "Ir.", the physician's "dr." and "drg.", the nurse's "Ns.", the
// pharmacist's "apt.", and the honorifics "H.", "Hj." and "K.H.".
bool isTitleBeforeName(QStringView part) {
    static const QSet<QString> titles{
        QStringLiteral("prof"), QStringLiteral("dr"),  QStringLiteral("drs"), QStringLiteral("dra"),
        QStringLiteral("ir"),   QStringLiteral("drg"), QStringLiteral("ns"),  QStringLiteral("apt"),
        QStringLiteral("h"),    QStringLiteral("hj"),  QStringLiteral("kh"),
    };
    const QList<QStringView> pieces = part.split(u'.', Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        return false;
    }
    // "K.H." is one title in two pieces.
    if (titleKey(part) == u"kh") {
        return true;
    }
    return std::all_of(pieces.cbegin(), pieces.cend(),
                       [](QStringView piece) { return titles.contains(titleKey(piece)); });
}

// Degrees written after a name: the bachelor's, master's and doctor's degrees of Indonesian
// universities (S.Pd., S.Kom., M.T., M.Kom., Ph.D. …), the diplomas (A.Md.), the specialist's
// (Sp.A.) and the professional ones (Ak., CPA). A part with a dot in it that reads like one
// (one to three letters, a dot, a letter) counts too. Without dots only a known degree in
// capitals counts ("ST", "MM", "SKom"), so that a family name such as "Ma" stays.
bool isDegreeAfterName(QStringView part) {
    static const QSet<QString> degrees{
        QStringLiteral("spd"),  QStringLiteral("skom"),   QStringLiteral("st"),
        QStringLiteral("se"),   QStringLiteral("sh"),     QStringLiteral("ssi"),
        QStringLiteral("ssos"), QStringLiteral("sag"),    QStringLiteral("spsi"),
        QStringLiteral("sked"), QStringLiteral("sfarm"),  QStringLiteral("skep"),
        QStringLiteral("sgz"),  QStringLiteral("sip"),    QStringLiteral("sikom"),
        QStringLiteral("shum"), QStringLiteral("ssn"),    QStringLiteral("sds"),
        QStringLiteral("stp"),  QStringLiteral("spt"),    QStringLiteral("sst"),
        QStringLiteral("str"),  QStringLiteral("ss"),     QStringLiteral("spdi"),
        QStringLiteral("amd"),  QStringLiteral("amdkom"), QStringLiteral("amdkep"),
        QStringLiteral("mt"),   QStringLiteral("mkom"),   QStringLiteral("mpd"),
        QStringLiteral("msi"),  QStringLiteral("mm"),     QStringLiteral("msc"),
        QStringLiteral("meng"), QStringLiteral("ma"),     QStringLiteral("mh"),
        QStringLiteral("me"),   QStringLiteral("mkes"),   QStringLiteral("mhum"),
        QStringLiteral("mag"),  QStringLiteral("mpsi"),   QStringLiteral("mak"),
        QStringLiteral("mba"),  QStringLiteral("mfarm"),  QStringLiteral("mkep"),
        QStringLiteral("mars"), QStringLiteral("mpdi"),   QStringLiteral("phd"),
        QStringLiteral("lc"),   QStringLiteral("bsc"),    QStringLiteral("ba"),
        QStringLiteral("beng"), QStringLiteral("ak"),     QStringLiteral("cpa"),
        QStringLiteral("ca"),   QStringLiteral("apt"),
    };
    const QString key = titleKey(part);
    if (key.isEmpty()) {
        return false;
    }
    if (part.contains(u'.')) {
        if (degrees.contains(key)) {
            return true;
        }
        // One to three letters, a dot, and a letter: "S.Tr.Kom", "Sp.PD", "M.Si.Han".
        qsizetype letters = 0;
        while (letters < part.size() && part.at(letters).isLetter()) {
            ++letters;
        }
        return letters >= 1 && letters <= 3 && letters + 1 < part.size() &&
               part.at(letters) == u'.' && part.at(letters + 1).isLetter();
    }
    const auto capitals =
        std::count_if(part.cbegin(), part.cend(), [](QChar c) { return c.isUpper(); });
    return capitals >= 2 && degrees.contains(key);
}

} // namespace

QString initialsFor(const QString& name) {
    const QString simplified = name.simplified();
    QList<QStringView> parts = QStringView(simplified).split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return QStringLiteral("?");
    }
    // The name without its titles: what follows the first comma is degrees, then titles
    // before it and degrees after it are left out, one part always staying.
    const qsizetype comma = simplified.indexOf(u',');
    QList<QStringView> named =
        comma > 0 ? QStringView(simplified).left(comma).split(u' ', Qt::SkipEmptyParts) : parts;
    while (named.size() > 1 && isTitleBeforeName(named.first())) {
        named.removeFirst();
    }
    while (named.size() > 1 && isDegreeAfterName(named.last())) {
        named.removeLast();
    }
    if (!named.isEmpty()) {
        parts = named;
    }
    QString initials = firstCharacter(parts.first()).toString().toUpper();
    if (parts.size() > 1) {
        initials += firstCharacter(parts.last()).toString().toUpper();
    }
    return initials;
}
