/*
 * Paints the application's round logo badge: a shadow, a surface-coloured disc, the logo image
 * clipped to a circle inside it, and a thin ring. The image is decoded once and kept in a static
 * shared by every Logo, while each widget keeps its own pixmap scaled to its inner circle. A paint
 * before the decode draws the disc only and queues the decode for after that frame.
 */
#include "macos/components/logo.h"

#include "macos/components/cards.h"
#include "macos/style/palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtMath>

#include <optional>

namespace {

// An empty optional means no decode has been tried yet; paintEvent checks this without starting a
// decode.
std::optional<QImage>& decodedLogo() {
    static std::optional<QImage> image;
    return image;
}

} // namespace

QImage logoImage() {
    std::optional<QImage>& image = decodedLogo();
    if (!image) {
        // A failed load still stores a null image, so it is not tried again and paintEvent then
        // draws no picture.
        image.emplace(QStringLiteral(":/branding/logo-final.png"));
    }
    return *image;
}

Logo::Logo(qreal size, QWidget* parent) : QWidget(parent), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Kestrel"));
}

QMargins Logo::shadowMargins() const {
    // The room is larger below because the shadow falls downward. For size 64, 8.96 rounds up to 9
    // at each side, 6.4 to 7 above and 11.52 to 12 below, so the hint is 82 × 83.
    const int side = qCeil(0.14 * size_);
    return {side, qCeil(0.10 * size_), side, qCeil(0.18 * size_)};
}

QSize Logo::sizeHint() const {
    const QMargins m = shadowMargins();
    const int side = qCeil(size_);
    return {side + m.left() + m.right(), side + m.top() + m.bottom()};
}

QRectF Logo::discRect() const {
    const QMargins m = shadowMargins();
    return {qreal(m.left()), qreal(m.top()), size_, size_};
}

void Logo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF disc = discRect();
    const qreal radius = size_ / 2;

    paintSoftShadow(painter, disc, radius, QColor(0, 0, 0, qRound(0.12 * 255)), 0.14 * size_,
                    0.04 * size_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(surface(this));
    painter.drawEllipse(disc);

    const qreal margin = 0.06 * size_;
    const QRectF inner = disc.adjusted(margin, margin, -margin, -margin);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (inner.size() * ratio).toSize();
    // Only the first paint without an image queues the decode, so repeated paints in that state
    // add no more timers.
    if (!decodedLogo()) {
        // Decoding and scaling the 512 × 512 image takes longer than the rest of the login
        // screen's first frame: it waits until that frame is shown.
        if (!decodeScheduled_) {
            decodeScheduled_ = true;
            QTimer::singleShot(0, this, [this] {
                logoImage();
                update();
            });
        }
    } else if (scaled_.size() != pixels || !qFuzzyCompare(scaled_.devicePixelRatio(), ratio)) {
        // The image is rescaled only when the inner circle's pixel size or the ratio changes. For
        // example, size 64 at ratio 2 gives an inner side of 56.32, or 113 × 113 pixels.
        const QImage image = logoImage();
        scaled_ = image.isNull() ? QPixmap()
                                 : QPixmap::fromImage(image.scaled(pixels, Qt::IgnoreAspectRatio,
                                                                   Qt::SmoothTransformation));
        // With the ratio set, drawPixmap sizes the pixmap in logical units, so it covers exactly
        // the inner rectangle.
        scaled_.setDevicePixelRatio(ratio);
    }
    if (!scaled_.isNull()) {
        painter.save();
        QPainterPath clip;
        clip.addEllipse(inner);
        painter.setClipPath(clip);
        painter.drawPixmap(inner.topLeft(), scaled_);
        painter.restore();
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(isDark(this) ? 0x35FFFFFF : 0x22000000), 0.5));
    // Insetting by half the 0.5 pen width keeps the ring's stroke inside the disc.
    painter.drawEllipse(disc.adjusted(0.25, 0.25, -0.25, -0.25));
}
