#include "macos/components/card_grid_view.h"

#include "macos/components/buttons.h"
#include "macos/components/card_grid_delegate.h"
#include "macos/components/cards.h"
#include "macos/components/components.h"
#include "macos/components/image_loader.h"
#include "macos/overlays/photo_viewer.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

// The room around the grid for the shadows of the outer cards, and above every card.
QMargins CardGridView::edgeRoom() {
    return HoverCard::shadowMargins();
}

CardGridView::CardGridView(int keyRole, QWidget* parent) : CardListView(parent), keyRole_(keyRole) {
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Fixed);
    setSpacing(0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

int CardGridView::columnsForWidth(int width) {
    if (width >= 980) {
        return 3;
    }
    return width >= 620 ? 2 : 1;
}

void CardGridView::setCardDelegate(CardGridDelegate* delegate) {
    delegate_ = delegate;
    setItemDelegate(delegate);
}

void CardGridView::reset() {
    heights_.clear();
    forgetRows();
    QListView::reset();
}

bool CardGridView::updateColumns() const {
    // The width the list lays its items out in: the room of the vertical scroll bar is kept
    // free whether it shows or not, so that the cards keep their width, and their heights,
    // when it comes and goes.
    // It follows the view's own width (and style): asking the scroll area costs a scroll
    // bar's size hint, too much for every row of a layout pass, which asks through itemSize.
    if (width() != measuredForWidth_) {
        layoutWidth_ = maximumViewportSize().width() - scrollBarRoom();
        measuredForWidth_ = width();
    }
    const int total = layoutWidth_;
    const int columns = columnsForWidth(width());
    if (columns == columns_ && total == laidOutWidth_) {
        return false;
    }
    columns_ = columns;
    laidOutWidth_ = total;
    const QMargins room = edgeRoom();
    const int available = std::max(1, total - room.left() - room.right());
    const qreal cardWidth =
        std::max<qreal>(1, (available - spacing * (columns - 1)) / qreal(columns));
    cardLefts_.resize(columns);
    cardWidths_.resize(columns);
    itemLefts_.resize(columns + 1);
    // Column edges: the cards share the width exactly, the rounding spread over the row. The
    // items tile the width, each column's item reaching halfway into the gaps beside it.
    for (int column = 0; column < columns; ++column) {
        const qreal left = column * (cardWidth + spacing);
        cardLefts_[column] = room.left() + qRound(left);
        cardWidths_[column] = qRound(left + cardWidth) - qRound(left);
        itemLefts_[column] = column == 0 ? 0 : cardLefts_[column] - spacing / 2;
    }
    // The list starts a new row when an item reaches the end of the width: the last item
    // stops one short of it.
    itemLefts_[columns] = std::max(total - 1, cardLefts_.last() + cardWidths_.last());
    heights_.clear();
    return true;
}

int CardGridView::scrollBarRoom() const {
    const QScrollBar* bar = verticalScrollBar();
    const bool overlaps =
        style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, bar);
    return overlaps ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
}

int CardGridView::cardHeight(int row, int width) const {
    if (!delegate_ || !model()) {
        return 1;
    }
    const int rows = model()->rowCount();
    if (heights_.size() != rows) {
        heights_.fill(0, rows);
    }
    int& height = heights_[row];
    if (height == 0) {
        height = std::max(1, delegate_->cardHeight(model()->index(row, 0), width));
    }
    return height;
}

QSize CardGridView::itemSize(int row) const {
    updateColumns();
    const int column = row % columns_;
    const QMargins room = edgeRoom();
    return {itemLefts_[column + 1] - itemLefts_[column],
            room.top() + cardHeight(row, cardWidths_[column]) + spacing - room.top()};
}

QRect CardGridView::cardRectInItem(int row, const QRect& item) const {
    updateColumns();
    const int column = row % columns_;
    return {item.left() + cardLefts_[column] - itemLefts_[column], item.top() + edgeRoom().top(),
            cardWidths_[column], cardHeight(row, cardWidths_[column])};
}

