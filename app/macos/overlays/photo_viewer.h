#pragma once

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

class InlineNotice;
class QAbstractButton;
class Spinner;

// Opens the viewer on the image at `url` over the window that holds `context`: zoomable and
// pannable, closed by its close button, an outside click or Esc. Returns at once.
void showNetworkPhoto(QWidget* context, const QString& url);

// An image centred in the view, scaled down to fit entirely inside when it is larger (aspect
// kept) and at its own size when it is smaller, which the user can zoom (wheel, pinch,
// double-click, + and -, 0 to fit again) and, once zoomed in, drag around. The image never leaves
// the view further than its own edges allow.
class PhotoCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PhotoCanvas(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    QImage image() const { return image_; }

    // 1 is the fitted size (the own size of a small image); up to maxZoom.
    qreal zoom() const { return zoom_; }
    // Zooms keeping the image point under `anchor` (view coordinates) in place.
    void setZoom(qreal zoom, QPointF anchor);
    void setZoom(qreal zoom) { setZoom(zoom, QRectF(rect()).center()); }
    void resetZoom();
    // How far the image is moved from the centre, in view pixels.
    void panBy(QPointF delta);
    // Where the image is drawn now.
    QRectF imageRect() const;

    static constexpr qreal maxZoom = 5.0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF fittedRect() const;
    void clampOffset();
    void updateCursor();

    QImage image_;
    qreal zoom_ = 1.0;
    QPointF offset_;
    bool dragging_ = false;
    QPointF dragStart_;
};

// The viewer's panel: a dark sheet (0xFF1C1C1E) at most 1000 × 760 holding the canvas, a
// spinner while the image loads, the notice "Foto atau bukti tidak dapat dimuat." when it
// cannot be loaded or decoded, and the close button "Tutup viewer" in the top right corner.
// The image is fetched by the application's ImageLoader, without an Authorization header.
class PhotoViewer : public QWidget {
    Q_OBJECT
public:
    enum class Status { loading, shown, failed };

    explicit PhotoViewer(const QString& url, QWidget* parent = nullptr);

    QString url() const { return url_; }
    Status status() const { return status_; }
    PhotoCanvas* canvas() const { return canvas_; }
    Spinner* spinner() const { return spinner_; }
    // The failure notice, or nullptr unless the image failed.
    InlineNotice* notice() const { return notice_; }
    QAbstractButton* closeButton() const { return close_; }

    QSize sizeHint() const override;

signals:
    // The image arrived or failed; status() tells which.
    void settled();
    // The close button was pressed (the viewer's modal overlay, when it has one, closes).
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();
    void showImage(const QImage& image);
    void showFailure();

    QString url_;
    Status status_ = Status::loading;
    PhotoCanvas* canvas_;
    Spinner* spinner_;
    InlineNotice* notice_ = nullptr;
    QAbstractButton* close_;
};
