// Reading a live reply straight from its bytes against decoding it whole and reading that:
// for every input both give the same records (or both find that the input is not JSON).

#include "fuzz_support.h"

#include "models/json_value.h"
#include "windows/windows_reply.h"

namespace {

constexpr WindowsReplyParts everyPart = WindowsReplyPart::participants |
                                        WindowsReplyPart::logbooks | WindowsReplyPart::mentors |
                                        WindowsReplyPart::attendanceTrend | WindowsReplyPart::data;

void compare(const QByteArray& bytes) {
    const Json decoded = parseJson(bytes);
    const std::optional<WindowsReplyRecords> read =
        readWindowsReply(QByteArrayView(bytes), everyPart);
    if (decoded.is_discarded()) {
        if (read) {
            fuzz::fail("read from bytes that do not decode");
        }
        return;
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    compare(bytes);
    // The input as the payload of a reply too.
    compare(QByteArrayLiteral("{\"data\":") + bytes + '}');
    return 0;
}
