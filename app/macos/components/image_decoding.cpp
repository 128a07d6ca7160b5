/*
 * Works out an image's format from its leading bytes and decodes it with only that format's Qt
 * handler. Before any pixels are decoded it refuses files that are too large, formats it does not
 * know, and sizes that cannot be read or are too large. photoFormatOf is the gate that decodePhoto
 * uses, and the first decode sets the process-wide allocation limit.
 */
#include "macos/components/image_decoding.h"

#include <QBuffer>
#include <QImageReader>

QByteArray photoFormatOf(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        return QByteArrayLiteral("png");
    }
    if (bytes.startsWith("\xff\xd8\xff")) {
        return QByteArrayLiteral("jpeg");
    }
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) {
        return QByteArrayLiteral("gif");
    }
    if (bytes.startsWith("BM")) {
        return QByteArrayLiteral("bmp");
    }
    // The size check comes first because mid(8, 4) needs bytes 8 to 11 to exist.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") {
        return QByteArrayLiteral("webp");
    }
    return {};
}

DecodedImage decodePhoto(const QByteArray& bytes) {
    // A limit of the whole process; the application decodes nothing larger anywhere.
    static const bool limited = [] {
        QImageReader::setAllocationLimit(imageAllocationLimitMiB);
        return true;
    }();
    Q_UNUSED(limited);

    DecodedImage decoded;
    if (bytes.size() > maximumImageBytes) {
        decoded.error = QStringLiteral("Berkas gambar terlalu besar");
        return decoded;
    }
    const QByteArray format = photoFormatOf(bytes);
    if (format.isEmpty()) {
        decoded.error = QStringLiteral("Bukan gambar PNG, JPEG, GIF, BMP atau WebP");
        return decoded;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Only the handler of the format the bytes announce: no other plugin is asked.
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    // size() reads only the header, so the declared dimensions are checked before read(). For
    // example, 10000 x 10000 is 100,000,000 pixels, which is more than 67,108,864, so the result
    // is "Gambar terlalu besar"; an invalid size gives "Ukuran gambar tidak terbaca".
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() ||
        qint64(size.width()) * qint64(size.height()) > maximumImagePixels) {
        decoded.error = size.isValid() ? QStringLiteral("Gambar terlalu besar")
                                       : QStringLiteral("Ukuran gambar tidak terbaca");
        return decoded;
    }
    decoded.image = reader.read();
    if (decoded.image.isNull()) {
        decoded.error = reader.errorString();
        // The reader may leave its error string empty, so a fixed message ensures a null image
        // always comes with a reason.
        if (decoded.error.isEmpty()) {
            decoded.error = QStringLiteral("Gambar tidak dapat dibaca");
        }
    }
    return decoded;
}
