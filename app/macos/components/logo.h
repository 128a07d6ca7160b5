#pragma once

#include <QPixmap>
#include <QWidget>

// The application's logo image, delivered with the application as a resource; decoded at the
// first call.
QImage logoImage();

// The logo clipped to a circle inside a disc of diameter `size` on surface, with an inner
// margin of 0.06 × size, a hairline ring and a shadow (black at 0.12, 0.04 × size down,
// blur 0.14 × size). The widget keeps room around the disc for the shadow. The image is not
// decoded for the application's first frame: a logo painted before it is decoded shows the
// disc, decodes the image right after that frame and paints again.
class Logo : public QWidget {
    Q_OBJECT

public:
    explicit Logo(qreal size, QWidget* parent = nullptr);

    qreal logoSize() const { return size_; }
    // The disc's rectangle inside the widget.
    QRectF discRect() const;
    QMargins shadowMargins() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
    QPixmap scaled_;
    bool decodeScheduled_ = false;
};
