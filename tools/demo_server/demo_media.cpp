/*
 * Draws and stores the images served under the media prefix, keyed by request path in one hash.
 * Evidence cards are painted and encoded at once so their byte size can be returned. Broken
 * entries hold fixed bytes that are not an image. Photos are stored as a name with empty bytes
 * until file() first asks for them; then they are painted, encoded as PNG and cached in place.
 * Text is painted only when the running application is a QGuiApplication; elsewhere both drawings
 * keep their shapes and leave the text out.
 */
#include "demo_server/demo_media.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// True only when an application object exists and is a QGuiApplication. With no application, or
// with a plain QCoreApplication, the drawers skip every font and text call.
bool canDrawText() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// A stable colour for a name, from a small palette of calm tones.
QColor colourFor(const QString& name) {
    // The hash of the name picks one of eight entries, so within a process the same name or path
    // always gets the same colour. Different names may share one.
    static const QColor palette[] = {
        QColor(0x1B, 0x5F, 0xEE), QColor(0x6B, 0x3F, 0xA0), QColor(0x0F, 0x7B, 0x0F),
        QColor(0x9D, 0x5D, 0x00), QColor(0x00, 0x7A, 0x87), QColor(0xB0, 0x3A, 0x5B),
        QColor(0x45, 0x5A, 0x64), QColor(0x2E, 0x7D, 0x32),
    };
    return palette[qHash(name) % std::size(palette)];
}

// Encodes into an in-memory buffer rather than a file; 85 is the quality argument of QImage::save.
QByteArray encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

// Takes the upper-cased first letter of at most the first two space-separated words, e.g. "siti
// nur aisyah" gives "SN", and a name with no words gives "?". SkipEmptyParts keeps runs of spaces
// from yielding empty words, so front() always has a character.
QString initialsOf(const QString& name) {
    QString initials;
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        initials += word.front().toUpper();
        if (initials.size() == 2) {
            break;
        }
    }
    return initials.isEmpty() ? QStringLiteral("?") : initials;
}

QImage drawPhoto(const QString& name) {
    QImage image(256, 256, QImage::Format_RGB32);
    const QColor base = colourFor(name);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 256, 256);
    gradient.setColorAt(0, base.lighter(130));
    gradient.setColorAt(1, base.darker(120));
    painter.fillRect(image.rect(), gradient);
    // A simple bust silhouette under the initials.
    painter.setPen(Qt::NoPen);
    // Translucent white (alpha 70 of 255) lets the gradient show through the silhouette.
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawEllipse(QPointF(128, 104), 52, 52);
    // The rounded rectangle runs from y 170 to 290, past the 256-pixel edge, so only its top
    // shows, as shoulders.
    painter.drawRoundedRect(QRectF(48, 170, 160, 120), 70, 70);
    if (canDrawText()) {
        QFont font;
        font.setPixelSize(88);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, initialsOf(name));
    }
    return image;
}

QImage drawEvidence(const QString& path, const QString& caption, const QString& detail) {
    QImage image(800, 560, QImage::Format_RGB32);
    // The colour is keyed by the path, not the caption, so two cards with the same caption can
    // still differ.
    const QColor base = colourFor(path);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), base.lighter(170));
    // A sheet of paper with ruled lines, the look of a photographed work report.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRoundedRect(QRectF(60, 50, 680, 460), 18, 18);
    painter.setBrush(base);
    painter.drawRoundedRect(QRectF(60, 50, 680, 96), 18, 18);
    painter.drawRect(QRectF(60, 110, 680, 36));
    painter.setPen(QPen(base.lighter(150), 3));
    // Seven rules, at y 236 to 452, with right ends that vary with y. For example, y 236 gives
    // 1652 % 160 = 52 and an end at x 648; y 272 gives 144 and x 556.
    for (int y = 236; y < 480; y += 36) {
        painter.drawLine(100, y, 700 - (y * 7) % 160, y);
    }
    if (canDrawText()) {
        QFont font;
        font.setPixelSize(34);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(90, 50, 620, 96), Qt::AlignVCenter | Qt::AlignLeft, caption);
        font.setPixelSize(24);
        font.setBold(false);
        painter.setFont(font);
        painter.setPen(QColor(60, 60, 67));
        painter.drawText(QRectF(100, 160, 600, 40), Qt::AlignLeft | Qt::AlignVCenter, detail);
    }
    return image;
}

} // namespace

void DemoMedia::addPhoto(const QString& path, const QString& name) {
    entries_.insert(path, Entry{name, {}});
}

qint64 DemoMedia::addEvidence(const QString& path, const QString& caption, const QString& detail,
                              bool jpeg) {
    const QImage image = drawEvidence(path, caption, detail);
    // "JPG" and "PNG" select Qt's image writers, and the MIME type follows the same choice.
    MediaFile file{encode(image, jpeg ? "JPG" : "PNG"),
                   jpeg ? QByteArrayLiteral("image/jpeg") : QByteArrayLiteral("image/png")};
    // The size is taken after encoding, so the records carry the exact byte count that file()
    // later serves.
    const qint64 size = file.bytes.size();
    // QHash::insert replaces any entry already at the path.
    entries_.insert(path, Entry{caption, std::move(file)});
    return size;
}

void DemoMedia::addBroken(const QString& path) {
    // The bytes are fixed and non-empty, so file() never replaces them with a drawn photo.
    entries_.insert(path, Entry{QString(), MediaFile{QByteArrayLiteral("\xFF\xD8 bukan gambar"),
                                                     QByteArrayLiteral("image/jpeg")}});
}

// Not const, because a photo is drawn and cached on its first request. Empty bytes mark a photo
// not yet drawn, so later calls return the cached PNG.
std::optional<MediaFile> DemoMedia::file(const QString& path) {
    const auto it = entries_.find(path);
    if (it == entries_.end()) {
        return std::nullopt;
    }
    if (it->file.bytes.isEmpty()) {
        it->file = MediaFile{encode(drawPhoto(it->name), "PNG"), QByteArrayLiteral("image/png")};
    }
    return it->file;
}
