#include "macos/pages/logbook_card_view.h"

#include "macos/components/buttons.h"
#include "macos/pages/logbook_card_delegate.h"
#include "macos/pages/logbook_list_model.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

LogbookCardView::LogbookCardView(QWidget* parent)
    : QListView(parent), backgrounds_(this),
      hover_(new CardHoverLift(this, [this](int row) { updateRow(row); })) {
    setItemDelegate(new LogbookCardDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setLayoutMode(QListView::SinglePass);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
}

LogbookListModel* LogbookCardView::logbookModel() const {
    return static_cast<LogbookListModel*>(model());
}

const LogbookCardStyle& LogbookCardView::cardStyle() const {
    if (!style_) {
        style_ = std::make_unique<LogbookCardStyle>(this);
    }
    return *style_;
}

int LogbookCardView::itemHeight(const WindowsLogbook& logbook, int width, bool hasDraft) const {
    return LogbookCardHeights::shared().heightOf(logbook, width, model()->rowCount(), cardStyle(),
                                                 hasDraft);
}

LogbookCardGeometry LogbookCardView::geometryAt(int row) const {
    if (!model() || row < 0 || row >= model()->rowCount()) {
        return {};
    }
    const QRect item = visualRect(model()->index(row, 0));
    return layoutLogbookCard(logbookModel()->logbookAt(row),
                             QRect(item.topLeft(), QSize(itemWidth(), 0)), cardStyle(),
                             logbookModel()->hasDraft(row));
}

int LogbookCardView::cardAt(const QPoint& position, bool* onButton) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) {
        return -1;
    }
    const LogbookCardGeometry g = geometryAt(index.row());
    if (!g.card.contains(position)) {
        return -1;
    }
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

void LogbookCardView::forgetRows() {
    hover_->reset();
    hoverOnButton_ = false;
    pressedRow_ = -1;
    pressedOnButton_ = false;
    viewport()->unsetCursor();
}

void LogbookCardView::setHover(int row, bool onButton) {
    if (hover_->setHoveredRow(row)) {
        if (row >= 0) {
            viewport()->setCursor(Qt::PointingHandCursor);
        } else {
            viewport()->unsetCursor();
        }
    }
    if (onButton != hoverOnButton_) {
        hoverOnButton_ = onButton;
        updateRow(row);
    }
}

void LogbookCardView::activate(int row) {
    if (row < 0 || !model() || row >= model()->rowCount() || !onActivate_) {
        return;
    }
    // The action may replace the rows or the whole page; nothing of this view is used after.
    const Activate onActivate = onActivate_;
    onActivate(row);
}

void LogbookCardView::mousePressEvent(QMouseEvent* event) {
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
    const int pressed = pressedRow_;
    pressedRow_ = -1;
    pressedOnButton_ = false;
    if (pressed < 0) {
        return;
    }
    updateRow(pressed);
    if (cardAt(event->position().toPoint()) == pressed) {
        activate(pressed);
    }
}

void LogbookCardView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A second click is a press like the first one; it does not start editing.
    mousePressEvent(event);
}

void LogbookCardView::mouseMoveEvent(QMouseEvent* event) {
    bool onButton = false;
    const int row = cardAt(event->position().toPoint(), &onButton);
    setHover(row, row >= 0 && onButton);
    if (pressedRow_ >= 0) {
        const bool pressedOnButton = row == pressedRow_ && onButton;
        if (pressedOnButton != pressedOnButton_) {
            pressedOnButton_ = pressedOnButton;
            updateRow(pressedRow_);
        }
    }
    event->accept();
}

void LogbookCardView::keyPressEvent(QKeyEvent* event) {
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
    const int before = currentIndex().row();
    QListView::keyPressEvent(event);
    if (currentIndex().row() != before) {
        keyboardFocus_ = true;
        updateRow(before);
        updateRow(currentIndex().row());
    }
}

void LogbookCardView::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = isKeyboardFocusReason(event->reason());
    QListView::focusInEvent(event);
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0 && keyboardFocus_) {
        setCurrentIndex(model()->index(0, 0));
    }
    updateRow(currentIndex().row());
}

void LogbookCardView::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QListView::focusOutEvent(event);
    updateRow(currentIndex().row());
}

int LogbookCardView::scrollBarRoom() const {
    const bool transient = style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
    return transient
               ? 0
               : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
}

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
    if (width != laidOutWidth_) {
        laidOutWidth_ = width;
        scheduleDelayedItemsLayout();
    }
}

bool LogbookCardView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        setHover(-1, false);
    }
    return QListView::viewportEvent(event);
}

void LogbookCardView::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        style_.reset();
        LogbookCardHeights::shared().clear();
        scheduleDelayedItemsLayout();
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        backgrounds_.clear();
    }
}
