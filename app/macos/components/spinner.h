#pragma once

#include <QWidget>

class QVariantAnimation;

// The small circular progress indicator: a ring of twelve fading ticks that turns while it
// is shown. Under reduce motion it stands still. Exposed to assistive technology as
// "Memuat" (loading).
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(qreal radius, QWidget* parent = nullptr);

    qreal radius() const { return radius_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal radius_;
    int step_ = 0;
    QVariantAnimation* turn_ = nullptr;
};