QRect CardGridView::cardRect(int row) const {
    if (!model() || row < 0 || row >= model()->rowCount()) {
        return {};
    }
    const QRect item = visualRect(model()->index(row, 0));
    return item.isValid() ? cardRectInItem(row, item) : QRect();
}

int CardGridView::contentHeight() const {
    return contentsSize().height();
}

void CardGridView::doItemsLayout() {
    if (!isVisible()) {
        // A list that came while the view was hidden waits to be laid out at the size it is
        // shown at, rather than measuring every card twice.
        layoutPending_ = true;
        return;
    }
    layoutPending_ = false;
    updateColumns();
    QListView::doItemsLayout();
}

void CardGridView::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    if (layoutPending_) {
        scheduleDelayedItemsLayout();
        executeDelayedItemsLayout();
    }
    if (pendingPlace_) {
        const Place place = *pendingPlace_;
        pendingPlace_.reset();
        restorePlace(place);
    }
}

// ---- rows that change

void CardGridView::rowsInserted(const QModelIndex& parent, int start, int end) {
    const int count = end - start + 1;
    if (!parent.isValid() && heights_.size() == model()->rowCount() - count) {
        heights_.insert(start, count, 0);
    } else {
        heights_.clear();
    }
    forgetRows();
    QListView::rowsInserted(parent, start, end);
}

void CardGridView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    if (!parent.isValid() && heights_.size() == model()->rowCount()) {
        heights_.remove(start, end - start + 1);
    } else {
        heights_.clear();
    }
    forgetRows();
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void CardGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
    // The changed cards are measured again when the list lays its rows out anew.
    for (int row = topLeft.row(); row <= bottomRight.row() && row < heights_.size(); ++row) {
        heights_[row] = 0;
    }
    QListView::dataChanged(topLeft, bottomRight, roles);
}

// ---- the reader's place

std::optional<qint64> CardGridView::keyOf(int row) const {
    const QVariant key = model()->index(row, 0).data(keyRole_);
    return key.isValid() ? std::optional<qint64>(key.toLongLong()) : std::nullopt;
}

int CardGridView::rowOfKey(qint64 key) const {
    const int rows = model() ? model()->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        if (keyOf(row) == key) {
            return row;
        }
    }
    return -1;
}

int CardGridView::firstEntryBelow(int y) const {
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0) {
        return -1;
    }
    // The last row of cards that starts at or above `y`.
    const int columns = columns_;
    int low = 0;
    int high = (rows - 1) / columns;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (rectForIndex(model()->index(middle * columns, 0)).top() <= y) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low * columns;
}

CardGridView::Place CardGridView::place() const {
    Place place;
    if (!model() || layoutPending_) {
        return pendingPlace_.value_or(place);
    }
    const int offset = verticalScrollBar()->value();
    if (offset > 0) {
        const int first = firstEntryBelow(offset);
        if (first >= 0) {
            place.anchorKey = keyOf(first);
            place.anchorDelta = rectForIndex(model()->index(first, 0)).top() - offset;
        }
    }
    if (currentIndex().isValid()) {
        place.currentKey = keyOf(currentIndex().row());
    }
    return place;
}

void CardGridView::restorePlace(const Place& place) {
    if (!isVisible()) {
        pendingPlace_ = place;
        return;
    }
    executeDelayedItemsLayout();
    const int current = place.currentKey ? rowOfKey(*place.currentKey) : -1;
    if (current >= 0) {
        selectionModel()->setCurrentIndex(model()->index(current, 0),
                                          QItemSelectionModel::NoUpdate);
    }
    const int anchor = place.anchorKey ? rowOfKey(*place.anchorKey) : -1;
    verticalScrollBar()->setValue(
        anchor >= 0 ? rectForIndex(model()->index(anchor, 0)).top() - place.anchorDelta : 0);
}

void CardGridView::replaceRows(const std::function<void()>& change) {
    const Place before = place();
    change();
    restorePlace(before);
}

