// Reading a live reply straight from its bytes against decoding it whole and reading that:
// for every input both give the same records (or both find that the input is not JSON), also
// when the reader is given held records with their fingerprints (those of the other form of the
// same input) to take unchanged members from.

#include "fuzz_support.h"

#include "models/json_value.h"
#include "windows/windows_reply.h"

namespace {

constexpr WindowsReplyParts everyPart = WindowsReplyPart::participants |
                                        WindowsReplyPart::logbooks | WindowsReplyPart::mentors |
                                        WindowsReplyPart::attendanceTrend | WindowsReplyPart::data;
// The lists alone, which are read on demand.
constexpr WindowsReplyParts listParts = WindowsReplyPart::participants |
                                        WindowsReplyPart::logbooks | WindowsReplyPart::mentors |
                                        WindowsReplyPart::attendanceTrend;

// The read of `bytes`, checked against the decoded reply; none when they are not JSON.
std::optional<WindowsReplyRecords> compare(const QByteArray& bytes,
                                           const WindowsReplyRecords& held = {}) {
    const Json decoded = parseJson(bytes);
    const std::optional<WindowsReplyRecords> read =
        readWindowsReply(QByteArrayView(bytes), everyPart, held);
    if (decoded.is_discarded()) {
        if (read || readWindowsReply(QByteArrayView(bytes), listParts, held)) {
            fuzz::fail("read from bytes that do not decode");
        }
        return std::nullopt;
    }
    if (!read) {
        fuzz::fail("bytes that decode were not read");
    }
    const WindowsReplyRecords expected = readWindowsReply(decoded, everyPart);
    if (read->participants != expected.participants || read->logbooks != expected.logbooks ||
        read->mentors != expected.mentors || read->attendanceTrend != expected.attendanceTrend) {
        fuzz::fail("records read from bytes differ from the decoded reply's");
    }
    if (compactJson(read->data) != compactJson(expected.data)) {
        fuzz::fail("\"data\" read from bytes differs from the decoded reply's");
    }
    const std::optional<WindowsReplyRecords> lists =
        readWindowsReply(QByteArrayView(bytes), listParts, held);
    if (!lists) {
        fuzz::fail("bytes that decode were not read for their lists");
    }
    if (lists->participants != expected.participants || lists->logbooks != expected.logbooks ||
        lists->mentors != expected.mentors || lists->attendanceTrend != expected.attendanceTrend) {
        fuzz::fail("lists read from bytes differ from the decoded reply's");
    }
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    // The input as the payload of a reply too.
    const QByteArray payload = QByteArrayLiteral("{\"data\":") + bytes + '}';
    const std::optional<WindowsReplyRecords> first = compare(bytes);
    const std::optional<WindowsReplyRecords> second = compare(payload);
    // Each read again with the other's records held, and with its own.
    const WindowsReplyRecords none;
    compare(bytes, second ? *second : none);
    compare(payload, first ? *first : none);
    compare(bytes, first ? *first : none);
    return 0;
}
