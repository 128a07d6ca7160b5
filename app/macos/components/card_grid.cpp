/*
 * Lays out a grid of cards and keeps widgets only for what is in sight. relayout measures every
 * entry through the Cards callbacks and stores each card box in content coordinates, along with
 * row tops and heights. updateCards then creates, refills, drops and moves card widgets for the
 * rows that overlap the scrolled view. setCount takes a new list. While the grid is hidden it only
 * marks the layout pending, so showEvent or resizeEvent lays the list out once, at its real size.
 * Each update records the key and offset of the top entry in sight and the focused entry's key, so
 * a new list returns to the same entries. An event filter on each card follows focus and turns
 * navigation keys into focusCard calls through neighbour.
 */
#include "macos/components/card_grid.h"

#include "macos/components/cards.h"
#include "macos/components/components.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// The room around the grid for the shadows of the outer cards.
QMargins edgeRoom() {
    // Cards are placed with their boxes grown by these margins, so the grid reserves the same room
    // on its outer edges.
    return HoverCard::shadowMargins();
}

// Each card widget carries its entry index in this dynamic property. The event filter reads it
// back, and so does cardFor when it picks a spare.
constexpr char indexProperty[] = "cardGridIndex";
} // namespace

CardGrid::CardGrid(Cards cards, QWidget* parent)
    : QAbstractScrollArea(parent), cards_(std::move(cards)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The cards take the keyboard focus, not the grid.
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Wheel and arrow steps move 24 pixels. The page step follows the viewport height and is set
    // in relayout.
    verticalScrollBar()->setSingleStep(24);
}

// Decided on the grid's whole width, not the width left for cards. 979 gives 2 columns, 980 gives
// 3, and 619 gives 1.
int CardGrid::columnsForWidth(int width) {
    if (width >= 980) {
        return 3;
    }
    return width >= 620 ? 2 : 1;
}

int CardGrid::availableWidth() const {
    // The room of the scroll bar is kept free whether it shows or not, so that the cards keep
    // their width, and their heights, when it comes and goes.
    const bool transient = style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
    const int bar =
        transient ? 0
                  : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const QMargins room = edgeRoom();
    // Clamped to 1 so that a tiny or unsized grid still yields positive card widths.
    return std::max(1, contentsRect().width() - bar - room.left() - room.right());
}

int CardGrid::cardWidthFor(int columns) const {
    return std::max(1, (availableWidth() - spacing * (columns - 1)) / columns);
}

void CardGrid::relayout() {
    // Columns come from width(), but card widths come from availableWidth(). laidOutWidth_ keeps
    // the latter so resizeEvent can tell whether cards must be measured again.
    columns_ = columnsForWidth(width());
    const int available = availableWidth();
    laidOutWidth_ = available;
    const qreal cardWidth =
        std::max<qreal>(1, (available - spacing * (columns_ - 1)) / qreal(columns_));
    const QMargins room = edgeRoom();

    boxes_.resize(count_);
    // Rounds up: 7 entries in 3 columns make 3 rows, the last holding one card.
    const int rows = (count_ + columns_ - 1) / columns_;
    rowTops_.resize(rows);
    rowHeights_.resize(rows);
    // Column edges: the cards share the width exactly, the rounding spread over the row.
    QList<int> lefts(columns_);
    QList<int> widths(columns_);
    for (int column = 0; column < columns_; ++column) {
        const qreal left = column * (cardWidth + spacing);
        lefts[column] = room.left() + qRound(left);
        widths[column] = qRound(left + cardWidth) - qRound(left);
    }
    int top = room.top();
    for (int row = 0; row < rows; ++row) {
        int rowHeight = 0;
        const int first = row * columns_;
        const int end = std::min(count_, first + columns_);
        for (int index = first; index < end; ++index) {
            const int column = index - first;
            // Measured at the column's rounded width and clamped to 1, so an entry that reports 0
            // still gets a box.
            const int height = std::max(1, cards_.height(index, widths[column]));
            boxes_[index] = QRect(lefts[column], top, widths[column], height);
            // A row is as tall as its tallest card. Shorter cards keep their own height and sit at
            // the row's top.
            rowHeight = std::max(rowHeight, height);
        }
        rowTops_[row] = top;
        rowHeights_[row] = rowHeight;
        // Spacing goes only between rows, so the last row is followed by nothing but the bottom
        // edge room.
        top += rowHeight + (row + 1 < rows ? spacing : 0);
    }
    // An empty list has no content height, not even the edge room.
    contentHeight_ = count_ > 0 ? top + room.bottom() : 0;

    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // The range ends where the last content pixel meets the viewport's bottom. Content shorter
    // than the view gives 0..0, so there is no scrolling.
    bar->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
}

