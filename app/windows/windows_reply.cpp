#include "windows/windows_reply.h"

#include "platform/memory_allocator.h"

#include <QHash>
#include <QHashFunctions>

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace dom = simdjson::dom;
namespace od = simdjson::ondemand;

// The kinds of fingerprints of list members: of a member as parsed, of a member's text.
constexpr quint64 parsedMember = 1;
constexpr quint64 memberText = 2;

// The fast parser refuses nesting of this many levels, counting only arrays and objects that
// are not empty, so whatever it takes nests no deeper than maximumJsonDepth; what it refuses
// goes to parseJson, which takes exactly up to maximumJsonDepth levels. Both paths agree.
static_assert(simdjson::DEFAULT_MAX_DEPTH == maximumJsonDepth);

// One value of the parsed reply as the JSON value parseJson would have made of the same text:
// members in order, a repeated member name keeping its first place and its last value,
// integers without a sign as unsigned, every other integer as signed, and reals as reals.
Json toJson(dom::element element) {
    switch (element.type()) {
    case dom::element_type::OBJECT: {
        const dom::object object = element.get_object().value_unsafe();
        Json result = Json::object();
        result.get_ref<Json::object_t&>().reserve(object.size());
        for (const dom::key_value_pair member : object) {
            result[std::string(member.key)] = toJson(member.value);
        }
        return result;
    }
    case dom::element_type::ARRAY: {
        const dom::array array = element.get_array().value_unsafe();
        Json result = Json::array();
        auto& items = result.get_ref<Json::array_t&>();
        items.reserve(array.size());
        for (const dom::element item : array) {
            items.push_back(toJson(item));
        }
        return result;
    }
    case dom::element_type::STRING:
        return Json(std::string(element.get_string().value_unsafe()));
    case dom::element_type::INT64: {
        // The text had no minus sign unless the number is below zero ("-0" reads the same
        // either way).
        const std::int64_t number = element.get_int64().value_unsafe();
        return number >= 0 ? Json(static_cast<std::uint64_t>(number)) : Json(number);
    }
    case dom::element_type::UINT64:
        return Json(element.get_uint64().value_unsafe());
    case dom::element_type::DOUBLE:
        return Json(element.get_double().value_unsafe());
    case dom::element_type::BOOL:
        return Json(element.get_bool().value_unsafe());
    case dom::element_type::NULL_VALUE:
        break;
    }
    return Json(nullptr);
}

// The member `key` of an object as the decoded reply would hold it (the last of that name),
// when it is there and not null; otherwise none.
std::optional<dom::element> memberOf(dom::element object, std::string_view key) {
    std::optional<dom::element> found;
    if (object.type() != dom::element_type::OBJECT) {
        return found;
    }
    const dom::object members = object.get_object().value_unsafe();
    for (const dom::key_value_pair member : members) {
        if (member.key == key) {
            found = member.value;
        }
    }
    if (found && found->type() == dom::element_type::NULL_VALUE) {
        found.reset();
    }
    return found;
}

// Reads the object members of the array `key` of `data` with `read`, in order.
template <typename Read> void readList(dom::element data, std::string_view key, Read read) {
    const std::optional<dom::element> list = memberOf(data, key);
    if (!list || list->type() != dom::element_type::ARRAY) {
        return;
    }
    const dom::array members = list->get_array().value_unsafe();
    for (const dom::element member : members) {
        if (member.type() == dom::element_type::OBJECT) {
            read(toJson(member));
        }
    }
}

