/*
 * Shows a network image in a modal panel that the user can zoom and pan. PhotoViewer paints a dark
 * rounded background and lays a PhotoCanvas over its whole area, with a centred spinner and a
 * close button above it. It then asks ImageLoader for the URL; the callback either hands the image
 * to the canvas or adds a failure notice, and then emits settled. The canvas keeps a zoom factor
 * and an offset from its centre, works out the drawn rectangle from them on each paint, and clamps
 * the offset after each change. showNetworkPhoto wraps a new viewer in a ModalOverlay that closes
 * on an outside click or Esc.
 */
#include "macos/overlays/photo_viewer.h"

#include "macos/components/components.h"
#include "macos/components/image_loader.h"
#include "macos/components/spinner.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/style/theme.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr QRgb viewerBackground = 0xFF1C1C1E;
constexpr qreal viewerRadius = 12;
// Used both as the viewer's maximum size and as its size hint.
constexpr int viewerMaxWidth = 1000;
constexpr int viewerMaxHeight = 760;
// Given to the overlay as both margins, so the viewer keeps at least this distance from the
// window's edges.
constexpr int viewerWindowMargin = 44;
constexpr int closeInset = 12;
// The failure notice is never wider than this, nor wider than the viewer less 48.
constexpr int noticeMaxWidth = 420;

// Shared by the viewer's background and the canvas's clip, so the image is cut by the same rounded
// corners the background is painted with.
QPainterPath viewerShape(const QRectF& area) {
    QPainterPath path;
    path.addRoundedRect(area, viewerRadius, viewerRadius);
    return path;
}

// The viewer's close button: a light cross on a translucent dark disc that lightens under
// the pointer.
class ViewerCloseButton : public QAbstractButton {
public:
    explicit ViewerCloseButton(QWidget* parent) : QAbstractButton(parent) {
        setAccessibleName(QStringLiteral("Tutup viewer"));
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the button inside the overlay's focus chain, but a click does not move focus
        // to it.
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(28, 28);
    }

protected:
    // hovered_ only picks the disc colour in paintEvent; update() repaints with the new state.
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        hovered_ = false;
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the antialiased edge of the disc stays inside the 28 × 28
        // widget.
        const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(hovered_ || isDown() ? 0xFF636366 : 0xCC3A3A3C));
        painter.drawEllipse(disc);
        // Keyboard focus shows as an accent ring 0.75 inside the disc's edge.
        if (hasFocus()) {
            painter.setPen(QPen(QColor::fromRgba(accentDarkRgb), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
        }
        // The 12 × 12 icon box is moved so its centre lands on the disc's centre: (14, 14) for
        // this button, so the box spans 8 to 20 on each axis.
        const QRectF cross(0, 0, 12, 12);
        paintIcon(painter, Icon::close, cross.translated(disc.center() - cross.center()),
                  QColor::fromRgba(0xFFF5F5F7));
    }

private:
    bool hovered_ = false;
};

} // namespace

// ---- PhotoCanvas

PhotoCanvas::PhotoCanvas(QWidget* parent) : QWidget(parent) {
    // The canvas takes keys after a click or Tab; it is also the viewer's focus proxy.
    setFocusPolicy(Qt::StrongFocus);
}

// A new image starts fitted and centred, dropping any zoom or pan left from the previous one.
void PhotoCanvas::setImage(const QImage& image) {
    image_ = image;
    zoom_ = 1.0;
    offset_ = {};
    updateCursor();
    update();
}

// The image at zoom 1, centred in the canvas. It is empty when there is no image or the canvas has
// no area, and imageRect and setZoom treat that as nothing to draw.
QRectF PhotoCanvas::fittedRect() const {
    if (image_.isNull() || width() <= 0 || height() <= 0) {
        return {};
    }
    // Measured in device-independent pixels: a 2000 × 1000 image with a pixel ratio of 2 counts as
    // 1000 × 500.
    const QSizeF imageSize = QSizeF(image_.size()) / image_.devicePixelRatio();
    // A picture larger than the viewer is scaled down to fit; a smaller one keeps its own
    // size rather than being blown up into a blur.
    const bool fits = imageSize.width() <= width() && imageSize.height() <= height();
    // In an 800 × 600 canvas, a 2000 × 1000 image does not fit and scales to 800 × 400, while a
    // 400 × 300 one stays 400 × 300.
    const QSizeF fitted = fits ? imageSize : imageSize.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF area(QPointF(0, 0), fitted);
    area.moveCenter(QRectF(rect()).center());
    return area;
}

// The fitted rectangle scaled by zoom_, with its centre moved from the canvas centre by offset_.
QRectF PhotoCanvas::imageRect() const {
    const QRectF fitted = fittedRect();
    if (fitted.isEmpty()) {
        return {};
    }
    QRectF shown(QPointF(0, 0), fitted.size() * zoom_);
    shown.moveCenter(QRectF(rect()).center() + offset_);
    return shown;
}

