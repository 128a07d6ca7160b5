// The decoding of photos and evidence files over arbitrary bytes: it never crashes, decodes
// only the bytes of the formats it takes, and never gives a picture larger than its bounds.

#include "fuzz_support.h"

#include "macos/components/image_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ensureApplication();
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const DecodedImage decoded = decodePhoto(bytes);
    if (decoded.image.isNull()) {
        if (decoded.error.isEmpty()) {
            fuzz::fail("a failure without its reason");
        }
        return 0;
    }
    if (photoFormatOf(bytes).isEmpty()) {
        fuzz::fail("decoded bytes of a format that is not taken");
    }
    const QSize picture = decoded.image.size();
    if (qint64(picture.width()) * qint64(picture.height()) > maximumImagePixels) {
        fuzz::fail("decoded a picture larger than the bound");
    }
    return 0;
}
