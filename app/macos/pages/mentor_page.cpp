#include "macos/pages/mentor_page.h"

#include "macos/components/components.h"
#include "macos/pages/mentor_card_delegate.h"
#include "macos/pages/mentor_list_model.h"
#include "macos/sheets/detail_sheets.h"

MentorPage::MentorPage(QList<InternshipMentor> mentors, QWidget* parent)
    : CardGridPage(QStringLiteral("Daftar Mentor"), MentorListModel::IdRole, Icon::group,
                   QStringLiteral("Belum ada mentor"),
                   QStringLiteral("Profil mentor aktif akan muncul di sini."), parent),
      model_(new MentorListModel(this)), delegate_(new MentorCardDelegate(view())) {
    model_->setMentors(std::move(mentors));
    view()->setCardDelegate(delegate_);
    view()->setModel(model_);
    view()->setOnActivate([this](int row) { showMentorDetails(this, model_->mentors().at(row)); });
    showEmptyState(model_->rowCount() == 0);
}

const QList<InternshipMentor>& MentorPage::mentors() const {
    return model_->mentors();
}

void MentorPage::setMentors(QList<InternshipMentor> mentors) {
    if (mentors == model_->mentors()) {
        return;
    }
    const bool empty = mentors.isEmpty();
    view()->replaceRows([this, &mentors] { model_->setMentors(std::move(mentors)); });
    showEmptyState(empty);
}