void PhotoCanvas::setZoom(qreal zoom, QPointF anchor) {
    // Clamped to 1 … maxZoom, so zooming out never shrinks the image below its fitted size.
    const qreal next = std::clamp(zoom, 1.0, maxZoom);
    const QRectF before = imageRect();
    // With nothing drawn there is no point to hold still, so only the factor is stored.
    if (before.isEmpty()) {
        zoom_ = next;
        return;
    }
    // Keep the image point under the anchor where it is.
    const QPointF relative((anchor.x() - before.left()) / before.width(),
                           (anchor.y() - before.top()) / before.height());
    zoom_ = next;
    const QSizeF size = fittedRect().size() * zoom_;
    // With the image spanning x 0 to 800 and the anchor at 200, the relative x is 0.25. At twice
    // the zoom the width is 1600, so the left edge moves to 200 − 0.25 × 1600 = −200 and the same
    // image point stays under the anchor.
    const QPointF topLeft(anchor.x() - relative.x() * size.width(),
                          anchor.y() - relative.y() * size.height());
    const QPointF centre = topLeft + QPointF(size.width() / 2, size.height() / 2);
    // Stored as an offset from the canvas centre and then clamped. Near an image edge the clamp
    // wins, so the anchored point may shift.
    offset_ = centre - QRectF(rect()).center();
    clampOffset();
    updateCursor();
    update();
}

void PhotoCanvas::resetZoom() {
    zoom_ = 1.0;
    offset_ = {};
    updateCursor();
    update();
}

// A positive delta moves the image right or down. The clamp stops it at the image's edges, and on
// an axis where the image is no larger than the canvas it undoes the move.
void PhotoCanvas::panBy(QPointF delta) {
    offset_ += delta;
    clampOffset();
    update();
}

// The allowed pan on each axis is half of what the shown image exceeds the canvas by. For example,
// 1600 wide in an 800 canvas allows ±400, so the image's edge can reach the canvas edge but not
// pass it. An image no larger than the canvas gets 0 and stays centred.
void PhotoCanvas::clampOffset() {
    const QSizeF shown = fittedRect().size() * zoom_;
    const qreal spareX = std::max(0.0, (shown.width() - width()) / 2);
    const qreal spareY = std::max(0.0, (shown.height() - height()) / 2);
    offset_.setX(std::clamp(offset_.x(), -spareX, spareX));
    offset_.setY(std::clamp(offset_.y(), -spareY, spareY));
}

void PhotoCanvas::updateCursor() {
    // The hand cursors appear only while zoomed in, which is when a drag pans.
    if (zoom_ > 1.0) {
        setCursor(dragging_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    } else {
        unsetCursor();
    }
}

void PhotoCanvas::paintEvent(QPaintEvent*) {
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // The image stays inside the viewer's rounded corners.
    painter.setClipPath(viewerShape(QRectF(rect())));
    painter.drawImage(imageRect(), image_);
}

// A smaller canvas allows less pan, so the offset is clamped again. fittedRect follows the new
// size by itself.
void PhotoCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    clampOffset();
}

void PhotoCanvas::wheelEvent(QWheelEvent* event) {
    if (image_.isNull()) {
        // Without an image the wheel event goes on to the parent.
        event->ignore();
        return;
    }
    const QPoint pixels = event->pixelDelta();
    // A pixel delta without Control pans only while zoomed in. Otherwise, including a trackpad
    // scroll at zoom 1, the zoom follows the vertical angle delta: each 120 units multiplies it by
    // 1.2, so two notches up give 1.44 times.
    if (!pixels.isNull() && !(event->modifiers() & Qt::ControlModifier) && zoom_ > 1.0) {
        // A trackpad's two-finger scroll moves a zoomed image.
        panBy(QPointF(pixels));
    } else {
        const qreal steps = event->angleDelta().y() / 120.0;
        setZoom(zoom_ * std::pow(1.2, steps), event->position());
    }
    event->accept();
}

void PhotoCanvas::mousePressEvent(QMouseEvent* event) {
    // A left press starts a drag only while zoomed in; otherwise the press gets the default
    // handling.
    if (event->button() == Qt::LeftButton && zoom_ > 1.0) {
        dragging_ = true;
        dragStart_ = event->position();
        updateCursor();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PhotoCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        // Each move pans by the distance since the previous move and then resets the start, so the
        // image follows the pointer.
        panBy(event->position() - dragStart_);
        dragStart_ = event->position();
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void PhotoCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        updateCursor();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PhotoCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (image_.isNull()) {
        return;
    }
    // Toggles like a viewer's double-click: back to fitted when zoomed in, otherwise 2.5 times
    // around the clicked point.
    if (zoom_ > 1.0) {
        resetZoom();
    } else {
        setZoom(2.5, event->position());
    }
    event->accept();
}

void PhotoCanvas::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Keyboard zoom steps by 1.25 around the canvas centre and is clamped like any other zoom.
        setZoom(zoom_ * 1.25);
        return;
    case Qt::Key_Minus:
        setZoom(zoom_ / 1.25);
        return;
    case Qt::Key_0:
        resetZoom();
        return;
    // The arrows move the view the way they point: Left shifts the image 40 pixels right, showing
    // more of its left part.
    case Qt::Key_Left:
        panBy(QPointF(40, 0));
        return;
    case Qt::Key_Right:
        panBy(QPointF(-40, 0));
        return;
    case Qt::Key_Up:
        panBy(QPointF(0, 40));
        return;
    case Qt::Key_Down:
        panBy(QPointF(0, -40));
        return;
    default:
        // Esc and the rest go on to the viewer's overlay.
        QWidget::keyPressEvent(event);
    }
}

