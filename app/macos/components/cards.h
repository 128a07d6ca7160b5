#pragma once

#include "macos/components/click_gesture.h"
#include "macos/components/labels.h"
#include "macos/style/card_style.h"
#include "macos/style/palette.h"

#include <QMargins>
#include <QWidget>

#include <functional>

class QPainter;
class QVariantAnimation;

// A soft drop shadow under a rounded rectangle: `color` (with its alpha) spread over `blur`
// logical pixels and moved `offsetY` down. Painted in layers, so it needs no offscreen pass.
void paintSoftShadow(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color,
                     qreal blur, qreal offsetY);

// A clickable card's box in a given look: the shadow, the rounded background and the hairline
// border in `border`. HoverCard paints itself with it, and so do the card grids that paint
// their cards as list rows.
void paintHoverCardBox(QPainter& painter, const QRectF& card, const HoverCardLook& look,
                       const QColor& border);
// A hairline (half a pixel) from `from` to `to`: the dividers of rows and sheets.
void paintHairline(QPainter& painter, const QPointF& from, const QPointF& to, const QColor& color);
// The ring inside a card that has the keyboard focus, in the widget's accent.
void paintCardFocusRing(QPainter& painter, const QRectF& card, const QWidget* widget);

// The child on a rounded card (corners 8) of `color` (default: surface) with a hairline
// border and a soft shadow (black at 0.05 light / 0.18 dark, 1 down, blur 2). `inset` is the
// space around the child. The card keeps a few pixels around itself for its shadow.
class SolidCard : public QWidget {
    Q_OBJECT

public:
    explicit SolidCard(QWidget* child = nullptr, QMargins inset = {}, ColorRole color = {},
                       QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    // Replaces the child (the old one is deleted).
    void setChild(QWidget* child);
    QMargins inset() const { return inset_; }
    // The colour of the card as it paints now.
    QColor cardColor() const;
    // The card's own rectangle, inside the room kept for the shadow.
    QRectF cardRect() const;

    static QMargins shadowMargins();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* child_ = nullptr;
    QMargins inset_;
    ColorRole color_;
};

// A SolidCard with inset 16 holding a title in titleStyle 15, a gap of 14 and the child,
// left-aligned.
class SectionCard : public SolidCard {
    Q_OBJECT

public:
    SectionCard(const QString& title, QWidget* child, QWidget* parent = nullptr);

    QString title() const;
    QWidget* content() const { return content_; }

private:
    QWidget* content_;
    TitleLabel* titleLabel_;
};

// A clickable card: the child inside a rounded box (corners 8) with `inset` around it and a
// hairline border. Pointing at it lifts it (surfaceAlt, a deeper shadow) over 150 ms, at once
// when motion is reduced; a click anywhere inside runs onTap, and so do Space and Return when
// it has the keyboard focus. The pointer shows a pointing hand over it.
class HoverCard : public PressableWidget {
    Q_OBJECT

public:
    HoverCard(QWidget* child, std::function<void()> onTap, QMargins inset = {},
              QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    bool hovered() const { return hovered_; }
    // 0 at rest, 1 hovered, in between while the change animates.
    qreal hoverProgress() const { return progress_; }
    bool isAnimating() const;

    // Runs onTap (what a click, a key or an assistive technology's press does).
    void tap();
    // What a tap does from now on (a card shown again for another entry).
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

    static QMargins shadowMargins();
    QRectF cardRect() const;

    // Look at a given hover progress, for the current theme.
    QColor backgroundAt(qreal progress) const;
    qreal shadowOpacityAt(qreal progress) const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void activate() override { tap(); }
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool hovered);

    QWidget* child_;
    std::function<void()> onTap_;
    bool hovered_ = false;
    qreal progress_ = 0;
    QVariantAnimation* animation_;
};