std::pair<int, int> CardGrid::rangeBetween(int top, int bottom) const {
    if (rowTops_.isEmpty()) {
        return {0, -1};
    }
    // The first row that ends below `top`, and the end of the rows that start above `bottom`.
    int low = 0;
    int high = static_cast<int>(rowTops_.size());
    // Binary search over rows, whose tops increase. With tops 10, 150 and 290, heights 126 and top
    // 140, row 0 ends at 136 and is skipped, so first is 1.
    while (low < high) {
        const int middle = (low + high) / 2;
        if (rowTops_[middle] + rowHeights_[middle] <= top) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    const int first = low;
    const int end = static_cast<int>(std::lower_bound(rowTops_.cbegin(), rowTops_.cend(), bottom) -
                                     rowTops_.cbegin());
    if (first >= end) {
        return {0, -1};
    }
    // Rows become entries. Rows 1 to 2 in 3 columns give entries 3 to 8, cut to count_ − 1 when
    // the last row is short.
    return {first * columns_, std::min(count_, end * columns_) - 1};
}

// The card stays a child of the viewport. Without refill it is deleted later, and its filter is
// removed first so the grid stops reading its events.
void CardGrid::dropCard(HoverCard* card) {
    card->hide();
    if (cards_.refill) {
        spare_.append(card);
    } else {
        card->removeEventFilter(this);
        card->deleteLater();
    }
}

HoverCard* CardGrid::cardFor(int index) {
    if (!spare_.isEmpty()) {
        // The card that showed this place before, if it is among the spare ones: a list that
        // changed little then changes little on screen.
        qsizetype at = spare_.size() - 1;
        for (qsizetype i = 0; i < spare_.size(); ++i) {
            if (spare_.at(i)->property(indexProperty).toInt() == index) {
                at = i;
                break;
            }
        }
        HoverCard* card = spare_.takeAt(at);
        // A spare already has the viewport as parent and the grid's filter, so only its content is
        // replaced.
        cards_.refill(card, index);
        return card;
    }
    HoverCard* card = cards_.create(index);
    // New cards are children of the viewport, so they are clipped to it. They also get the filter
    // that follows focus and keys.
    card->setParent(viewport());
    card->installEventFilter(this);
    return card;
}

void CardGrid::updateCards() {
    // count_ may already belong to a new list whose boxes_ have not been built yet, so nothing can
    // be placed.
    if (layoutPending_) {
        return;
    }
    const int offset = verticalScrollBar()->value();
    const auto [first, last] = rangeBetween(offset, offset + viewport()->height());

    for (auto it = widgets_.begin(); it != widgets_.end();) {
        const int index = it.key();
        HoverCard* card = it.value();
        const bool inSight = index >= first && index <= last;
        // The focused card stays, out of sight, until the focus moves on.
        if (!inSight && !card->hasFocus()) {
            dropCard(card);
            it = widgets_.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        if (!widgets_.contains(index)) {
            HoverCard* card = cardFor(index);
            card->setProperty(indexProperty, index);
            widgets_.insert(index, card);
            // The box is shifted by the scroll offset and grown by the shadow room, so the card's
            // box lands at its place in the content.
            card->setGeometry(boxes_[index].translated(0, -offset).marginsAdded(edgeRoom()));
            card->show();
        }
    }
    // Every kept card is moved, including a focused one out of sight, because the offset may have
    // changed.
    for (auto it = widgets_.cbegin(); it != widgets_.cend(); ++it) {
        it.value()->setGeometry(boxes_[it.key()].translated(0, -offset).marginsAdded(edgeRoom()));
    }
    // Kept cards beyond what one more view needs are let go.
    while (spare_.size() > std::max<qsizetype>(widgets_.size(), 1)) {
        HoverCard* card = spare_.takeLast();
        card->removeEventFilter(this);
        card->deleteLater();
    }

    // The anchor is taken anew on every update: the first entry in sight, and how far its box
    // starts below the view's top (negative when partly scrolled past). At offset 0 none is kept,
    // so a new list starts at the top.
    anchorKey_.reset();
    anchorDelta_ = 0;
    if (offset > 0 && first <= last && cards_.key) {
        anchorKey_ = cards_.key(first);
        anchorDelta_ = boxes_[first].top() - offset;
    }
}

void CardGrid::dropAllCards() {
    for (HoverCard* card : std::as_const(widgets_)) {
        dropCard(card);
    }
    widgets_.clear();
}

int CardGrid::indexOfKey(qint64 key) const {
    // Without a key callback, no entry can be found again across lists. Otherwise it is a linear
    // search that calls key once per entry.
    if (!cards_.key) {
        return -1;
    }
    for (int index = 0; index < count_; ++index) {
        if (cards_.key(index) == key) {
            return index;
        }
    }
    return -1;
}

void CardGrid::setCount(int count) {
    HoverCard* focused = widgets_.value(current_);
    // Focus carries over to the new list if the current card had it. It also carries over if an
    // earlier setCount, still waiting for layout, recorded that it did.
    restoreFocus_ = restoreFocus_ || (focused && focused->hasFocus());
    // Cards are dropped before count_ changes, because their indices refer to the old list.
    dropAllCards();
    count_ = std::max(0, count);
    current_ = -1;
    if (!isVisible()) {
        layoutPending_ = true;
        return;
    }
    layoutNewList();
}

void CardGrid::layoutNewList() {
    layoutPending_ = false;
    // Copied first: relayout can clamp the scroll bar, and that scroll runs updateCards, which
    // resets the anchor.
    const std::optional<qint64> anchorKey = anchorKey_;
    const int anchorDelta = anchorDelta_;
    relayout();

    const int anchor = anchorKey ? indexOfKey(*anchorKey) : -1;
    QScrollBar* bar = verticalScrollBar();
    const int before = bar->value();
    // Keeps the anchor entry at the same distance from the view's top. If its box started 40 above
    // the top and now starts at 900, the view scrolls to 940.
    bar->setValue(anchor >= 0 ? boxes_[anchor].top() - anchorDelta : 0);
    current_ = currentKey_ ? indexOfKey(*currentKey_) : -1;
    if (current_ < 0) {
        currentKey_.reset();
    }
    // A changed value has already run updateCards through scrollContentsBy. An unchanged one has
    // not, so without this call the new list would get no cards.
    if (bar->value() == before) {
        updateCards();
    }
    // Focus comes back only when the focused entry is still in the new list.
    if (restoreFocus_ && current_ >= 0) {
        focusCard(current_, Qt::OtherFocusReason);
    }
    restoreFocus_ = false;
}

QRect CardGrid::cardRect(int index) const {
    if (layoutPending_ || index < 0 || index >= count_) {
        return {};
    }
    return boxes_[index].translated(0, -verticalScrollBar()->value());
}

QList<int> CardGrid::shownIndices() const {
    QList<int> indices = widgets_.keys();
    std::sort(indices.begin(), indices.end());
    return indices;
}

void CardGrid::scrollToCard(int index) {
    if (layoutPending_ || index < 0 || index >= count_) {
        return;
    }
    const QMargins room = edgeRoom();
    const QRect box = boxes_[index];
    QScrollBar* bar = verticalScrollBar();
    const int offset = bar->value();
    // Scrolls only as far as needed, so the card's shadow room touches the top or the bottom; a
    // card already in view leaves the offset alone. The + 1 is needed because QRect::bottom is the
    // last row inside the box.
    if (box.top() - room.top() < offset) {
        bar->setValue(box.top() - room.top());
    } else if (box.bottom() + 1 + room.bottom() > offset + viewport()->height()) {
        bar->setValue(box.bottom() + 1 + room.bottom() - viewport()->height());
    }
}

void CardGrid::focusCard(int index, Qt::FocusReason reason) {
    if (layoutPending_ || index < 0 || index >= count_) {
        return;
    }
    current_ = index;
    currentKey_ = cards_.key ? std::optional<qint64>(cards_.key(index)) : std::nullopt;
    // Scrolling first lets updateCards create the target's widget, so the widget exists before
    // setFocus.
    scrollToCard(index);
    updateCards();
    if (HoverCard* card = widgets_.value(index)) {
        card->setFocus(reason);
        // The card that had the focus may be out of sight now.
        updateCards();
    }
}

int CardGrid::neighbour(int index, int key) const {
    if (count_ == 0) {
        return -1;
    }
    // Left and Right follow list order, so they cross rows: Right from the end of one row goes to
    // the start of the next.
    const int row = index / columns_;
    const int lastRow = (count_ - 1) / columns_;
    int target = -1;
    switch (key) {
    case Qt::Key_Left:
        target = index - 1;
        break;
    case Qt::Key_Right:
        target = index + 1;
        break;
    case Qt::Key_Up:
        target = index - columns_;
        break;
    case Qt::Key_Down:
        // From above a short last row, down goes to its last card.
        target = row < lastRow ? std::min(index + columns_, count_ - 1) : -1;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count_ - 1;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // As many rows as a view holds, at least one.
        const int rowHeight = rowHeights_.isEmpty() ? 1 : std::max(1, rowHeights_[row] + spacing);
        // The current row's height plus spacing is the pitch. A 600-high view with 186-high rows
        // gives 3 rows, so 9 entries in 3 columns.
        const int rows = std::max(1, viewport()->height() / rowHeight);
        const int step = rows * columns_;
        // Page Up stops at the first row in the same column (index % columns_), not at entry 0.
        target = key == Qt::Key_PageUp ? std::max(index % columns_, index - step)
                                       : std::min(count_ - 1, index + step);
        break;
    }
    default:
        return -1;
    }
    // A move off either end, or onto the same entry, gives -1.
    return target >= 0 && target < count_ && target != index ? target : -1;
}

bool CardGrid::eventFilter(QObject* watched, QEvent* event) {
    auto* card = qobject_cast<HoverCard*>(watched);
    const int index = card ? card->property(indexProperty).toInt() : -1;
    // Cards of an older list, waiting to be deleted, are left alone.
    if (card && widgets_.value(index) == card) {
        if (event->type() == QEvent::FocusIn) {
            // Focus that arrives by mouse or Tab also becomes current and is scrolled fully into
            // view.
            current_ = index;
            currentKey_ = cards_.key ? std::optional<qint64>(cards_.key(index)) : std::nullopt;
            scrollToCard(index);
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Any modifier except the keypad one lets the key through, so combinations such as
            // Shift+arrow are not taken.
            if ((key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)).toInt() != 0) {
                return false;
            }
            switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown: {
                const int target = neighbour(index, key->key());
                if (target >= 0) {
                    focusCard(target, Qt::TabFocusReason);
                }
                // Navigation keys are consumed even at an edge, so they never reach the card or
                // the scroll area.
                return true;
            }
            default:
                break;
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void CardGrid::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    if (layoutPending_) {
        // A list that arrived while the grid was hidden is laid out now, at the size it is shown
        // at.
        layoutNewList();
    }
}

void CardGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (layoutPending_) {
        // A resize while hidden keeps the layout waiting for the show.
        if (isVisible()) {
            layoutNewList();
        }
        return;
    }
    const bool widthChanged =
        availableWidth() != laidOutWidth_ || columnsForWidth(width()) != columns_;
    if (widthChanged) {
        // The card at the top stays at the top.
        const int offset = verticalScrollBar()->value();
        // The entry at the top is the first in the row under the offset. delta is negative when
        // that row starts above the view.
        const int top = rangeBetween(offset, offset + 1).first;
        const int delta =
            top < count_ && top >= 0 && !boxes_.isEmpty() ? boxes_[top].top() - offset : 0;
        relayout();
        // At offset 0 the view stays at the top instead of following an entry.
        if (offset > 0 && top >= 0 && top < count_) {
            verticalScrollBar()->setValue(boxes_[top].top() - delta);
        }
    } else {
        // A change of height alone keeps every box; only the page step and the scroll range follow
        // the viewport.
        QScrollBar* bar = verticalScrollBar();
        bar->setPageStep(viewport()->height());
        bar->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
    }
    updateCards();
}

void CardGrid::scrollContentsBy(int, int) {
    // The cards are positioned by hand as children of the viewport, so every scroll places them
    // again.
    updateCards();
}

void CardGrid::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // A font or style change can alter measured heights and the scroll bar's reserved width, so
    // everything is measured again. A pending list waits for its own layout.
    if (!layoutPending_ &&
        (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        relayout();
        updateCards();
    }
}

// ---- CardGridPage

CardGridPage::CardGridPage(const QString& name, CardGrid::Cards cards, Icon emptyIcon,
                           const QString& emptyTitle, const QString& emptyMessage, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    grid_ = new CardGrid(std::move(cards), this);
    grid_->setAccessibleName(name);
    // The grid and the empty state each take stretch 1, and showCount keeps only one of them
    // visible, so that one gets all the height.
    layout->addWidget(grid_, 1);
    empty_ = new EmptyState(emptyIcon, emptyTitle, emptyMessage, false, this);
    layout->addWidget(empty_, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

bool CardGridPage::isShowingEmptyState() const {
    // isHidden rather than isVisible, so the answer holds while the page itself is not on screen.
    return !empty_->isHidden();
}

void CardGridPage::showCount(qsizetype count) {
    // The count goes to the grid even when it is zero, so the grid drops its cards and clears its
    // current entry.
    grid_->setCount(static_cast<int>(count));
    const bool empty = count == 0;
    empty_->setVisible(empty);
    grid_->setVisible(!empty);
}