bool PhotoCanvas::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The pinch value is a relative change: 0.1 grows the zoom by 10 %.
            setZoom(zoom_ * (1.0 + gesture->value()), gesture->position());
            return true;
        }
        // Smart zoom toggles the same way a double-click does.
        if (gesture->gestureType() == Qt::SmartZoomNativeGesture) {
            if (zoom_ > 1.0) {
                resetZoom();
            } else {
                setZoom(2.5, gesture->position());
            }
            return true;
        }
    }
    return QWidget::event(event);
}

// ---- PhotoViewer

PhotoViewer::PhotoViewer(const QString& url, QWidget* parent)
    : QWidget(parent), url_(url.trimmed()) {
    // The viewer is dark in both appearances; its notice and spinner take the dark tones.
    setPalette(darkPalette());
    // The rounded background is painted in paintEvent, so no rectangular fill goes under it.
    setAutoFillBackground(false);
    setMaximumSize(viewerMaxWidth, viewerMaxHeight);
    // The overlay it opens in is announced as a dialog by this name.
    setAccessibleName(QStringLiteral("Foto"));

    // Created in stacking order: the spinner and the close button lie above the canvas.
    canvas_ = new PhotoCanvas(this);
    spinner_ = new Spinner(12, this);
    close_ = new ViewerCloseButton(this);
    // The signal is emitted first. When the viewer's parent is a ModalOverlay, that overlay is
    // then finished with a null QVariant, which its result reports as dismissed.
    connect(close_, &QAbstractButton::clicked, this, [this] {
        emit closeRequested();
        if (auto* overlay = qobject_cast<ModalOverlay*>(parentWidget())) {
            overlay->finish();
        }
    });
    // Focus given to the viewer goes to the canvas, so the zoom and pan keys work once the panel
    // has the keyboard.
    setFocusProxy(canvas_);
    placeChildren();

    // The QPointer turns null if the viewer is destroyed before the image arrives, and the
    // callback then does nothing.
    QPointer<PhotoViewer> self(this);
    ImageLoader::instance().load(QUrl(url_), this, [self](const QImage& image, const QString&) {
        if (!self) {
            return;
        }
        // A null image stands for a failed load or decode.
        if (image.isNull()) {
            self->showFailure();
        } else {
            self->showImage(image);
        }
    });
}

QSize PhotoViewer::sizeHint() const {
    return {viewerMaxWidth, viewerMaxHeight};
}

void PhotoViewer::showImage(const QImage& image) {
    // status_ is set before settled is emitted, so listeners read the new state.
    status_ = Status::shown;
    spinner_->hide();
    canvas_->setImage(image);
    emit settled();
}

void PhotoViewer::showFailure() {
    status_ = Status::failed;
    spinner_->hide();
    // The notice exists only after a failure; placeChildren then sizes it to its wrapped text.
    notice_ = new InlineNotice(QStringLiteral("Foto atau bukti tidak dapat dimuat."), true, this);
    notice_->show();
    placeChildren();
    close_->raise();
    emit settled();
}

// Lays out every child from the viewer's current rect. It runs on construction, on each resize and
// when the notice appears.
void PhotoViewer::placeChildren() {
    canvas_->setGeometry(rect());
    const QSize spinnerSize = spinner_->sizeHint();
    spinner_->setGeometry(
        QRect(QPoint(0, 0), spinnerSize)
            .translated(rect().center() - QRect(QPoint(0, 0), spinnerSize).center()));
    if (notice_) {
        // A 300-wide viewer gives a 252-wide notice; from 468 wide upward the notice is 420.
        const int noticeWidth = std::min(noticeMaxWidth, std::max(0, width() - 48));
        const int noticeHeight = notice_->heightForWidth(noticeWidth);
        QRect area(0, 0, noticeWidth, noticeHeight);
        area.moveCenter(rect().center());
        notice_->setGeometry(area);
    }
    close_->move(width() - closeInset - close_->width(), closeInset);
    // Raised again so the close button stays above a notice added later.
    close_->raise();
}

void PhotoViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(viewerShape(QRectF(rect())), QColor::fromRgba(viewerBackground));
}

void PhotoViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

void showNetworkPhoto(QWidget* context, const QString& url) {
    // A null context opens nothing.
    if (!context) {
        return;
    }
    ModalOverlay::Options options;
    options.closeOnOutsideClick = true;
    options.closeOnEscape = true;
    options.horizontalMargin = viewerWindowMargin;
    options.verticalMargin = viewerWindowMargin;
    // The overlay's result is not awaited: the call returns while the viewer stays open, and the
    // overlay owns the viewer.
    ModalOverlay::open(context, new PhotoViewer(url), options);
}
