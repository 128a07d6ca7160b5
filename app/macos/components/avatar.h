#pragma once

#include "macos/components/click_gesture.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <optional>

class QPainter;

// The font size of an avatar's initials: 0.55 × radius, never below 11.
qreal avatarInitialsFontSize(qreal radius);

// Paints an avatar into the circle inscribed in `circle`: the photo scaled to cover it when
// there is one, nothing but the disc while `loading`, otherwise the fallback (surfaceAlt with
// the name's initials). For list delegates that paint avatars without a widget per row.
void paintAvatar(QPainter& painter, const QRectF& circle, const QString& name, const QImage& photo,
                 bool loading, const QWidget* colors);

// A circle of diameter 2 × radius with the photo at `photoUrl` or, without one or when it
// fails to load, the initials of `name`. The photo is loaded through the application's
// ImageLoader when the avatar is first shown; an empty address makes no request.
class NetworkAvatar : public QWidget {
    Q_OBJECT

public:
    NetworkAvatar(const QString& name, std::optional<QString> photoUrl, qreal radius,
                  QWidget* parent = nullptr);

    // Loads the photo again when it could not be loaded before (the connection is back);
    // the initials stay until it arrives. Does nothing while it loads or once it is shown.
    void retryPhoto();

    QString name() const { return name_; }
    std::optional<QString> photoUrl() const { return photoUrl_; }
    qreal radius() const { return radius_; }
    void setName(const QString& name);
    void setPhotoUrl(std::optional<QString> photoUrl);

    // What the circle shows now.
    enum class Content { initials, loading, photo };
    Content content() const;
    bool showsInitials() const { return content() == Content::initials; }
    QString initials() const;
    qreal initialsFontSize() const { return avatarInitialsFontSize(radius_); }
    QImage photo() const { return photo_; }

    QSize sizeHint() const override;

signals:
    // The photo arrived or failed; content() tells which.
    void photoSettled();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasAddress() const;
    void startLoad();

    QString name_;
    std::optional<QString> photoUrl_;
    qreal radius_;
    QImage photo_;
    bool failed_ = false;
    bool requested_ = false;
    bool loading_ = false;
    quint64 generation_ = 0;
};

// An avatar that opens the photo viewer on its photo: a click, or Space or Return when it has
// the keyboard focus. It does so only when it has a photo address (an empty one too: the
// viewer then tells that it cannot load it); without one it takes no clicks, so they reach
// what holds it (a card opens its detail sheet).
class PhotoAvatar : public NetworkAvatar {
    Q_OBJECT

public:
    PhotoAvatar(const QString& name, std::optional<QString> photoUrl, qreal radius,
                QWidget* parent = nullptr);

    // Shows another person in place.
    void setPerson(const QString& name, std::optional<QString> photoUrl);
    // Whether a click opens the viewer.
    bool opensPhoto() const { return photoUrl().has_value(); }
    // Opens the viewer over the window, when there is a photo address.
    void openPhoto();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshAffordance();

    ClickGesture click_;
};
