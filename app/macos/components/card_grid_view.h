#pragma once

#include "macos/components/card_list_view.h"
#include "macos/components/painted_card.h"

#include <QHash>
#include <QList>
#include <QListView>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class CardGridDelegate;
class EmptyState;
enum class Icon;

// A scrolling grid of painted cards for lists of thousands of entries, one card per row of
// its model: 3 columns when the view is at least 980 wide, 2 from 620, otherwise 1; cards
// share the width equally, 14 apart in both directions, in list order from left to right,
// each as tall as its content (its delegate measures it). The card under the pointer lifts
// like a HoverCard; a click on a card, or Return or Space on the current one, runs the
// activation; the arrow keys, Home, End, Page Up and Page Down move between cards, and the
// card reached with the keyboard shows the focus ring. Assistive technology reads each card
// through its row's accessible text.
class CardGridView : public CardListView {
    Q_OBJECT

public:
    static constexpr int spacing = 14;

    // `keyRole` gives what stays the same for an entry across lists (its id).
    explicit CardGridView(int keyRole, QWidget* parent = nullptr);

    // 3 from 980, 2 from 620, otherwise 1.
    static int columnsForWidth(int width);

    // Takes ownership; the delegate measures and paints the cards.
    void setCardDelegate(CardGridDelegate* delegate);

    // Runs `change` (which resets the model) keeping the reader's place: the card at the top
    // of the view and the current card stay where they were when the new list still holds
    // them.
    void replaceRows(const std::function<void()>& change);

    int columns() const { return columns_; }
    // The width kept free for the vertical scroll bar at the right edge, whether it shows or
    // not (none where the scroll bar lies over the content).
    int scrollBarRoom() const;
    // The room around the cards for their shadows: the outer cards' edges stand this far in.
    static QMargins edgeRoom();
    // The card box of `row` in the viewport's coordinates (scrolled); empty when out of range.
    QRect cardRect(int row) const;
    // The card box of `row` inside its item's rectangle `item`.
    QRect cardRectInItem(int row, const QRect& item) const;
    // The size of the item of `row`: its card and the room around it.
    QSize itemSize(int row) const;
    // The height of all rows with the room around them.
    int contentHeight() const;
    // Makes `row` current, scrolls it into view and gives the view the keyboard focus.
    void focusCard(int row, Qt::FocusReason reason = Qt::TabFocusReason);
    void scrollToCard(int row);

    // The photo of a painted avatar: the image once loaded, null while it loads or when it
    // failed (`loading` tells which). The first ask starts the load through the application's
    // ImageLoader; the cards repaint when it settles.
    QImage avatarPhoto(const std::optional<QString>& url, bool* loading) const;

    void reset() override;
    void doItemsLayout() override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Rows that came, left or changed keep the measured heights of the others.
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = {}) override;
    void updateRow(int row) override;
    // Scrolls the card the keyboard reached into view.
    void currentMoved(int before, int after) override;

private:
    struct Place {
        std::optional<qint64> anchorKey;
        int anchorDelta = 0;
        std::optional<qint64> currentKey;
    };
    Place place() const;
    void restorePlace(const Place& place);
    // Works the columns out again for the current width; true when they changed.
    bool updateColumns() const;
    // The first row of cards that reaches below `y` (content coordinates), as its first entry.
    int firstEntryBelow(int y) const;
    std::optional<qint64> keyOf(int row) const;
    int rowOfKey(qint64 key) const;
    // The row whose card is under `position` (viewport coordinates), or -1.
    int cardAt(const QPoint& position) const;
    // The photo a click at `position` on the card of `row` opens, if any.
    std::optional<QString> photoAt(int row, const QPoint& position) const;
    int neighbour(int row, CursorAction action) const;
    void forgetRows();
    int cardHeight(int row, int width) const;

    int keyRole_;
    CardGridDelegate* delegate_ = nullptr;
    // Per column: the card's left edge and width in the view, and the left edge of the item;
    // worked out when the width changes.
    mutable int columns_ = 1;
    mutable int laidOutWidth_ = -1;
    // The width the items are laid out in, and the view's width it was measured at.
    mutable int layoutWidth_ = 0;
    mutable int measuredForWidth_ = -1;
    mutable QList<int> cardLefts_;
    mutable QList<int> cardWidths_;
    mutable QList<int> itemLefts_;
    // The card heights as measured at the current width, 0 while unmeasured.
    mutable QList<int> heights_;
    std::optional<QString> pressedPhoto_;
    bool layoutPending_ = false;
    // The reader's place across a list that came while the view was hidden.
    std::optional<Place> pendingPlace_;
    mutable QSet<QString> requestedPhotos_;
    mutable QSet<QString> failedPhotos_;
};

// A page of cards for one list: an optional header (the page's filter chips), and under it
// the grid, or the page's empty state in its place while the list is empty. The page scrolls
// by itself: its host gives it the height left under the page heading and does not put it in
// a scroll area; the header stays above the scrolling cards.
class CardGridPage : public QWidget {
    Q_OBJECT

public:
    CardGridView* view() const { return view_; }
    EmptyState* emptyState() const { return empty_; }
    bool isShowingEmptyState() const;
    QWidget* header() const { return header_; }

protected:
    // `name` is the grid's accessible name; the empty state shows `emptyIcon`, `emptyTitle`
    // and `emptyMessage`. A `header` (made without a parent; the page takes it over) stands
    // above the cards, its edges in line with theirs and 16 above the first row, and comes
    // before them on the keyboard's way.
    CardGridPage(const QString& name, int keyRole, Icon emptyIcon, const QString& emptyTitle,
                 const QString& emptyMessage, QWidget* parent, QWidget* header = nullptr);
    // Shows the empty state in place of the grid while there are no rows.
    void showEmptyState(bool empty);

private:
    QWidget* header_ = nullptr;
    CardGridView* view_;
    EmptyState* empty_;
};
