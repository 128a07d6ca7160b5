#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Photos and evidence files come from addresses in the server's data, which anyone who can
// change a profile or a logbook controls. Their bytes are decoded only as the formats a camera,
// a phone or a scanner gives (PNG, JPEG, GIF, BMP, and WebP where Qt has its plugin), told by
// the bytes themselves, never by the address or the declared type, and only up to a size that
// a photo has, so that no other image plugin sees them and a small file declaring a huge
// picture cannot take the memory.

// The largest image file the loader takes, in bytes.
inline constexpr qint64 maximumImageBytes = 20 * 1024 * 1024;
// The largest picture decoded, in pixels (8192 x 8192): a 48-megapixel phone photo fits.
inline constexpr qint64 maximumImagePixels = 8192LL * 8192LL;
// The most memory one decoder may allocate for a picture, in MiB (QImageReader's limit):
// room for the largest picture at four bytes a pixel.
inline constexpr int imageAllocationLimitMiB = 256;

// The decoded image, or a null image and why it could not be decoded.
struct DecodedImage {
    QImage image;
    QString error;
};

// The image format of the bytes ("png", "jpeg", "gif", "bmp" or "webp") by their signature, or
// an empty array for anything else.
QByteArray photoFormatOf(const QByteArray& bytes);

// Decodes the bytes of a photo or an evidence file within the bounds above (turned as its
// orientation tag says).
DecodedImage decodePhoto(const QByteArray& bytes);
