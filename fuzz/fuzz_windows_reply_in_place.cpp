// Reading a live reply in place, from an array that the caller gives up, against reading the
// same bytes from a view: for every input and every layout of the array's memory (free room
// in front of the data, after it, or none) both give the same records, and the in-place
// reading never looks outside the array's memory (AddressSanitizer reports it when it does).
//
// The first two bytes of the input choose the room in front of and after the data; the rest
// is the reply.

#include "fuzz_support.h"

#include "models/json_value.h"
#include "support/array_layout.h"
#include "windows/windows_reply.h"

namespace {

constexpr WindowsReplyParts everyPart = WindowsReplyPart::participants |
                                        WindowsReplyPart::logbooks | WindowsReplyPart::mentors |
                                        WindowsReplyPart::attendanceTrend | WindowsReplyPart::data;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const qsizetype front = data[0] % 128;
    const qsizetype back = data[1] % 128;
    const QByteArray reply = fuzz::bytesOf(data + 2, size - 2);

    QByteArray bytes = laidOut(reply, front, back);
    if (bytes != reply) {
        fuzz::fail("the array does not hold the reply");
    }
    const std::optional<WindowsReplyRecords> inPlace = readWindowsReply(bytes, everyPart);
    const std::optional<WindowsReplyRecords> fromView =
        readWindowsReply(QByteArrayView(reply), everyPart);
    if (inPlace.has_value() != fromView.has_value()) {
        fuzz::fail("reading in place and from a view disagree on whether the bytes are JSON");
    }
    if (!inPlace) {
        if (bytes != reply) {
            fuzz::fail("bytes that are not JSON were not left as given");
        }
        return 0;
    }
    if (!bytes.isEmpty()) {
        fuzz::fail("the bytes were not let go once read");
    }
    if (inPlace->participants != fromView->participants ||
        inPlace->logbooks != fromView->logbooks || inPlace->mentors != fromView->mentors ||
        inPlace->attendanceTrend != fromView->attendanceTrend ||
        compactJson(inPlace->data) != compactJson(fromView->data)) {
        fuzz::fail("records read in place differ from those read from a view");
    }
    return 0;
}
