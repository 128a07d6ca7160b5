#pragma once

#include "macos/components/card_grid_view.h"
#include "windows/windows_models.h"

#include <QList>

class ParticipantCardDelegate;
class ParticipantListModel;

// The page "Peserta": the participants as a grid of cards in the given order (the shell
// passes its list already narrowed by the search), each opening the participant's detail
// sheet; "Belum ada peserta" when the list is empty. Stays smooth with 10,000 participants:
// the cards are painted rows of one list view (ParticipantCardDelegate), not widgets.
class ParticipantPage : public CardGridPage {
    Q_OBJECT

public:
    explicit ParticipantPage(QList<WindowsParticipant> participants, QWidget* parent = nullptr);
    // The list after a load or a keystroke in the search field, shown in place. The card at
    // the top of the view and the current card stay where they were when the new list still
    // holds them. The same list again changes nothing.
    void setParticipants(QList<WindowsParticipant> participants);

    const QList<WindowsParticipant>& participants() const;
    ParticipantListModel* model() const { return model_; }
    ParticipantCardDelegate* delegate() const { return delegate_; }

private:
    ParticipantListModel* model_;
    ParticipantCardDelegate* delegate_;
};
