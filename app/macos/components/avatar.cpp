/*
 * Draws round avatars. paintAvatar fills a circle with a centre-cropped photo, or with a plain
 * disc and the person's initials, and leaves the disc blank while a photo is still expected.
 * NetworkAvatar keeps a name and an optional photo address. It takes a photo already cached by
 * ImageLoader at once, and otherwise requests it when first shown or when the address changes
 * while visible; a generation counter drops replies for an earlier address. PhotoAvatar adds a
 * cursor, tab focus, click and activation key that open the photo viewer when opensPhoto allows.
 */
#include "macos/components/avatar.h"

#include "macos/components/image_loader.h"
#include "macos/overlays/photo_viewer.h"
#include "macos/style/palette.h"
#include "windows/windows_models.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtMath>

qreal avatarInitialsFontSize(qreal radius) {
    // The size never goes below 11: a radius of 16 gives 8.8 and so 11, while a radius of 40 gives
    // 22.
    return std::max<qreal>(11.0, 0.55 * radius);
}

void paintAvatar(QPainter& painter, const QRectF& circle, const QString& name, const QImage& photo,
                 bool loading, const QWidget* colors) {
    const qreal side = std::min(circle.width(), circle.height());
    // A square of the shorter side is centred in `circle`, so a wide rectangle still gets a round
    // avatar rather than an ellipse.
    const QRectF disc(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side);
    // save and restore keep the clip, pen, brush, font and render hints from leaking into the
    // caller's later painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(disc);
    if (!photo.isNull()) {
        // Cover: the largest centred square of the photo, scaled into the circle.
        const qreal crop = std::min(photo.width(), photo.height());
        // A 300×200 photo gives crop 200 and a source square at (50, 0), cutting 50 pixels from
        // each side.
        const QRectF source((photo.width() - crop) / 2.0, (photo.height() - crop) / 2.0, crop,
                            crop);
        painter.setClipPath(clip);
        painter.drawImage(disc, photo, source);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(surfaceAlt(colors));
        painter.drawPath(clip);
        // While loading, the disc stays blank so the initials do not flash before the photo
        // arrives.
        if (!loading) {
            QFont font = uiFont(avatarInitialsFontSize(side / 2), QFont::DemiBold);
            painter.setFont(font);
            painter.setPen(textPrimary(colors));
            painter.drawText(disc, Qt::AlignCenter, initialsFor(name));
        }
    }
    painter.restore();
}

NetworkAvatar::NetworkAvatar(const QString& name, std::optional<QString> photoUrl, qreal radius,
                             QWidget* parent)
    : QWidget(parent), name_(name), photoUrl_(std::move(photoUrl)), radius_(radius) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(name_);
    if (hasAddress()) {
        // A photo already in memory shows at once, without a request or an empty frame.
        if (const auto cached = ImageLoader::instance().cached(QUrl(photoUrl_->trimmed()))) {
            photo_ = *cached;
            // Marking the request as done keeps showEvent from fetching a photo that is already
            // here.
            requested_ = true;
        }
    }
}

bool NetworkAvatar::hasAddress() const {
    return photoUrl_ && !photoUrl_->trimmed().isEmpty();
}

void NetworkAvatar::setName(const QString& name) {
    name_ = name;
    setAccessibleName(name_);
    update();
}

void NetworkAvatar::setPhotoUrl(std::optional<QString> photoUrl) {
    // An unchanged address keeps the current photo and any request in flight.
    if (photoUrl == photoUrl_) {
        return;
    }
    photoUrl_ = std::move(photoUrl);
    // Bumping the generation makes the callback of a request for the previous address return
    // without touching this widget's state.
    ++generation_;
    photo_ = QImage();
    failed_ = false;
    requested_ = false;
    loading_ = false;
    if (hasAddress()) {
        if (const auto cached = ImageLoader::instance().cached(QUrl(photoUrl_->trimmed()))) {
            photo_ = *cached;
            requested_ = true;
        } else if (isVisible()) {
            startLoad();
        }
    }
    update();
}

NetworkAvatar::Content NetworkAvatar::content() const {
    if (!photo_.isNull()) {
        return Content::photo;
    }
    // An address that has not failed counts as loading even before its request starts, so the disc
    // is drawn blank rather than with initials.
    if (hasAddress() && !failed_) {
        return Content::loading;
    }
    return Content::initials;
}

QString NetworkAvatar::initials() const {
    return initialsFor(name_);
}

QSize NetworkAvatar::sizeHint() const {
    // The side is rounded up so the whole circle fits: a radius of 15.3 gives a 31-pixel square.
    const int side = qCeil(2 * radius_);
    return {side, side};
}

void NetworkAvatar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (hasAddress() && !requested_) {
        startLoad();
    }
}

void NetworkAvatar::retryPhoto() {
    if (failed_ && !loading_ && hasAddress()) {
        startLoad();
    }
}

void NetworkAvatar::startLoad() {
    // Call this only with an address, since photoUrl_ is dereferenced without a check.
    requested_ = true;
    loading_ = true;
    const quint64 generation = generation_;
    ImageLoader::instance().load(QUrl(photoUrl_->trimmed()), this,
                                 [this, generation](const QImage& image, const QString&) {
                                     if (generation != generation_) {
                                         return;
                                     }
                                     loading_ = false;
                                     photo_ = image;
                                     // A null image marks the load as failed, so content() falls
                                     // back to initials and retryPhoto may try again. photoSettled
                                     // is emitted on success and failure alike.
                                     failed_ = image.isNull();
                                     update();
                                     emit photoSettled();
                                 });
}

void NetworkAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal side = 2 * radius_;
    // The circle takes its size from radius_ and is centred in the widget, whatever size the
    // layout gives it.
    const QRectF circle(QRectF(rect()).center() - QPointF(radius_, radius_), QSizeF(side, side));
    paintAvatar(painter, circle, name_, photo_, content() == Content::loading, this);
}

// ---- PhotoAvatar

PhotoAvatar::PhotoAvatar(const QString& name, std::optional<QString> photoUrl, qreal radius,
                         QWidget* parent)
    : NetworkAvatar(name, std::move(photoUrl), radius, parent) {
    refreshAffordance();
}

void PhotoAvatar::setPerson(const QString& name, std::optional<QString> photoUrl) {
    setName(name);
    setPhotoUrl(std::move(photoUrl));
    // The cursor and focus are decided again here, because opensPhoto now sees the new name and
    // address.
    refreshAffordance();
}

void PhotoAvatar::refreshAffordance() {
    if (opensPhoto()) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    } else {
        unsetCursor();
        setFocusPolicy(Qt::NoFocus);
    }
}

void PhotoAvatar::openPhoto() {
    if (const auto url = photoUrl()) {
        showNetworkPhoto(this, *url);
    }
}

void PhotoAvatar::mousePressEvent(QMouseEvent* event) {
    click_.press(event, opensPhoto());
}

void PhotoAvatar::mouseReleaseEvent(QMouseEvent* event) {
    if (click_.release(event, *this)) {
        openPhoto();
    }
}

void PhotoAvatar::keyPressEvent(QKeyEvent* event) {
    // Other keys, and every key when the photo cannot be opened, go to NetworkAvatar's handling.
    if (opensPhoto() && ClickGesture::isActivationKey(event)) {
        event->accept();
        openPhoto();
        return;
    }
    NetworkAvatar::keyPressEvent(event);
}
