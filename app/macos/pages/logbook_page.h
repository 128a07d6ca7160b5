#pragma once

#include "macos/pages/logbook_filter.h"
#include "windows/windows_models.h"

#include <QWidget>

#include <functional>

class EmptyState;
class LogbookCardView;
class LogbookListModel;
class ProgressLine;
class FilterChipRow;
class QListView;
class TextLabel;
class ToggleChip;

// The page "Review Logbook": above the list the filter chips "Semua", "Belum dinilai" and
// "Dinilai" with the counts of the loaded list, and the progress "n dari m dinilai" with a
// thin bar; below them one card per logbook in the given order (already narrowed by the chip
// and the search), each opening the review when clicked. Stays smooth with 10,000 logbooks: the
// cards are painted rows of one list view (LogbookCardView), not widgets, and their heights are
// measured with a character-width table instead of a text layout per card.
//
// The page scrolls by itself: its host gives it the height left under the page heading and
// does not put it in a scroll area.
class LogbookPage : public QWidget {
    Q_OBJECT
public:
    using Review = std::function<void(const WindowsLogbook&)>;
    using Filter = std::function<void(LogbookFilter)>;

    // Until told otherwise the counts are those of `logbooks` and "Semua" is selected.
    LogbookPage(QList<WindowsLogbook> logbooks, Review onReview, QWidget* parent = nullptr);
    // The counts of the whole loaded list (not narrowed) and the chip that is selected.
    void setOverview(const LogbookCounts& counts, LogbookFilter selected);
    // What a chip does when chosen: its owner narrows the list and hands it back.
    void setOnFilter(Filter onFilter) { onFilter_ = std::move(onFilter); }
    // The list after a load or a keystroke in the search field, shown in place. The first
    // logbook in view stays in view when the new list still holds it; the same list again
    // changes nothing.
    void setLogbooks(QList<WindowsLogbook> logbooks);
    // The search the list was narrowed by: while it finds nothing the page says so, naming
    // it ("Tidak ada hasil untuk “…”").
    void setSearchText(const QString& search);

    const QList<WindowsLogbook>& logbooks() const;
    LogbookListModel* model() const { return model_; }
    QListView* listView() const;
    EmptyState* emptyState() const { return empty_; }
    bool isShowingEmptyState() const;
    ToggleChip* filterChip(LogbookFilter filter) const;
    LogbookFilter selectedFilter() const;
    const LogbookCounts& counts() const { return counts_; }
    TextLabel* progressText() const { return progressText_; }
    ProgressLine* progressLine() const { return progressLine_; }

    // Where the card of `row` and its button are, in the list's viewport; empty for a row
    // outside the list.
    QRect cardRect(int row) const;
    QRect reviewButtonRect(int row) const;

private:
    void review(int row);
    void showCounts(const LogbookCounts& counts);
    void updateEmptyState();

    LogbookListModel* model_;
    LogbookCardView* view_;
    EmptyState* empty_;
    Review onReview_;
    Filter onFilter_;
    FilterChipRow* chips_;
    TextLabel* progressText_;
    ProgressLine* progressLine_;
    LogbookCounts counts_;
    QString search_;
};
