/*
 * Shows the participants as a grid of painted cards under a row of filter chips, through a list
 * model that holds the list and a delegate that paints each row. Choosing a chip only calls the
 * owner's filter callback; the owner is expected to answer through setParticipants and
 * setOverview, which replace the rows and refresh the chip counts and selection. The stored
 * counts, the selected chip and the trimmed search together decide which of three empty-state
 * messages replaces the grid when the model has no rows.
 */
#include "macos/pages/participant_page.h"

#include "macos/common/text_format.h"
#include "macos/components/components.h"
#include "macos/components/filter_chip_row.h"
#include "macos/pages/participant_card_delegate.h"
#include "macos/pages/participant_list_model.h"
#include "macos/sheets/detail_sheets.h"

namespace {

const QString emptyTitle = QStringLiteral("Belum ada peserta");
const QString emptyMessage = QStringLiteral("Daftar peserta akan muncul setelah data tersedia.");

} // namespace

ParticipantPage::ParticipantPage(QList<WindowsParticipant> participants, QWidget* parent)
    : CardGridPage(QStringLiteral("Peserta"), ParticipantListModel::IdRole, Icon::people,
                   emptyTitle, emptyMessage, parent, FilterChipRow::of(participantFilters())),
      model_(new ParticipantListModel(this)), delegate_(new ParticipantCardDelegate(view())),
      chips_(static_cast<FilterChipRow*>(header())) {
    chips_->setOnChoose([this](int choice) {
        if (onFilter_) {
            // Calls a copy, so that a callback which replaces onFilter_ through setOnFilter does
            // not destroy the function while it runs.
            const Filter onFilter = onFilter_;
            onFilter(static_cast<ParticipantFilter>(choice));
        }
    });

    // Counted before the list is moved into the model, since the moved-from list can no longer be
    // counted.
    showCounts(countParticipants(participants));
    model_->setParticipants(std::move(participants));
    view()->setCardDelegate(delegate_);
    view()->setModel(model_);
    view()->setOnActivate(
        [this](int row) { showParticipantDetails(this, model_->participants().at(row)); });
    updateEmptyState();
}

const QList<WindowsParticipant>& ParticipantPage::participants() const {
    return model_->participants();
}

ToggleChip* ParticipantPage::filterChip(ParticipantFilter filter) const {
    return chips_->chip(static_cast<int>(filter));
}

ParticipantFilter ParticipantPage::selectedFilter() const {
    return static_cast<ParticipantFilter>(chips_->selected());
}

void ParticipantPage::setParticipants(QList<WindowsParticipant> participants) {
    // An equal list returns before replaceRows, so the view's position and the empty state stay
    // untouched.
    if (participants == model_->participants()) {
        return;
    }
    view()->replaceRows(
        [this, &participants] { model_->setParticipants(std::move(participants)); });
    updateEmptyState();
}

void ParticipantPage::setOverview(const ParticipantCounts& counts, ParticipantFilter selected) {
    chips_->setSelected(static_cast<int>(selected));
    // Chip texts are rewritten only when a count changed; the selection is applied either way.
    if (counts != counts_) {
        showCounts(counts);
    }
    // Runs even with unchanged counts, because the empty message depends on the selected chip.
    updateEmptyState();
}

void ParticipantPage::showCounts(const ParticipantCounts& counts) {
    counts_ = counts;
    for (const ParticipantFilter filter : participantFilters()) {
        chips_->setText(static_cast<int>(filter), participantFilterText(filter, counts));
    }
}

void ParticipantPage::setSearchText(const QString& search) {
    // Compared trimmed: "ana " after "ana" changes nothing.
    if (search.trimmed() != search_) {
        search_ = search.trimmed();
        updateEmptyState();
    }
}

void ParticipantPage::updateEmptyState() {
    const bool empty = model_->rowCount() == 0;
    if (empty) {
        // A chip that lists nobody of a loaded list says why, a search that finds nobody
        // names the search, and an empty list keeps the page's own note.
        const ParticipantFilter selected = selectedFilter();
        // With counts_.all = 5 and the selected chip counting 0, the chip's own text shows; with
        // all = 0 the list itself is empty and the search or default message is used instead.
        const bool chipHasNobody = counts_.all > 0 && counts_.of(selected) == 0;
        const QString chipText = participantFilterEmptyText(selected);
        // A filter whose empty text is empty falls through to the search or default message.
        if (chipHasNobody && !chipText.isEmpty()) {
            emptyState()->setContent(Icon::checkmarkCircle, chipText, QString());
        } else if (!search_.isEmpty()) {
            emptyState()->setContent(Icon::search, noSearchResultTitle(search_),
                                     noSearchResultMessage());
        } else {
            emptyState()->setContent(Icon::people, emptyTitle, emptyMessage);
        }
    }
    // Called for non-empty lists too, so a grid that gains rows hides the empty state.
    showEmptyState(empty);
}
