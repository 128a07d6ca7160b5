/*
 * Places items left to right and starts a new row when the next item would overflow the width;
 * each row can be centred. The layout owns the items in items_ and deletes them in its destructor.
 * One static arrange function returns the height for a width and, when given a list, each item's
 * rectangle, so measuring and placing use the same rules.
 */
#include "macos/components/flow_layout.h"

#include <algorithm>

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, bool centred, QWidget* parent)
    : QLayout(parent), horizontalSpacing_(horizontalSpacing), verticalSpacing_(verticalSpacing),
      centred_(centred) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

int FlowLayout::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // An out-of-range index yields null, which ends QLayout's iteration over the items.
    return items_.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    // Returning null past the end also stops the destructor's loop.
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QList<QSize> FlowLayout::itemSizes() const {
    QList<QSize> sizes;
    sizes.reserve(items_.size());
    for (const QLayoutItem* item : items_) {
        sizes.append(item->sizeHint());
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(itemSizes(), QRect(0, 0, width, 0), horizontalSpacing_, verticalSpacing_,
                   centred_);
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    QList<QRect> places;
    arrange(itemSizes(), rect, horizontalSpacing_, verticalSpacing_, centred_, &places);
    for (qsizetype i = 0; i < items_.size(); ++i) {
        items_[i]->setGeometry(places.at(i));
    }
}

// The hint puts every item on a single row.
QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        width += hint.width() + (width > 0 ? horizontalSpacing_ : 0);
        height = std::max(height, hint.height());
    }
    return {width, height};
}

// The largest single item, since each item can sit on a row of its own.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) {
        size = size.expandedTo(item->minimumSize());
    }
    return size;
}

int FlowLayout::arrange(const QList<QSize>& sizes, const QRect& area, int horizontalSpacing,
                        int verticalSpacing, bool centred, QList<QRect>* places) {
    const int available = std::max(0, area.width());
    int top = area.top();
    qsizetype first = 0;
    if (places) {
        places->clear();
        places->reserve(sizes.size());
    }
    while (first < sizes.size()) {
        // Collect one row.
        qsizetype end = first;
        int rowWidth = 0;
        int rowHeight = 0;
        while (end < sizes.size()) {
            const QSize hint = sizes[end];
            const int next = rowWidth + (end > first ? horizontalSpacing : 0) + hint.width();
            // The first item of a row is placed even when it is wider than the area, so each pass
            // takes at least one item.
            if (end > first && next > available) {
                break;
            }
            rowWidth = next;
            rowHeight = std::max(rowHeight, hint.height());
            ++end;
        }
        if (places) {
            // A centred row starts half the unused width in: with 300 available, a 200-wide row
            // starts at 50. Items sit at the row's top.
            int x = area.left() + (centred ? std::max(0, (available - rowWidth) / 2) : 0);
            for (qsizetype i = first; i < end; ++i) {
                places->append(QRect(QPoint(x, top), sizes[i]));
                x += sizes[i].width() + horizontalSpacing;
            }
        }
        top += rowHeight;
        first = end;
        if (first < sizes.size()) {
            top += verticalSpacing;
        }
    }
    // Example: widths 100, 80 and 120 with spacing 8 in a width of 200, all 20 high, vertical
    // spacing 8. The rows are 100+8+80=188 and 120, for a height of 20+8+20=48.
    return top - area.top();
}