// The fingerprint of a list member: its content written out as bytes that name every value's
// kind and length (so two different members never write the same bytes), then hashed twice.
// The bytes are kept for the next member: one buffer per thread, no allocation per member.
class MemberFingerprint {
public:
    RecordFingerprint of(dom::element member) {
        bytes_.clear();
        write(member);
        return fingerprintOf(QByteArrayView(bytes_.data(), static_cast<qsizetype>(bytes_.size())),
                             parsedMember);
    }

private:
    void write(dom::element element) {
        const auto type = element.type();
        bytes_.push_back(static_cast<char>(type));
        switch (type) {
        case dom::element_type::OBJECT: {
            const dom::object object = element.get_object().value_unsafe();
            writeNumber(object.size());
            for (const dom::key_value_pair member : object) {
                writeText(member.key);
                write(member.value);
            }
            break;
        }
        case dom::element_type::ARRAY: {
            const dom::array array = element.get_array().value_unsafe();
            writeNumber(array.size());
            for (const dom::element item : array) {
                write(item);
            }
            break;
        }
        case dom::element_type::STRING:
            writeText(element.get_string().value_unsafe());
            break;
        case dom::element_type::INT64:
            writeNumber(element.get_int64().value_unsafe());
            break;
        case dom::element_type::UINT64:
            writeNumber(element.get_uint64().value_unsafe());
            break;
        case dom::element_type::DOUBLE:
            writeNumber(element.get_double().value_unsafe());
            break;
        case dom::element_type::BOOL:
            bytes_.push_back(element.get_bool().value_unsafe() ? 1 : 0);
            break;
        case dom::element_type::NULL_VALUE:
            break;
        }
    }

    template <typename Number> void writeNumber(Number number) {
        char raw[sizeof(Number)];
        std::memcpy(raw, &number, sizeof(Number));
        bytes_.insert(bytes_.end(), raw, raw + sizeof(Number));
    }

