#pragma once

#include "macos/components/card_grid_view.h"
#include "macos/pages/participant_filter.h"
#include "windows/windows_models.h"

#include <QList>

#include <functional>

class FilterChipRow;
class ParticipantCardDelegate;
class ParticipantListModel;
class ToggleChip;

// The page "Peserta": above the cards the chips of today's attendance, "Semua", "Belum
// datang" and "Belum pulang", with the counts of the loaded list; below them the participants
// as a grid of cards in the given order (the shell passes its list already narrowed by the
// chip and the search), each opening the participant's detail sheet. "Belum ada peserta" when
// the list is empty, "Tidak ada hasil untuk “…”" when the search finds nobody, and "Semua
// peserta sudah datang." or "Semua peserta sudah pulang." when the chosen chip has nobody at
// all. Stays smooth with 10,000 participants: the cards are
// painted rows of one list view (ParticipantCardDelegate), not widgets.
class ParticipantPage : public CardGridPage {
    Q_OBJECT

public:
    using Filter = std::function<void(ParticipantFilter)>;

    // Until told otherwise the counts are those of `participants` and "Semua" is selected.
    explicit ParticipantPage(QList<WindowsParticipant> participants, QWidget* parent = nullptr);
    // The list after a load or a keystroke in the search field, shown in place. The card at
    // the top of the view and the current card stay where they were when the new list still
    // holds them. The same list again changes nothing.
    void setParticipants(QList<WindowsParticipant> participants);
    // The counts of the whole loaded list (not narrowed) and the chip that is selected.
    void setOverview(const ParticipantCounts& counts, ParticipantFilter selected);
    // What a chip does when chosen: its owner narrows the list and hands it back.
    void setOnFilter(Filter onFilter) { onFilter_ = std::move(onFilter); }
    // The search the list was narrowed by: while it finds nobody the page says so, naming it.
    void setSearchText(const QString& search);

    const QList<WindowsParticipant>& participants() const;
    ParticipantListModel* model() const { return model_; }
    ParticipantCardDelegate* delegate() const { return delegate_; }
    ToggleChip* filterChip(ParticipantFilter filter) const;
    ParticipantFilter selectedFilter() const;
    const ParticipantCounts& counts() const { return counts_; }

private:
    void showCounts(const ParticipantCounts& counts);
    void updateEmptyState();

    ParticipantListModel* model_;
    ParticipantCardDelegate* delegate_;
    FilterChipRow* chips_;
    Filter onFilter_;
    ParticipantCounts counts_;
    QString search_;
};
