#pragma once

#include "macos/components/card_grid_view.h"
#include "models/internship_mentor.h"

#include <QList>

class MentorCardDelegate;
class MentorListModel;

// The page "Daftar Mentor": the active mentors as a grid of cards in the given order (narrowed
// by the shell's search), each opening the mentor's detail sheet; "Belum ada mentor" when the
// list is empty, "Tidak ada hasil untuk “…”" when the search finds nobody. Like the participant
// page, the cards are painted rows of one list view (MentorCardDelegate), and the page scrolls by
// itself.
class MentorPage : public CardGridPage {
    Q_OBJECT

public:
    explicit MentorPage(QList<InternshipMentor> mentors, QWidget* parent = nullptr);
    // The list after a load or a keystroke in the search field, shown in place, keeping the
    // reader's place. The same list again changes nothing.
    void setMentors(QList<InternshipMentor> mentors);
    // The search the list was narrowed by: while it finds nobody the page says so, naming it.
    void setSearchText(const QString& search);

    const QList<InternshipMentor>& mentors() const;
    MentorListModel* model() const { return model_; }
    MentorCardDelegate* delegate() const { return delegate_; }

private:
    void updateEmptyState();

    MentorListModel* model_;
    MentorCardDelegate* delegate_;
    QString search_;
};
