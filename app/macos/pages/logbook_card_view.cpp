/*
 * Handles pointer input and sizing for logbook cards that are painted as the rows of one list
 * view. A row's geometry is built on demand by layoutLogbookCard from the model's logbook, draft
 * flag and badge text, and cardAt tests hits against that same geometry, so hit areas match the
 * painted card. A left press records the row and whether it fell on the button. Pointer moves keep
 * the hover and the pressed look in step. A release activates the row only if the pointer is still
 * over the pressed card. Width, font, style and palette changes drop the cached style, heights or
 * backgrounds and schedule a new layout.
 */
#include "macos/pages/logbook_card_view.h"

#include "macos/pages/logbook_card_delegate.h"
#include "macos/pages/logbook_list_model.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

LogbookCardView::LogbookCardView(QWidget* parent) : CardListView(parent) {
    // The delegate is parented to the view, so it lives as long as the view does.
    setItemDelegate(new LogbookCardDelegate(this));
}

LogbookListModel* LogbookCardView::logbookModel() const {
    // The cast is unchecked, so the view must only ever be given a LogbookListModel.
    return static_cast<LogbookListModel*>(model());
}

const LogbookCardStyle& LogbookCardView::cardStyle() const {
    // The style is built on first use into a mutable member so that const measuring and painting
    // can reach it. changeEvent resets it on a font or style change, and the next call then builds
    // it again.
    if (!style_) {
        style_ = std::make_unique<LogbookCardStyle>(this);
    }
    return *style_;
}

int LogbookCardView::itemHeight(const WindowsLogbook& logbook, int width, bool hasDraft,
                                const QString& badge) const {
    // Heights come from the process-wide LogbookCardHeights cache. changeEvent clears that cache
    // whenever fonts or style change, so old measurements are not reused.
    return LogbookCardHeights::shared().heightOf(logbook, width, model()->rowCount(), cardStyle(),
                                                 hasDraft, badge);
}

LogbookCardGeometry LogbookCardView::geometryAt(int row) const {
    // A missing model or an out-of-range row gives a default-constructed geometry.
    if (!model() || row < 0 || row >= model()->rowCount()) {
        return {};
    }
    const QRect item = visualRect(model()->index(row, 0));
    // Only the item's top-left comes from the list. The width is itemWidth and the height is zero,
    // because layoutLogbookCard works out the height from the texts. The draft flag and badge are
    // the same ones the height measure uses, so the hit areas line up with what is painted.
    return layoutLogbookCard(logbookModel()->logbookAt(row),
                             QRect(item.topLeft(), QSize(itemWidth(), 0)), cardStyle(),
                             logbookModel()->hasDraft(row), logbookModel()->badgeText(row));
}

int LogbookCardView::cardAt(const QPoint& position, bool* onButton) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) {
        return -1;
    }
    const LogbookCardGeometry g = geometryAt(index.row());
    // indexAt covers the whole item, margins included. Testing g.card as well means a click in the
    // gap around a card gives -1.
    if (!g.card.contains(position)) {
        return -1;
    }
    // onButton is written only when the point lies on a card, so callers initialise it to false.
    if (onButton) {
        *onButton = g.button.contains(position);
    }
    return index.row();
}

void LogbookCardView::updateRow(int row) {
    if (model() && row >= 0 && row < model()->rowCount()) {
        // With the room of the lifted shadow, which reaches into the neighbours' margins.
        const QMargins room = CardBackgrounds::shadowRoom();
        viewport()->update(
            visualRect(model()->index(row, 0)).adjusted(0, -room.top(), 0, room.bottom()));
    }
}

// Hover, press and cursor all refer to row numbers, and those name other logbooks once the rows
// are replaced, so all of them are cleared.
void LogbookCardView::forgetRows() {
    hover_->reset();
    hoverOnButton_ = false;
    pressedRow_ = -1;
    pressedOnButton_ = false;
    viewport()->unsetCursor();
}

// A change of row goes to setHoveredRow. Only the button flag is handled here: the row is
// repainted when the pointer moves onto or off the button within one card.
void LogbookCardView::setHover(int row, bool onButton) {
    setHoveredRow(row);
    if (onButton != hoverOnButton_) {
        hoverOnButton_ = onButton;
        updateRow(row);
    }
}

void LogbookCardView::mousePressEvent(QMouseEvent* event) {
    // Buttons other than the left one get QListView's default handling.
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    event->accept();
    keyboardFocus_ = false;
    setFocus(Qt::MouseFocusReason);
    bool onButton = false;
    const int row = cardAt(event->position().toPoint(), &onButton);
    pressedRow_ = row;
    // A press outside any card stores -1 with no button, so the matching release returns early and
    // does nothing.
    pressedOnButton_ = row >= 0 && onButton;
    if (row >= 0) {
        setCurrentIndex(model()->index(row, 0));
        updateRow(row);
    }
}

void LogbookCardView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The press state is cleared before activate runs, so nothing still refers to the pressed row
    // during activation or after it.
    const int pressed = pressedRow_;
    pressedRow_ = -1;
    pressedOnButton_ = false;
    if (pressed < 0) {
        return;
    }
    updateRow(pressed);
    // Example: press on row 3, drag to row 4 and release. cardAt gives 4, so nothing is activated.
    // A release anywhere on card 3, on the button or not, activates it.
    if (cardAt(event->position().toPoint()) == pressed) {
        activate(pressed);
    }
}

void LogbookCardView::mouseMoveEvent(QMouseEvent* event) {
    bool onButton = false;
    const int row = cardAt(event->position().toPoint(), &onButton);
    // Hover follows the pointer even while a button is held down.
    setHover(row, row >= 0 && onButton);
    if (pressedRow_ >= 0) {
        // During a press the button looks pressed only while the pointer is on the pressed row's
        // button. Leaving it and coming back toggles the flag and repaints that row.
        const bool pressedOnButton = row == pressedRow_ && onButton;
        if (pressedOnButton != pressedOnButton_) {
            pressedOnButton_ = pressedOnButton;
            updateRow(pressedRow_);
        }
    }
    event->accept();
}

int LogbookCardView::scrollBarRoom() const {
    // Transient scroll bars draw over the content, so no room is kept for them. Otherwise the
    // style's scroll bar extent is reserved.
    const bool transient = style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
    return transient
               ? 0
               : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
}

// Example: a contents width of 500 with 15 reserved for the bar gives 485, unless 2 *
// (logbookCardSideMargin + logbookCardInset) + 200 is larger. That sum is the minimum width in
// very narrow views.
int LogbookCardView::itemWidth() const {
    // The room of the vertical scroll bar is kept free whether it shows or not, so that the
    // cards keep their width, and their measured heights, when it comes and goes.
    return std::max(contentsRect().width() - scrollBarRoom(),
                    2 * (logbookCardSideMargin + logbookCardInset) + 200);
}

void LogbookCardView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Card heights follow the width (the summary wraps): lay the rows out again at once.
    const int width = itemWidth();
    // laidOutWidth_ starts at -1, so the first resize always schedules a layout. Resizes that
    // change only the height leave the rows alone.
    if (width != laidOutWidth_) {
        laidOutWidth_ = width;
        scheduleDelayedItemsLayout();
    }
}

void LogbookCardView::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // A font or style change makes the cached style and every measured height stale, so the
        // whole shared height cache is cleared.
        style_.reset();
        LogbookCardHeights::shared().clear();
        scheduleDelayedItemsLayout();
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // Palette and style changes also drop backgrounds_, so it is built again on the next use.
        backgrounds_.clear();
    }
}
