#include "macos/pages/participant_page.h"

#include "macos/components/components.h"
#include "macos/pages/participant_card_delegate.h"
#include "macos/pages/participant_list_model.h"
#include "macos/sheets/detail_sheets.h"

ParticipantPage::ParticipantPage(QList<WindowsParticipant> participants, QWidget* parent)
    : CardGridPage(QStringLiteral("Peserta"), ParticipantListModel::IdRole, Icon::people,
                   QStringLiteral("Belum ada peserta"),
                   QStringLiteral("Daftar peserta akan muncul setelah data tersedia."), parent),
      model_(new ParticipantListModel(this)), delegate_(new ParticipantCardDelegate(view())) {
    model_->setParticipants(std::move(participants));
    view()->setCardDelegate(delegate_);
    view()->setModel(model_);
    view()->setOnActivate(
        [this](int row) { showParticipantDetails(this, model_->participants().at(row)); });
    showEmptyState(model_->rowCount() == 0);
}

const QList<WindowsParticipant>& ParticipantPage::participants() const {
    return model_->participants();
}

void ParticipantPage::setParticipants(QList<WindowsParticipant> participants) {
    if (participants == model_->participants()) {
        return;
    }
    const bool empty = participants.isEmpty();
    view()->replaceRows(
        [this, &participants] { model_->setParticipants(std::move(participants)); });
    showEmptyState(empty);
}
