/*
 * Gives card lists built on QListView their shared behaviour. Pointer hover goes through
 * CardHoverLift, which calls back into updateRow to repaint lifted cards. A key press either
 * activates the current card or lets QListView move the cursor, and any move is then reported
 * through currentMoved. Focus events record whether focus came from the keyboard, which decides
 * whether the focus ring shows.
 */
#include "macos/components/card_list_view.h"

#include "macos/components/buttons.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

CardListView::CardListView(QWidget* parent)
    : QListView(parent), backgrounds_(this),
      hover_(new CardHoverLift(this, [this](int row) { updateRow(row); })) {
    setLayoutMode(QListView::SinglePass);
    setUniformItemSizes(false);
    // Only the current index is used; it is set with NoUpdate, so nothing is ever selected.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
}

void CardListView::currentMoved(int before, int after) {
    updateRow(before);
    updateRow(after);
}

void CardListView::setHoveredRow(int row) {
    // The cursor changes only when the lift reports that the hovered row actually changed.
    if (hover_->setHoveredRow(row)) {
        if (row >= 0) {
            viewport()->setCursor(Qt::PointingHandCursor);
        } else {
            viewport()->unsetCursor();
        }
    }
}

void CardListView::activate(int row) {
    if (row < 0 || !model() || row >= model()->rowCount() || !onActivate_) {
        return;
    }
    // The action may replace the rows or the whole page; nothing of this view is used after.
    const Activate onActivate = onActivate_;
    onActivate(row);
}

void CardListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A second click is a press like the first one; it does not start editing.
    mousePressEvent(event);
}

void CardListView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (currentIndex().isValid()) {
            event->accept();
            activate(currentIndex().row());
            return;
        }
        break;
    default:
        break;
    }
    // The current row is recorded before QListView handles the key. This lets a cursor move be
    // detected and marked as keyboard focus, which turns the focus ring on.
    const int before = currentIndex().row();
    QListView::keyPressEvent(event);
    const int after = currentIndex().row();
    if (after != before) {
        keyboardFocus_ = true;
        currentMoved(before, after);
    }
}

void CardListView::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = isKeyboardFocusReason(event->reason());
    QListView::focusInEvent(event);
    // Keyboard focus with no current card makes the first card current, so the ring has a card to
    // show on; mouse focus leaves none current.
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0 && keyboardFocus_) {
        selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
    }
    updateRow(currentIndex().row());
}

void CardListView::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QListView::focusOutEvent(event);
    updateRow(currentIndex().row());
}

bool CardListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        // Leaving the viewport clears the hover, so no card stays lifted.
        pointerLeft();
    }
    return QListView::viewportEvent(event);
}
