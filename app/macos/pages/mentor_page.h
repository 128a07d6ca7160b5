#pragma once

#include "macos/components/card_grid.h"
#include "macos/components/cards.h"
#include "macos/components/line_counter.h"
#include "models/internship_mentor.h"

#include <QList>
#include <QWidget>

#include <functional>

class ElidedLabel;
class InfoLine;
class PhotoAvatar;

// One mentor as a card: the avatar (radius 25; with a photo, a click on it opens the photo
// viewer instead of the card's action), the name over the position ("Mentor" when empty),
// then the field, e-mail and phone, and "N sertifikasi" when the mentor has certifications.
// A click anywhere else, Return or Space runs the action. Assistive technology reads the
// whole card as one button.
class MentorCard : public HoverCard {
    Q_OBJECT

public:
    MentorCard(const InternshipMentor& mentor, std::function<void()> action,
               QWidget* parent = nullptr);

    // Shows another mentor in place (a card kept by the grid for the next entry).
    void setMentor(const InternshipMentor& mentor, std::function<void()> action);
    const InternshipMentor& mentor() const { return mentor_; }

    // The position, or "Mentor" when it is empty.
    static QString positionText(const InternshipMentor& mentor);
    // "N sertifikasi", or empty without certifications.
    static QString certificationText(const InternshipMentor& mentor);
    // Everything the card shows, in reading order.
    static QString accessibleText(const InternshipMentor& mentor);

    // The height of a card's box (without the room of its shadow) at a width, as the card
    // lays itself out.
    class Measure {
    public:
        Measure();
        int height(const InternshipMentor& mentor, int width) const;

    private:
        LineCounter name_;
        LineCounter position_;
        LineCounter info_;
    };

    PhotoAvatar* avatar() const { return avatar_; }
    ElidedLabel* nameLabel() const { return name_; }
    ElidedLabel* positionLabel() const { return position_; }
    // The field, e-mail and phone lines, and the certification count when there is one.
    const QList<InfoLine*>& infoLines() const { return infoLines_; }

private:
    InternshipMentor mentor_;
    PhotoAvatar* avatar_;
    ElidedLabel* name_;
    ElidedLabel* position_;
    QList<InfoLine*> infoLines_;
};

// The page "Daftar Mentor": the active mentors as a grid of cards in the given order (narrowed
// by the shell's search), each opening the mentor's detail sheet; "Belum ada mentor" when the
// list is empty. Like the participant page, only the cards in sight exist as widgets, and the
// page scrolls by itself.
class MentorPage : public CardGridPage {
    Q_OBJECT

public:
    explicit MentorPage(QList<InternshipMentor> mentors, QWidget* parent = nullptr);
    // The list after a load or a keystroke in the search field, shown in place, keeping the
    // reader's place. The same list again changes nothing.
    void setMentors(QList<InternshipMentor> mentors);

    const QList<InternshipMentor>& mentors() const { return mentors_; }
    // The card of a mentor in sight, or nullptr.
    MentorCard* card(int index) const;

private:
    // The grid's cards of `page`'s list (called before the list exists; used only later).
    static CardGrid::Cards cardsOf(MentorPage* page);

    QList<InternshipMentor> mentors_;
    MentorCard::Measure measure_;
};
