#pragma once

#include <QAbstractItemDelegate>

#include <optional>

class CardGridView;

// The painter of one kind of card in a CardGridView: the box of every card (the HoverCard
// look with the pointer's lift and the keyboard focus ring) is painted here, the content by
// the card kind, whose measuring and painting both follow its own layout function.
class CardGridDelegate : public QAbstractItemDelegate {
public:
    explicit CardGridDelegate(CardGridView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The height of the card box of `index` at `width`.
    virtual int cardHeight(const QModelIndex& index, int width) const = 0;
    // The photo that a click at `position` (viewport coordinates) on the card box `card` of
    // `index` opens, if any; the rest of the card runs the view's activation.
    virtual std::optional<QString> photoAt(const QModelIndex& index, const QRect& card,
                                           const QPoint& position) const;
    // Forgets what was made for the fonts and style in force (after they changed).
    virtual void styleChanged() = 0;

protected:
    // Paints the content of the card box `card` of `index`.
    virtual void paintCard(QPainter& painter, const QModelIndex& index,
                           const QRect& card) const = 0;

    CardGridView* view() const { return view_; }

private:
    CardGridView* view_;
};
