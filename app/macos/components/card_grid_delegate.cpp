/*
 * Paints each grid card inside a saved painter state, in a fixed order: the shared hover
 * background scaled by the row's hover progress, then the focus ring when the view says this row
 * shows it, then the subclass's content through paintCard. The item sizes and card boxes come from
 * the owning CardGridView.
 */
#include "macos/components/card_grid_delegate.h"

#include "macos/components/card_grid_view.h"
#include "macos/components/cards.h"

#include <QPainter>

CardGridDelegate::CardGridDelegate(CardGridView* view) : QAbstractItemDelegate(view), view_(view) {}

QSize CardGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    return view_->itemSize(index.row());
}

std::optional<QString> CardGridDelegate::photoAt(const QModelIndex&, const QRect&,
                                                 const QPoint&) const {
    // No part of a card opens a photo unless a subclass overrides this.
    return std::nullopt;
}

void CardGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const int row = index.row();
    const QRect card = view_->cardRectInItem(row, option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    view_->cardBackgrounds().paint(*painter, card, view_->hoverProgress(row));
    if (view_->showsFocusRing(row)) {
        paintCardFocusRing(*painter, card, view_);
    }
    paintCard(*painter, index, card);
    painter->restore();
}
