#pragma once

#include "macos/components/painted_card.h"

#include <QListView>

#include <functional>

// What the lists of painted cards share: a list view whose rows are cards painted by its
// delegate. The card under the pointer lifts (with the pointing hand); Return, Enter or Space
// on the current card runs the activation; the card reached with the keyboard shows the
// focus ring; a double click is a click like the first. How a card is laid out, hit and
// pressed is the subclass's.
class CardListView : public QListView {
public:
    using Activate = std::function<void(int row)>;

    explicit CardListView(QWidget* parent = nullptr);

    void setOnActivate(Activate onActivate) { onActivate_ = std::move(onActivate); }
    const CardBackgrounds& cardBackgrounds() const { return backgrounds_; }
    qreal hoverProgress(int row) const { return hover_->progress(row); }
    bool showsFocusRing(int row) const {
        return keyboardFocus_ && hasFocus() && currentIndex().row() == row;
    }

protected:
    // Repaints the card of `row` with the room of its lifted shadow; nothing for a row out of
    // range.
    virtual void updateRow(int row) = 0;
    // The keyboard moved the current card from `before` to `after`.
    virtual void currentMoved(int before, int after);
    // The pointer left the cards.
    virtual void pointerLeft() { setHoveredRow(-1); }
    // The pointer is over the card of `row` (-1: over none): its lift and the cursor.
    void setHoveredRow(int row);
    // Runs the activation of `row` when it is a row of the list.
    void activate(int row);

    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

    CardBackgrounds backgrounds_;
    CardHoverLift* hover_;
    int pressedRow_ = -1;
    bool keyboardFocus_ = false;

private:
    Activate onActivate_;
};
