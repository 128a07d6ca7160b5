/*
 * Builds the mentor page on the shared card grid. It owns a MentorListModel and a
 * MentorCardDelegate, wires them into the view and opens the detail sheet when a card is
 * activated. Every change to the list or the search goes through updateEmptyState, so the empty
 * overlay follows the row count and the search text.
 */
#include "macos/pages/mentor_page.h"

#include "macos/common/text_format.h"
#include "macos/components/components.h"
#include "macos/pages/mentor_card_delegate.h"
#include "macos/pages/mentor_list_model.h"
#include "macos/sheets/detail_sheets.h"

namespace {

const QString emptyTitle = QStringLiteral("Belum ada mentor");
const QString emptyMessage = QStringLiteral("Profil mentor aktif akan muncul di sini.");

} // namespace

MentorPage::MentorPage(QList<InternshipMentor> mentors, QWidget* parent)
    : CardGridPage(QStringLiteral("Daftar Mentor"), MentorListModel::IdRole, Icon::group,
                   emptyTitle, emptyMessage, parent),
      model_(new MentorListModel(this)), delegate_(new MentorCardDelegate(view())) {
    model_->setMentors(std::move(mentors));
    view()->setCardDelegate(delegate_);
    view()->setModel(model_);
    // The row indexes model_'s current list, so activation reads the mentor shown at that row now.
    view()->setOnActivate([this](int row) { showMentorDetails(this, model_->mentors().at(row)); });
    updateEmptyState();
}

const QList<InternshipMentor>& MentorPage::mentors() const {
    return model_->mentors();
}

void MentorPage::setMentors(QList<InternshipMentor> mentors) {
    if (mentors == model_->mentors()) {
        return;
    }
    // The equality check above spares the view's replaceRows when nothing changed; the model swap
    // itself runs inside its callback.
    view()->replaceRows([this, &mentors] { model_->setMentors(std::move(mentors)); });
    updateEmptyState();
}

void MentorPage::setSearchText(const QString& search) {
    if (search.trimmed() != search_) {
        search_ = search.trimmed();
        updateEmptyState();
    }
}

void MentorPage::updateEmptyState() {
    const bool empty = model_->rowCount() == 0;
    // With rows present, nothing is set and the overlay is only hidden. An empty list under a
    // search names the search instead of the generic text.
    if (empty && !search_.isEmpty()) {
        emptyState()->setContent(Icon::search, noSearchResultTitle(search_),
                                 noSearchResultMessage());
    } else if (empty) {
        emptyState()->setContent(Icon::group, emptyTitle, emptyMessage);
    }
    showEmptyState(empty);
}