    void writeText(std::string_view text) {
        writeNumber(text.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }

    std::vector<char> bytes_;
};

// The held records of a list, by id and by fingerprint: a member whose fingerprint is a held
// record's is that record; a record read that equals the held record of its id is replaced by
// it. Replies keep their order from one load to the next, so the held record at the same place
// is looked at first.
template <typename Record> class HeldRecords {
public:
    HeldRecords(const QList<Record>& held, const QList<RecordFingerprint>& sources)
        : held_(held), sources_(sources.size() == held.size() ? sources : noSources()) {}
    explicit HeldRecords(const QList<Record>& held) : HeldRecords(held, noSources()) {}

    // The place of the held record that the member with `fingerprint` at `position` is, if any.
    std::optional<qsizetype> find(const RecordFingerprint& fingerprint, qsizetype position) {
        if (sources_.isEmpty()) {
            return std::nullopt;
        }
        if (position < sources_.size() && sources_.at(position) == fingerprint) {
            return position;
        }
        if (bySource_.isEmpty()) {
            bySource_.reserve(sources_.size());
            for (qsizetype h = 0; h < sources_.size(); ++h) {
                bySource_.insert(sources_.at(h)[0], h);
            }
        }
        const qsizetype at = bySource_.value(fingerprint[0], -1);
        if (at >= 0 && sources_.at(at) == fingerprint) {
            return at;
        }
        return std::nullopt;
    }

    // Appends the record of the member with `fingerprint` and its fingerprint: the held record
    // of that fingerprint, or else what `read` makes of the member (none: it could not, false).
    template <typename Read>
    bool append(QList<Record>& records, QList<RecordFingerprint>& sources,
                const RecordFingerprint& fingerprint, Read read) {
        const qsizetype position = records.size();
        if (const std::optional<qsizetype> at = find(fingerprint, position)) {
            records.append(held_.at(*at));
            unchanged_ = unchanged_ && *at == position;
        } else {
            std::optional<Record> record = read();
            if (!record) {
                return false;
            }
            records.append(std::move(*record));
            take(records.last(), position);
        }
        sources.append(fingerprint);
        return true;
    }

    void take(Record& record, qsizetype position) {
        if (held_.isEmpty()) {
            unchanged_ = false;
            return;
        }
        qsizetype at =
            position < held_.size() && held_.at(position).id == record.id ? position : -1;
        if (at < 0) {
            if (heldAt_.isEmpty()) {
                heldAt_.reserve(held_.size());
                for (qsizetype h = 0; h < held_.size(); ++h) {
                    heldAt_.insert(held_.at(h).id, h);
                }
            }
            at = heldAt_.value(record.id, -1);
        }
        if (at >= 0 && held_.at(at) == record) {
            record = held_.at(at);
            unchanged_ = unchanged_ && at == position;
        } else {
            unchanged_ = false;
        }
    }

    // `read` becomes the held list itself when every record was taken from it, in its place.
    void finish(QList<Record>& read) const {
        if (unchanged_ && !held_.isEmpty() && read.size() == held_.size()) {
            read = held_;
        }
    }
    // The same, and then the held fingerprints are the read's.
    void finish(QList<Record>& read, QList<RecordFingerprint>& sources) const {
        finish(read);
        if (read.isSharedWith(held_) && sources_.size() == held_.size()) {
            sources = sources_;
        }
    }

private:
    static const QList<RecordFingerprint>& noSources() {
        static const QList<RecordFingerprint> none;
        return none;
    }

    const QList<Record>& held_;
    const QList<RecordFingerprint>& sources_;
    QHash<qint64, qsizetype> heldAt_;
    QHash<quint64, qsizetype> bySource_;
    bool unchanged_ = true;
};

template <typename Record> void keepHeldList(QList<Record>& read, const QList<Record>& held) {
    HeldRecords<Record> kept(held);
    for (qsizetype i = 0; i < read.size(); ++i) {
        kept.take(read[i], i);
    }
    kept.finish(read);
}

// The trend's days have no id: the list is kept when it is the same as a whole.
void keepHeldDays(QList<WindowsAttendanceTrend>& read, const QList<WindowsAttendanceTrend>& held) {
    if (!read.isEmpty() && read == held) {
        read = held;
    }
}

// The object members of the array `key` of `data` as records, with their fingerprints in
// `sources`. A member with the fingerprint of a held record is that record, not read again.
template <typename Record>
QList<Record> readRecords(dom::element data, std::string_view key, const QList<Record>& held,
                          const QList<RecordFingerprint>& heldSources,
                          QList<RecordFingerprint>& sources) {
    QList<Record> records;
    const std::optional<dom::element> list = memberOf(data, key);
    if (!list || list->type() != dom::element_type::ARRAY) {
        return records;
    }
    const dom::array members = list->get_array().value_unsafe();
    // The records stay until the next change: no room beyond them, so only the huge pages that
    // happen to fit inside the array are advised.
    records.reserve(static_cast<qsizetype>(members.size()));
    adviseHugePages(records.data(), sizeof(Record) * members.size());
    populatePages(records.data(), sizeof(Record) * members.size());
    sources.reserve(static_cast<qsizetype>(members.size()));
    thread_local MemberFingerprint fingerprints;
    HeldRecords<Record> kept(held, heldSources);
    for (const dom::element member : members) {
        if (member.type() != dom::element_type::OBJECT) {
            continue;
        }
        kept.append(records, sources, fingerprints.of(member),
                    [member] { return std::optional(Record::fromJson(toJson(member))); });
    }
    kept.finish(records, sources);
    return records;
}

// The fingerprint of a list member's text as it stands in the reply, apart from the
// fingerprints of parsed members.
RecordFingerprint textFingerprint(std::string_view text) {
    return fingerprintOf(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
                         memberText);
}

// The lists of a reply read with the on-demand parser, for the parts without the "data"
// object. Each list member's text is fingerprinted as it stands; a member whose fingerprint is
// a held record's is that record, and only the other members are parsed, each on its own.
// Every byte of the reply is still checked as JSON: it lies in a member whose very text was
// read and checked before, or it is parsed now. None when the reply is not in the usual shape
// (a root or a "data" that is not an object, a list that is not an array of objects, a name
// given twice, deep nesting) or anything fails: the caller reads it whole, as before.
class OnDemandLists {
public:
    OnDemandLists(WindowsReplyParts parts, const WindowsReplyRecords& held)
        : parts_(parts), held_(held) {}

