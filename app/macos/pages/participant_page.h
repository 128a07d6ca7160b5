#pragma once

#include "macos/components/card_grid.h"
#include "macos/components/cards.h"
#include "macos/components/line_counter.h"
#include "windows/windows_models.h"

#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class ElidedLabel;
class MiniValue;
class NetworkAvatar;
class ValueChip;

// One participant as a card: the avatar (radius 23), the name over the school and a chevron;
// the chips of attendance, grade and rating, wrapping when space runs out; "Datang" and
// "Pulang" side by side. A click anywhere, Return or Space runs the action. Assistive
// technology reads the whole card as one button.
class ParticipantCard : public HoverCard {
    Q_OBJECT

public:
    ParticipantCard(const WindowsParticipant& participant, std::function<void()> action,
                    QWidget* parent = nullptr);

    // Shows another participant in place (a card kept by the grid for the next entry).
    void setParticipant(const WindowsParticipant& participant, std::function<void()> action);
    const WindowsParticipant& participant() const { return participant_; }

    // "85% hadir", "Nilai A", "4.5 ★".
    static QStringList chipTexts(const WindowsParticipant& participant);
    // A time of today's attendance, "--:--" when there is none.
    static QString timeText(const std::optional<QString>& time);
    // Everything the card shows, in reading order.
    static QString accessibleText(const WindowsParticipant& participant);

    // The height of a card's box (without the room of its shadow) at a width, as the card
    // lays itself out, for laying out thousands of cards without making them. Remembers the
    // widths of the texts it measured.
    class Measure {
    public:
        Measure();
        int height(const WindowsParticipant& participant, int width) const;

    private:
        LineCounter name_;
        LineCounter school_;
        QFontMetrics chipMetrics_;
        int chipHeight_;
        int miniValueHeight_;
        int chipWidth(const QString& text) const;

        // Chip widths by what the chip shows, so that laying out again makes no texts.
        mutable QHash<qint64, int> attendanceChips_;
        mutable QHash<QString, int> gradeChips_;
        mutable QHash<quint64, int> ratingChips_;
    };

    NetworkAvatar* avatar() const { return avatar_; }
    ElidedLabel* nameLabel() const { return name_; }
    ElidedLabel* schoolLabel() const { return school_; }
    const QList<ValueChip*>& chips() const { return chips_; }
    MiniValue* checkIn() const { return checkIn_; }
    MiniValue* checkOut() const { return checkOut_; }

private:
    WindowsParticipant participant_;
    NetworkAvatar* avatar_;
    ElidedLabel* name_;
    ElidedLabel* school_;
    QList<ValueChip*> chips_;
    MiniValue* checkIn_;
    MiniValue* checkOut_;
};

// The page "Peserta": the participants as a grid of cards in the given order (the shell
// passes its list already narrowed by the search), each opening the participant's detail
// sheet; "Belum ada peserta" when the list is empty. Stays smooth with 10,000 participants:
// only the cards in sight exist as widgets.
class ParticipantPage : public CardGridPage {
    Q_OBJECT

public:
    explicit ParticipantPage(QList<WindowsParticipant> participants, QWidget* parent = nullptr);
    // The list after a load or a keystroke in the search field, shown in place. The card at
    // the top of the view and the focused card stay where they were when the new list still
    // holds them. The same list again changes nothing.
    void setParticipants(QList<WindowsParticipant> participants);

    const QList<WindowsParticipant>& participants() const { return participants_; }
    // The card of a participant in sight, or nullptr.
    ParticipantCard* card(int index) const;

private:
    // The grid's cards of `page`'s list (called before the list exists; used only later).
    static CardGrid::Cards cardsOf(ParticipantPage* page);

    QList<WindowsParticipant> participants_;
    ParticipantCard::Measure measure_;
};
