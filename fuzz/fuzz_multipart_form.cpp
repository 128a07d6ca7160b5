// The demo server's multipart parser over arbitrary requests. The input's first line is the
// Content-Type header, the rest the body. The parser either gives fields that all have a name
// and lie inside the body, or refuses the request with FormatError; nothing else.

#include "fuzz_support.h"

#include "demo_server/multipart_form.h"
#include "services/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = fuzz::bytesOf(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray contentType = lineEnd < 0 ? input : input.left(lineEnd);
    const QByteArray body = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);
    try {
        const QList<FormField> fields = parseFormData(contentType, body);
        qsizetype total = 0;
        for (const FormField& field : fields) {
            if (field.name.isEmpty()) {
                fuzz::fail("field without a name");
            }
            if (!body.contains(field.data)) {
                fuzz::fail("field data that is not part of the body");
            }
            total += field.data.size();
        }
        if (total > body.size()) {
            fuzz::fail("fields larger than the body");
        }
    } catch (const FormatError&) {
        // the refusal the server turns into a 400 reply
    } catch (...) {
        fuzz::failWith(std::current_exception());
    }
    return 0;
}
