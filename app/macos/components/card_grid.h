#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class EmptyState;
class HoverCard;
enum class Icon;

// A scrolling grid of HoverCards for lists of thousands of entries: 3 columns when the grid
// is at least 980 wide, 2 from 620, otherwise 1; cards share the width equally, 14 apart in
// both directions, in list order from left to right, each as tall as its content. Every
// card's place comes from its measured height, but card widgets exist only for the rows in
// sight (and the card that has the keyboard focus), so 10,000 entries cost a few dozen
// widgets. With `refill`, a card that leaves the view, and every card when the list changes,
// is kept and shown again for another entry instead of being made anew. The arrow keys, Home,
// End, Page Up and Page Down move the focus between cards; Return and Space open the focused
// card.
class CardGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int spacing = 14;

    struct Cards {
        // The height of the card box of entry `index` at `width` (without the shadow room).
        std::function<int(int index, int width)> height;
        // A new card widget for entry `index`; the grid owns and places it.
        std::function<HoverCard*(int index)> create;
        // What stays the same for an entry across lists (its id), to keep the reader's place.
        std::function<qint64(int index)> key;
        // Shows entry `index` in a card that `create` made for another entry (optional).
        std::function<void(HoverCard* card, int index)> refill;
    };

    explicit CardGrid(Cards cards, QWidget* parent = nullptr);

    // 3 from 980, 2 from 620, otherwise 1.
    static int columnsForWidth(int width);

    // Shows `count` entries (after the list changed). The entry at the top of the view and
    // the focused entry stay where they were when the new list still holds them.
    void setCount(int count);
    int count() const { return count_; }
    int columns() const { return columns_; }

    // The card box of entry `index` in the view's coordinates (scrolled); empty when out of
    // range.
    QRect cardRect(int index) const;
    // The card widget of an entry, or nullptr when it is not in sight.
    HoverCard* cardWidget(int index) const { return widgets_.value(index); }
    // The entries that have a card widget now, in order.
    QList<int> shownIndices() const;
    // The entry whose card has (or last had) the keyboard focus; -1 for none.
    int currentIndex() const { return current_; }
    // Scrolls the entry into view and gives its card the keyboard focus.
    void focusCard(int index, Qt::FocusReason reason = Qt::TabFocusReason);
    void scrollToCard(int index);
    // The height of all rows with the room around them.
    int contentHeight() const { return contentHeight_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Measures every entry again and places the rows.
    void relayout();
    // Lays a new list out and brings back the reader's place and the focused card.
    void layoutNewList();
    // Creates the cards that came into sight, drops those that left, and moves the rest.
    void updateCards();
    void dropAllCards();
    // Takes a card out of the view: kept for another entry when cards can be refilled.
    void dropCard(HoverCard* card);
    // A card for entry `index`: a kept one refilled, or a new one.
    HoverCard* cardFor(int index);
    int cardWidthFor(int columns) const;
    int availableWidth() const;
    int indexOfKey(qint64 key) const;
    // The entries of the rows that overlap [top, bottom) in content coordinates.
    std::pair<int, int> rangeBetween(int top, int bottom) const;
    // Where focus goes from `index` for a navigation key; -1 when it stays.
    int neighbour(int index, int key) const;

    Cards cards_;
    int count_ = 0;
    int columns_ = 1;
    int laidOutWidth_ = -1;
    int contentHeight_ = 0;
    // Content coordinates of every card box, and the top of every row.
    QList<QRect> boxes_;
    QList<int> rowTops_;
    QList<int> rowHeights_;
    QHash<int, HoverCard*> widgets_;
    // Hidden cards waiting to be refilled for another entry.
    QList<HoverCard*> spare_;
    int current_ = -1;
    // A list that came while the grid was hidden waits to be laid out at the size it is
    // shown at, rather than measuring every entry twice.
    bool layoutPending_ = false;
    bool restoreFocus_ = false;
    // The entry at the top of the view and how far above the view's top its box starts, and
    // the focused entry, by key: what a new list keeps in place.
    std::optional<qint64> anchorKey_;
    int anchorDelta_ = 0;
    std::optional<qint64> currentKey_;
};

// A page of cards for one list: the grid, or the page's empty state in its place while the
// list is empty. The page scrolls by itself: its host gives it the height left under the page
// heading and does not put it in a scroll area.
class CardGridPage : public QWidget {
    Q_OBJECT

public:
    CardGrid* grid() const { return grid_; }
    EmptyState* emptyState() const { return empty_; }
    bool isShowingEmptyState() const;

protected:
    // `name` is the grid's accessible name; the empty state shows `emptyIcon`, `emptyTitle`
    // and `emptyMessage`.
    CardGridPage(const QString& name, CardGrid::Cards cards, Icon emptyIcon,
                 const QString& emptyTitle, const QString& emptyMessage, QWidget* parent);
    // Shows `count` entries of the page's list (after it changed), or the empty state.
    void showCount(qsizetype count);

private:
    CardGrid* grid_;
    EmptyState* empty_;
};
