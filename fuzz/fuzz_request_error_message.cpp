// The text shown for a failed request, over arbitrary reply bodies. The first two bytes of
// the input pick the reply's status and whether it was declared as JSON; the rest is the
// body, decoded the way the HTTP client decodes it. The text is never empty and never fails.

#include "fuzz_support.h"

#include "macos/common/request_error_message.h"
#include "services/http_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int status = 100 + (data[0] % 250) + ((data[1] & 0x7f) % 4) * 250;
    const bool declaredJson = (data[1] & 0x80) != 0;
    const QByteArray body = fuzz::bytesOf(data + 2, size - 2);

    HttpReply reply;
    reply.statusCode = status;
    reply.headers.append({QStringLiteral("Content-Type"),
                          declaredJson ? QStringLiteral("application/json")
                                       : QStringLiteral("text/html; charset=utf-8")});
    if (!body.isEmpty()) {
        reply.data = declaredJson ? parseJson(body) : Json();
        if (!declaredJson || reply.data.is_discarded()) {
            reply.data = utf8Text(QString::fromUtf8(body));
        }
    }

    try {
        HttpRequest request;
        request.path = QStringLiteral("mentor/logbooks/1/grade/");
        const HttpFailure failure(HttpFailureKind::badResponse, std::move(request),
                                  std::move(reply), describeRejectedStatus(status));
        if (requestErrorMessage(failure).isEmpty()) {
            fuzz::fail("empty failure text");
        }
        if (failureMessage(std::make_exception_ptr(failure), QStringLiteral("Gagal: ")).isEmpty()) {
            fuzz::fail("empty failure text");
        }
        if (failureStatus(std::make_exception_ptr(failure)) != status) {
            fuzz::fail("failure status lost");
        }
    } catch (...) {
        fuzz::failWith(std::current_exception());
    }
    return 0;
}