    // `bytes` has SIMDJSON_PADDING readable bytes after `size`.
    std::optional<WindowsReplyRecords> read(const char* bytes, std::size_t size) {
        // Room for a member to begin with; the parser grows for a larger value (and keeps the
        // depth bound).
        if (members_.allocate(memberRoom, memberDepth) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        // The parser's index of the reply's structure is as large as the reply and is filled
        // afresh every read: the one kept between reads has its pages already in place (the
        // lists come again every minute). A read at the same moment as another has its own.
        static std::mutex keptMutex;
        static od::parser kept{simdjson::SIMDJSON_MAXSIZE_BYTES};
        std::unique_lock lock(keptMutex, std::try_to_lock);
        od::parser own;
        od::parser& parser = lock.owns_lock() ? kept : own;
        od::document document;
        if (parser.iterate(bytes, size, size + simdjson::SIMDJSON_PADDING).get(document) !=
            simdjson::SUCCESS) {
            return std::nullopt;
        }
        // Nothing but blanks after the reply's value.
        std::string_view whole;
        if (document.raw_json().get(whole) != simdjson::SUCCESS ||
            !blank(std::string_view(
                whole.data() + whole.size(),
                static_cast<std::size_t>(bytes + size - (whole.data() + whole.size()))))) {
            return std::nullopt;
        }
        document.rewind();
        od::object root;
        if (document.get_object().get(root) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        bool dataSeen = false;
        for (auto field : root) {
            std::string_view key;
            od::value value;
            if (field.unescaped_key().get(key) != simdjson::SUCCESS ||
                field.value().get(value) != simdjson::SUCCESS) {
                return std::nullopt;
            }
            if (key == "data") {
                if (dataSeen || !readData(value)) {
                    return std::nullopt;
                }
                dataSeen = true;
            } else if (!checked(value)) {
                return std::nullopt;
            }
        }
        if (!dataSeen) {
            return std::nullopt;
        }
        return std::move(records_);
    }

private:
    // Members lie three levels down (the reply, "data", the list): their own nesting may use
    // what is left of maximumJsonDepth. Other values are checked with the same bound, which is
    // stricter for them; a reply that nests that deep is read whole.
    static constexpr std::size_t memberDepth = maximumJsonDepth - 3;
    static constexpr std::size_t memberRoom = 64 * 1024;

    static bool blank(std::string_view text) {
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    }

    // The text of any value as it stands in the reply.
    static bool textOf(od::value& value, std::string_view& text) {
        od::json_type type;
        if (value.type().get(type) != simdjson::SUCCESS) {
            return false;
        }
        if (type == od::json_type::object) {
            od::object object;
            return value.get_object().get(object) == simdjson::SUCCESS &&
                   object.raw_json().get(text) == simdjson::SUCCESS;
        }
        if (type == od::json_type::array) {
            od::array array;
            return value.get_array().get(array) == simdjson::SUCCESS &&
                   array.raw_json().get(text) == simdjson::SUCCESS;
        }
        text = value.raw_json_token();
        return true;
    }

    // Parses `text` (a part of the reply, which has the parser's padding after its end).
    bool parse(std::string_view text, dom::element& element) {
        return members_
                   .parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), false)
                   .get(element) == simdjson::SUCCESS;
    }

    // A value of the reply the records do not need, checked as JSON.
    bool checked(od::value& value) {
        std::string_view text;
        dom::element element;
        return textOf(value, text) && parse(text, element);
    }

