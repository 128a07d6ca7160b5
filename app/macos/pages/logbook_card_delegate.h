#pragma once

#include <QAbstractItemDelegate>

class LogbookCardView;

// Paints one logbook card as a row of LogbookCardView: the HoverCard look with the pointer's
// lift, the tile with the document, the texts, the status badge as StatusBadge draws it and
// the review button in the platform's push-button look.
class LogbookCardDelegate final : public QAbstractItemDelegate {
public:
    explicit LogbookCardDelegate(LogbookCardView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    LogbookCardView* view_;
};