// ---- keyboard

int CardGridView::neighbour(int row, CursorAction action) const {
    const int count = model() ? model()->rowCount() : 0;
    if (count == 0) {
        return -1;
    }
    if (row < 0) {
        return 0;
    }
    const int columns = columns_;
    const int line = row / columns;
    const int lastLine = (count - 1) / columns;
    int target = -1;
    switch (action) {
    case MoveLeft:
    case MovePrevious:
        target = row - 1;
        break;
    case MoveRight:
    case MoveNext:
        target = row + 1;
        break;
    case MoveUp:
        target = row - columns;
        break;
    case MoveDown:
        // From above a short last row, down goes to its last card.
        target = line < lastLine ? std::min(row + columns, count - 1) : -1;
        break;
    case MoveHome:
        target = 0;
        break;
    case MoveEnd:
        target = count - 1;
        break;
    case MovePageUp:
    case MovePageDown: {
        // As many rows as a view holds, at least one.
        const int top = rectForIndex(model()->index(line * columns, 0)).top();
        const int next = line < lastLine
                             ? rectForIndex(model()->index((line + 1) * columns, 0)).top()
                             : top + itemSize(row).height();
        const int lines = std::max(1, viewport()->height() / std::max(1, next - top));
        const int step = lines * columns;
        target = action == MovePageUp ? std::max(row % columns, row - step)
                                      : std::min(count - 1, row + step);
        break;
    }
    }
    return target >= 0 && target < count ? target : -1;
}

QModelIndex CardGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    if (!model()) {
        return {};
    }
    const int target = neighbour(currentIndex().row(), cursorAction);
    return target >= 0 ? model()->index(target, 0) : currentIndex();
}

void CardGridView::currentMoved(int before, int after) {
    updateRow(before);
    scrollToCard(after);
    updateRow(after);
}

void CardGridView::scrollToCard(int row) {
    const QRect card = cardRect(row);
    if (card.isNull()) {
        return;
    }
    const QMargins room = edgeRoom();
    QScrollBar* bar = verticalScrollBar();
    if (card.top() - room.top() < 0) {
        bar->setValue(bar->value() + card.top() - room.top());
    } else if (card.bottom() + 1 + room.bottom() > viewport()->height()) {
        bar->setValue(bar->value() + card.bottom() + 1 + room.bottom() - viewport()->height());
    }
}

void CardGridView::focusCard(int row, Qt::FocusReason reason) {
    if (!model() || row < 0 || row >= model()->rowCount()) {
        return;
    }
    executeDelayedItemsLayout();
    const int before = currentIndex().row();
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::NoUpdate);
    scrollToCard(row);
    setFocus(reason);
    keyboardFocus_ = isKeyboardFocusReason(reason);
    updateRow(before);
    updateRow(row);
}

// ---- pointer

int CardGridView::cardAt(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) {
        return -1;
    }
    return cardRect(index.row()).contains(position) ? index.row() : -1;
}

std::optional<QString> CardGridView::photoAt(int row, const QPoint& position) const {
    if (row < 0 || !delegate_) {
        return std::nullopt;
    }
    return delegate_->photoAt(model()->index(row, 0), cardRect(row), position);
}

void CardGridView::updateRow(int row) {
    const QRect card = cardRect(row);
    if (!card.isNull()) {
        // With the room of the lifted shadow, which reaches into the neighbours' margins.
        viewport()->update(card.marginsAdded(CardBackgrounds::shadowRoom()));
    }
}

void CardGridView::forgetRows() {
    hover_->reset();
    pressedRow_ = -1;
    pressedPhoto_.reset();
    viewport()->unsetCursor();
}

void CardGridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    event->accept();
    keyboardFocus_ = false;
    setFocus(Qt::MouseFocusReason);
    const QPoint position = event->position().toPoint();
    const int row = cardAt(position);
    pressedRow_ = row;
    pressedPhoto_ = photoAt(row, position);
    if (row >= 0) {
        const int before = currentIndex().row();
        selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::NoUpdate);
        updateRow(before);
        updateRow(row);
    }
}

void CardGridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const int pressed = pressedRow_;
    const std::optional<QString> photo = pressedPhoto_;
    pressedRow_ = -1;
    pressedPhoto_.reset();
    const QPoint position = event->position().toPoint();
    if (pressed < 0 || cardAt(position) != pressed) {
        return;
    }
    if (photo) {
        // A press on the avatar's photo opens the photo viewer when it ends there too.
        if (photoAt(pressed, position) == photo) {
            showNetworkPhoto(this, *photo);
        }
        return;
    }
    activate(pressed);
}

void CardGridView::mouseMoveEvent(QMouseEvent* event) {
    setHoveredRow(cardAt(event->position().toPoint()));
    event->accept();
}

// ---- size, style and photos

void CardGridView::resizeEvent(QResizeEvent* event) {
    const Place before = place();
    QListView::resizeEvent(event);
    if (!layoutPending_ && updateColumns()) {
        // Card heights follow the width: lay the rows out again at once, the card at the top
        // staying at the top.
        scheduleDelayedItemsLayout();
        restorePlace(before);
    }
}

void CardGridView::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        if (delegate_) {
            delegate_->styleChanged();
        }
        laidOutWidth_ = -1;
        measuredForWidth_ = -1;
        heights_.clear();
        scheduleDelayedItemsLayout();
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        backgrounds_.clear();
    }
}

QImage CardGridView::avatarPhoto(const std::optional<QString>& url, bool* loading) const {
    *loading = false;
    const QString address = url ? url->trimmed() : QString();
    if (address.isEmpty()) {
        return {};
    }
    if (const auto cached = ImageLoader::instance().cached(QUrl(address))) {
        return *cached;
    }
    if (failedPhotos_.contains(address)) {
        return {};
    }
    *loading = true;
    if (!requestedPhotos_.contains(address)) {
        requestedPhotos_.insert(address);
        auto* self = const_cast<CardGridView*>(this);
        ImageLoader::instance().load(QUrl(address), self,
                                     [self, address](const QImage& image, const QString&) {
                                         self->requestedPhotos_.remove(address);
                                         if (image.isNull()) {
                                             self->failedPhotos_.insert(address);
                                         }
                                         self->viewport()->update();
                                     });
    }
    return {};
}

// ---- CardGridPage

CardGridPage::CardGridPage(const QString& name, int keyRole, Icon emptyIcon,
                           const QString& emptyTitle, const QString& emptyMessage, QWidget* parent,
                           QWidget* header)
    : QWidget(parent), header_(header) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header is taken in before the grid is made, so that the keyboard reaches it first,
    // as it stands on the page.
    auto* headerBox = header ? new QWidget(this) : nullptr;
    auto* headerLayout = header ? new QVBoxLayout(headerBox) : nullptr;
    if (header) {
        headerLayout->setSpacing(0);
        headerLayout->addWidget(header);
        layout->addWidget(headerBox);
    }
    view_ = new CardGridView(keyRole, this);
    view_->setAccessibleName(name);
    layout->addWidget(view_, 1);
    if (header) {
        // The header's edges in line with the outer cards' (the grid keeps room for their
        // shadows at its sides and for its scroll bar), 16 above the first row of cards.
        const QMargins room = CardGridView::edgeRoom();
        headerLayout->setContentsMargins(room.left(), 0, room.right() + view_->scrollBarRoom(),
                                         std::max(0, 16 - room.top()));
    }
    empty_ = new EmptyState(emptyIcon, emptyTitle, emptyMessage, false, this);
    layout->addWidget(empty_, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

bool CardGridPage::isShowingEmptyState() const {
    return !empty_->isHidden();
}

void CardGridPage::showEmptyState(bool empty) {
    empty_->setVisible(empty);
    view_->setVisible(!empty);
}