    bool readData(od::value& value) {
        od::object data;
        if (value.get_object().get(data) != simdjson::SUCCESS) {
            return false;
        }
        bool seen[4] = {};
        for (auto field : data) {
            std::string_view key;
            od::value member;
            if (field.unescaped_key().get(key) != simdjson::SUCCESS ||
                field.value().get(member) != simdjson::SUCCESS) {
                return false;
            }
            int list = -1;
            bool ok = true;
            if (key == "participants" && (parts_ & WindowsReplyPart::participants)) {
                list = 0;
                ok = readList(member, held_.participants, held_.sources.participants,
                              records_.participants, records_.sources.participants);
            } else if (key == "logbooks" && (parts_ & WindowsReplyPart::logbooks)) {
                list = 1;
                ok = readList(member, held_.logbooks, held_.sources.logbooks, records_.logbooks,
                              records_.sources.logbooks);
            } else if (key == "mentors" && (parts_ & WindowsReplyPart::mentors)) {
                list = 2;
                ok = readList(member, held_.mentors, held_.sources.mentors, records_.mentors,
                              records_.sources.mentors);
            } else if (key == "attendance_trend" && (parts_ & WindowsReplyPart::attendanceTrend)) {
                list = 3;
                ok = readDays(member);
            } else {
                ok = checked(member);
            }
            if (!ok || (list >= 0 && std::exchange(seen[list], true))) {
                return false;
            }
        }
        return true;
    }

    template <typename Record>
    bool readList(od::value& value, const QList<Record>& held,
                  const QList<RecordFingerprint>& heldSources, QList<Record>& records,
                  QList<RecordFingerprint>& sources) {
        od::array members;
        if (value.get_array().get(members) != simdjson::SUCCESS) {
            return false;
        }
        // Room for as many records as the held list has, and some: a list changes little.
        const auto expected = held.size() + held.size() / 16 + 16;
        records.reserve(expected);
        adviseHugePages(records.data(), sizeof(Record) * static_cast<std::size_t>(expected));
        populatePages(records.data(), sizeof(Record) * static_cast<std::size_t>(held.size()));
        sources.reserve(expected);
        HeldRecords<Record> kept(held, heldSources);
        for (auto item : members) {
            od::object member;
            std::string_view text;
            if (item.get_object().get(member) != simdjson::SUCCESS ||
                member.raw_json().get(text) != simdjson::SUCCESS) {
                return false;
            }
            const bool read = kept.append(records, sources, textFingerprint(text),
                                          [this, text]() -> std::optional<Record> {
                                              dom::element element;
                                              if (!parse(text, element)) {
                                                  return std::nullopt;
                                              }
                                              return Record::fromJson(toJson(element));
                                          });
            if (!read) {
                return false;
            }
        }
        kept.finish(records, sources);
        return true;
    }

    bool readDays(od::value& value) {
        std::string_view text;
        dom::element days;
        if (!textOf(value, text) || !parse(text, days) || days.type() != dom::element_type::ARRAY) {
            return false;
        }
        const dom::array members = days.get_array().value_unsafe();
        for (const dom::element member : members) {
            if (member.type() == dom::element_type::OBJECT) {
                WindowsAttendanceTrend day = WindowsAttendanceTrend::fromJson(toJson(member));
                if (isPlottable(day)) {
                    records_.attendanceTrend.append(std::move(day));
                }
            }
        }
        keepHeldDays(records_.attendanceTrend, held_.attendanceTrend);
        return true;
    }

