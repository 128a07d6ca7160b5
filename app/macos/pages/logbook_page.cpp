#include "macos/pages/logbook_page.h"

#include "macos/common/text_format.h"
#include "macos/components/components.h"
#include "macos/components/filter_chip_row.h"
#include "macos/pages/logbook_card_layout.h"
#include "macos/pages/logbook_card_view.h"
#include "macos/pages/logbook_list_model.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString emptyTitle = QStringLiteral("Tidak ada logbook");
const QString emptyMessage = QStringLiteral("Assignment peserta yang masuk akan tampil di sini.");

} // namespace

LogbookPage::LogbookPage(QList<WindowsLogbook> logbooks, Review onReview, QWidget* parent)
    : QWidget(parent), model_(new LogbookListModel(this)), onReview_(std::move(onReview)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The chips and the progress above the cards. They are made before the list, so that the
    // keyboard reaches them first, as they stand on the page.
    auto* overview = new QWidget(this);
    auto* overviewLayout = new QVBoxLayout(overview);
    overviewLayout->setSpacing(12);
    chips_ = FilterChipRow::of(logbookFilters(), overview);
    chips_->setOnChoose([this](int choice) {
        if (onFilter_) {
            const Filter onFilter = onFilter_;
            onFilter(static_cast<LogbookFilter>(choice));
        }
    });
    overviewLayout->addWidget(chips_);
    auto* progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(12);
    progressText_ = new TextLabel(QString(), uiFont(12), textSecondary, overview);
    progressLine_ = new ProgressLine(overview);
    progressRow->addWidget(progressText_, 0, Qt::AlignVCenter);
    progressRow->addWidget(progressLine_, 1, Qt::AlignVCenter);
    overviewLayout->addLayout(progressRow);
    layout->addWidget(overview);
    layout->addSpacing(16 - logbookCardItemTop);

    view_ = new LogbookCardView(this);
    // The overview's edges in line with the cards' (the list keeps room for the cards' shadow
    // at its sides and for its scroll bar).
    overviewLayout->setContentsMargins(logbookCardSideMargin, 0,
                                       logbookCardSideMargin + view_->scrollBarRoom(), 0);
    view_->setModel(model_);
    view_->setAccessibleName(QStringLiteral("Review Logbook"));
    view_->setOnActivate([this](int row) { review(row); });
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(view_, 1);

    empty_ = new EmptyState(Icon::document, emptyTitle, emptyMessage, false, this);
    layout->addWidget(empty_, 1);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const LogbookCounts counts = countLogbooks(logbooks);
    model_->setLogbooks(std::move(logbooks));
    updateEmptyState();
    showCounts(counts);
}

void LogbookPage::setOverview(const LogbookCounts& counts, LogbookFilter selected) {
    chips_->setSelected(static_cast<int>(selected));
    if (counts != counts_) {
        showCounts(counts);
    }
}

void LogbookPage::showCounts(const LogbookCounts& counts) {
    counts_ = counts;
    for (const LogbookFilter filter : logbookFilters()) {
        chips_->setText(static_cast<int>(filter), logbookFilterText(filter, counts));
    }
    const QString progress = gradingProgressText(counts);
    progressText_->setPlainText(progress);
    progressLine_->setProgress(counts.graded, counts.all);
    progressLine_->setAccessibleName(progress);
}

ToggleChip* LogbookPage::filterChip(LogbookFilter filter) const {
    return chips_->chip(static_cast<int>(filter));
}

LogbookFilter LogbookPage::selectedFilter() const {
    return static_cast<LogbookFilter>(chips_->selected());
}

const QList<WindowsLogbook>& LogbookPage::logbooks() const {
    return model_->logbooks();
}

QListView* LogbookPage::listView() const {
    return view_;
}

bool LogbookPage::isShowingEmptyState() const {
    return !empty_->isHidden();
}

void LogbookPage::setLogbooks(QList<WindowsLogbook> logbooks) {
    // The same logbooks again (a reload that changed nothing): the rows stay as laid out.
    if (logbooks == model_->logbooks()) {
        return;
    }
    // The logbook at the top of the view, and how far it is scrolled past, so that a reload
    // does not move the list under the reader. A list scrolled to its top stays at its top.
    std::optional<qint64> anchorId;
    int anchorOffset = 0;
    if (view_->verticalScrollBar()->value() > 0) {
        const QModelIndex top = view_->indexAt(QPoint(logbookCardSideMargin + logbookCardInset, 0));
        if (top.isValid()) {
            anchorId = model_->logbookAt(top.row()).id;
            anchorOffset = -view_->visualRect(top).top();
        }
    }
    view_->forgetRows();
    model_->setLogbooks(std::move(logbooks));
    updateEmptyState();

    int anchorRow = -1;
    if (anchorId) {
        const QList<WindowsLogbook>& rows = model_->logbooks();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).id == *anchorId) {
                anchorRow = static_cast<int>(i);
                break;
            }
        }
    }
    if (anchorRow >= 0) {
        view_->doItemsLayout();
        const QRect item = view_->visualRect(model_->index(anchorRow, 0));
        QScrollBar* bar = view_->verticalScrollBar();
        bar->setValue(bar->value() + item.top() + anchorOffset);
    } else {
        view_->verticalScrollBar()->setValue(0);
    }
}

void LogbookPage::setSearchText(const QString& search) {
    if (search.trimmed() != search_) {
        search_ = search.trimmed();
        updateEmptyState();
    }
}

void LogbookPage::updateEmptyState() {
    const bool empty = model_->logbooks().isEmpty();
    if (empty && !search_.isEmpty()) {
        empty_->setContent(Icon::search, noSearchResultTitle(search_), noSearchResultMessage());
    } else if (empty) {
        empty_->setContent(Icon::document, emptyTitle, emptyMessage);
    }
    empty_->setVisible(empty);
    view_->setVisible(!empty);
}

QRect LogbookPage::cardRect(int row) const {
    return view_->geometryAt(row).card.toAlignedRect();
}

QRect LogbookPage::reviewButtonRect(int row) const {
    return view_->geometryAt(row).button.toRect();
}

void LogbookPage::review(int row) {
    if (!onReview_ || row < 0 || row >= model_->logbooks().size()) {
        return;
    }
    // A copy: the action may replace the list (a reload) or the page itself.
    const WindowsLogbook logbook = model_->logbookAt(row);
    const Review onReview = onReview_;
    onReview(logbook);
}
