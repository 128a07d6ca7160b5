#pragma once

#include "windows/windows_models.h"

#include <QWidget>

#include <functional>

class EmptyState;
class LogbookCardView;
class LogbookListModel;
class QListView;

// The page "Review Logbook": one card per logbook in the given order (already narrowed by the
// search), each opening the review when clicked. Stays smooth with 10,000 logbooks: the cards
// are painted rows of one list view (LogbookCardView), not widgets, and their heights are
// measured with a character-width table instead of a text layout per card.
//
// The page scrolls by itself: its host gives it the height left under the page heading and
// does not put it in a scroll area.
class LogbookPage : public QWidget {
    Q_OBJECT
public:
    using Review = std::function<void(const WindowsLogbook&)>;

    LogbookPage(QList<WindowsLogbook> logbooks, Review onReview, QWidget* parent = nullptr);
    // The list after a load or a keystroke in the search field, shown in place. The first
    // logbook in view stays in view when the new list still holds it; the same list again
    // changes nothing.
    void setLogbooks(QList<WindowsLogbook> logbooks);

    const QList<WindowsLogbook>& logbooks() const;
    LogbookListModel* model() const { return model_; }
    QListView* listView() const;
    EmptyState* emptyState() const { return empty_; }
    bool isShowingEmptyState() const;

    // Where the card of `row` and its button are, in the list's viewport; empty for a row
    // outside the list.
    QRect cardRect(int row) const;
    QRect reviewButtonRect(int row) const;

private:
    void review(int row);
    void updateEmptyState();

    LogbookListModel* model_;
    LogbookCardView* view_;
    EmptyState* empty_;
    Review onReview_;
};