    WindowsReplyParts parts_;
    const WindowsReplyRecords& held_;
    WindowsReplyRecords records_;
    dom::parser members_;
};

// The parts of the parsed reply; `release` is called once the bytes are no longer needed.
template <typename Release>
std::optional<WindowsReplyRecords> readParsed(simdjson::simdjson_result<dom::element> parsed,
                                              QByteArrayView bytes, WindowsReplyParts parts,
                                              const WindowsReplyRecords& held, Release release) {
    dom::element reply;
    if (std::move(parsed).get(reply) != simdjson::SUCCESS) {
        // What the fast parser does not take (a number beyond 64 bits, nesting of a thousand
        // levels, bytes that are not JSON at all) is decoded whole, nesting deeper than
        // maximumJsonDepth refused as parseJson refuses it.
        const Json decoded = parseJson(bytes);
        if (decoded.is_discarded()) {
            return std::nullopt;
        }
        release();
        WindowsReplyRecords records = readWindowsReply(decoded, parts);
        keepHeldRecords(records, held);
        return records;
    }
    // The parsed document holds its own copy of every text.
    release();

    WindowsReplyRecords records;
    const std::optional<dom::element> data = memberOf(reply, "data");
    if (!data || data->type() != dom::element_type::OBJECT) {
        return records;
    }
    if (parts & WindowsReplyPart::participants) {
        records.participants = readRecords<WindowsParticipant>(
            *data, "participants", held.participants, held.sources.participants,
            records.sources.participants);
    }
    if (parts & WindowsReplyPart::logbooks) {
        records.logbooks = readRecords<WindowsLogbook>(
            *data, "logbooks", held.logbooks, held.sources.logbooks, records.sources.logbooks);
    }
    if (parts & WindowsReplyPart::mentors) {
        records.mentors = readRecords<InternshipMentor>(
            *data, "mentors", held.mentors, held.sources.mentors, records.sources.mentors);
    }
    if (parts & WindowsReplyPart::attendanceTrend) {
        readList(*data, "attendance_trend", [&records](const Json& member) {
            WindowsAttendanceTrend day = WindowsAttendanceTrend::fromJson(member);
            if (isPlottable(day)) {
                records.attendanceTrend.append(std::move(day));
            }
        });
        keepHeldDays(records.attendanceTrend, held.attendanceTrend);
    }
    if (parts & WindowsReplyPart::data) {
        records.data = toJson(*data);
    }
    return records;
}

// The lists of the reply in `bytes` read on demand (OnDemandLists): in place when `padded`
// (the parser's padding is readable after their end), otherwise from a copy with room after it.
std::optional<WindowsReplyRecords> readOnDemand(const char* bytes, std::size_t size, bool padded,
                                                WindowsReplyParts parts,
                                                const WindowsReplyRecords& held) {
    if (padded) {
        return OnDemandLists(parts, held).read(bytes, size);
    }
    const simdjson::padded_string copy(bytes, size);
    return OnDemandLists(parts, held).read(copy.data(), copy.size());
}

// Makes room in the document of `parser` for a reply of `size` bytes, with its two large
// buffers (the tape and the texts, sized as the document sizes them) advised for huge pages:
// they are written once per read. Parsing makes the room itself when this could not; it keeps
// room that is already large enough.
void makeRoom(dom::parser& parser, std::size_t size) {
    if (size < dom::MINIMAL_DOCUMENT_CAPACITY) {
        return;
    }
    // The tape, eight bytes per byte of room, is the larger buffer: the room is chosen so
    // that the tape is a block of whole huge pages.
    const std::size_t tapeWords =
        hugePageBlockSize((size + 3 + 63) / 64 * 64 * sizeof(std::uint64_t)) /
        sizeof(std::uint64_t) / 64 * 64;
    const std::size_t room = std::max(size, tapeWords - 3);
    if (parser.doc.allocate(room) != simdjson::SUCCESS) {
        return;
    }
    const std::size_t textBytes = (5 * room / 3 + simdjson::SIMDJSON_PADDING + 63) / 64 * 64;
    adviseHugePages(parser.doc.tape.get(), tapeWords * sizeof(std::uint64_t));
    adviseHugePages(parser.doc.string_buf.get(), textBytes);
}

} // namespace

