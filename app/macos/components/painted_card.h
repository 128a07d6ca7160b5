#pragma once

#include <QHash>
#include <QMargins>
#include <QObject>
#include <QPixmap>

#include <functional>

class QPainter;
class QVariantAnimation;
class QWidget;

// The chrome of cards that a card grid paints as the rows of one list view instead of making
// a HoverCard per entry: the same box, shadow, lift and colours as HoverCard, in a form that
// stays fast with thousands of cards.

// The backgrounds of painted cards: the HoverCard box (shadow, rounded background, hairline
// border) at each step of the hover lift, painted once into a small template and cut in
// nine: the corners as they are, the edges stretched along the card, the middle filled.
// Painting the blurred shadow afresh for every card is by far the most expensive part of a
// frame. Colours follow the widget's theme; `clear` after a palette or style change.
class CardBackgrounds {
public:
    explicit CardBackgrounds(const QWidget* widget);

    // Paints the background of `card` at a hover progress (0 at rest, 1 lifted).
    void paint(QPainter& painter, const QRectF& card, qreal progress) const;
    void clear();

    // How far around a card its background may paint (the shadow, lifted included): what
    // to repaint when a card changes its lift.
    static QMargins shadowRoom();

private:
    const QPixmap& templateAt(int step, qreal devicePixelRatio) const;

    const QWidget* widget_;
    mutable QHash<int, QPixmap> templates_;
};

// The pointer's lift of the cards of a painted grid, one per row: the row under the pointer
// lifts and the one it left settles, each over 150 ms like a HoverCard, and at once when
// motion is reduced for the widget. `update` is called with a row whenever its lift changed.
class CardHoverLift : public QObject {
public:
    using Update = std::function<void(int row)>;

    CardHoverLift(QWidget* widget, Update update);

    int hoveredRow() const { return hoveredRow_; }
    // 0 at rest, 1 lifted, in between while it animates.
    qreal progress(int row) const { return progress_.value(row, 0.0); }
    // The pointer is over `row` now (-1: over no card). False when that was already so.
    bool setHoveredRow(int row);
    // Settles every card at once, for rows that were replaced.
    void reset();

private:
    void animate(int row, qreal target);

    QWidget* widget_;
    Update update_;
    int hoveredRow_ = -1;
    QHash<int, qreal> progress_;
    QHash<int, QVariantAnimation*> animations_;
};
