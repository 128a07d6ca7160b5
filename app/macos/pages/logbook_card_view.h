#pragma once

#include "macos/components/card_list_view.h"
#include "macos/components/painted_card.h"
#include "macos/pages/logbook_card_layout.h"

#include <QListView>

#include <functional>
#include <memory>

class LogbookListModel;

// The logbook cards as the painted rows of one list view (see LogbookCardDelegate): the view
// measures the rows, follows the pointer and the keyboard, lifts the card under the pointer
// and runs the activation of a card when it is clicked anywhere or opened with Return or
// Space. One view of painted rows instead of a HoverCard per logbook keeps the page smooth
// with 10,000 logbooks.
class LogbookCardView final : public CardListView {
public:
    explicit LogbookCardView(QWidget* parent = nullptr);

    LogbookListModel* logbookModel() const;
    const LogbookCardStyle& cardStyle() const;

    // The card of `row` in the viewport; empty for a row outside the list.
    LogbookCardGeometry geometryAt(int row) const;
    bool isButtonPressed(int row) const { return pressedRow_ == row && pressedOnButton_; }
    bool isButtonHovered(int row) const { return hover_->hoveredRow() == row && hoverOnButton_; }
    // Forgets the pointer and the presses after the rows were replaced.
    void forgetRows();
    // The height of the item of `logbook` at `width`, remembered per logbook: a reload or a
    // keystroke in the search lays out the same logbooks again.
    int itemHeight(const WindowsLogbook& logbook, int width, bool hasDraft = false,
                   const QString& badge = {}) const;
    // The width of every row's item.
    int itemWidth() const;
    // The room at the right that is kept for the vertical scroll bar, shown or not.
    int scrollBarRoom() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateRow(int row) override;
    void pointerLeft() override { setHover(-1, false); }

private:
    // The row whose card is under `position` (viewport coordinates), or -1.
    int cardAt(const QPoint& position, bool* onButton = nullptr) const;
    void setHover(int row, bool onButton);

    mutable std::unique_ptr<LogbookCardStyle> style_;
    int laidOutWidth_ = -1;
    bool hoverOnButton_ = false;
    bool pressedOnButton_ = false;
};