RecordFingerprint fingerprintOf(QByteArrayView bytes, quint64 kind) {
    const std::size_t seed = QHashSeed::globalSeed() ^ kind;
    const auto size = static_cast<std::size_t>(bytes.size());
    return {static_cast<quint64>(qHashBits(bytes.data(), size, seed)),
            static_cast<quint64>(qHashBits(bytes.data(), size, ~seed)) ^ size};
}

std::optional<WindowsReplyRecords> readWindowsReply(QByteArrayView bytes, WindowsReplyParts parts,
                                                    const WindowsReplyRecords& held) {
    const TextSharing sharing;
    if (!(parts & WindowsReplyPart::data)) {
        if (std::optional<WindowsReplyRecords> records = readOnDemand(
                bytes.data(), static_cast<std::size_t>(bytes.size()), false, parts, held)) {
            return records;
        }
    }
    dom::parser parser;
    // The parser copies the bytes; a view of nothing has no address to copy from.
    static constexpr std::uint8_t nothing = 0;
    const auto* first =
        bytes.isEmpty() ? &nothing : reinterpret_cast<const std::uint8_t*>(bytes.data());
    makeRoom(parser, static_cast<std::size_t>(bytes.size()));
    return readParsed(parser.parse(first, static_cast<std::size_t>(bytes.size())), bytes, parts,
                      held, [] {});
}

qsizetype spareBytesAfter(QByteArray& bytes) {
    // Not capacity() - size(): in Qt 6 an array may have free room in front of its data too
    // (after remove(0, n), for one), which capacity() counts.
    return bytes.data_ptr().freeSpaceAtEnd();
}

std::optional<WindowsReplyRecords> readWindowsReply(QByteArray& bytes, WindowsReplyParts parts,
                                                    const WindowsReplyRecords& held) {
    const bool padded =
        spareBytesAfter(bytes) >= static_cast<qsizetype>(simdjson::SIMDJSON_PADDING);
    const TextSharing sharing;
    if (!(parts & WindowsReplyPart::data)) {
        if (std::optional<WindowsReplyRecords> records = readOnDemand(
                bytes.constData(), static_cast<std::size_t>(bytes.size()), padded, parts, held)) {
            bytes = QByteArray();
            return records;
        }
    }
    dom::parser parser;
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    makeRoom(parser, static_cast<std::size_t>(bytes.size()));
    return readParsed(parser.parse(first, static_cast<std::size_t>(bytes.size()), !padded), bytes,
                      parts, held, [&bytes] { bytes = QByteArray(); });
}

WindowsReplyRecords readWindowsReply(const Json& reply, WindowsReplyParts parts) {
    WindowsReplyRecords records;
    if (parts & WindowsReplyPart::participants) {
        records.participants = readWindowsParticipants(reply);
    }
    if (parts & WindowsReplyPart::logbooks) {
        records.logbooks = readWindowsLogbooks(reply);
    }
    if (parts & WindowsReplyPart::mentors) {
        records.mentors = readWindowsMentors(reply);
    }
    if (parts & WindowsReplyPart::attendanceTrend) {
        records.attendanceTrend = readWindowsAttendanceTrend(reply);
    }
    if (parts & WindowsReplyPart::data) {
        records.data = dataMap(reply);
    }
    return records;
}

void keepHeldRecords(WindowsReplyRecords& read, const WindowsReplyRecords& held) {
    keepHeldList(read.participants, held.participants);
    keepHeldList(read.logbooks, held.logbooks);
    keepHeldList(read.mentors, held.mentors);
    keepHeldDays(read.attendanceTrend, held.attendanceTrend);
}

void adoptRecordSources(WindowsReplyRecords& held, const WindowsReplyRecords& from) {
    if (held.participants.isSharedWith(from.participants)) {
        held.sources.participants = from.sources.participants;
    }
    if (held.logbooks.isSharedWith(from.logbooks)) {
        held.sources.logbooks = from.sources.logbooks;
    }
    if (held.mentors.isSharedWith(from.mentors)) {
        held.sources.mentors = from.sources.mentors;
    }
}
