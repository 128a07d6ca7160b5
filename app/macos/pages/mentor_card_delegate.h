#pragma once

#include "macos/components/card_grid_delegate.h"
#include "macos/pages/mentor_card_layout.h"

#include <memory>

// Paints one mentor card of the page "Daftar Mentor" along `layoutMentorCard`: the avatar (the
// photo once loaded, otherwise the initials), the name over the position and the info lines.
// With a photo address, a click on the avatar opens the photo viewer instead of the card.
class MentorCardDelegate final : public CardGridDelegate {
public:
    explicit MentorCardDelegate(CardGridView* view);

    int cardHeight(const QModelIndex& index, int width) const override;
    std::optional<QString> photoAt(const QModelIndex& index, const QRect& card,
                                   const QPoint& position) const override;
    void styleChanged() override { style_.reset(); }

    // The layout of the card of `index` in the card box `card`, with its texts.
    struct Card {
        QString position;
        QStringList info;
        MentorCardGeometry geometry;
    };
    Card card(const QModelIndex& index, const QRect& box) const;

protected:
    void paintCard(QPainter& painter, const QModelIndex& index, const QRect& card) const override;

private:
    const MentorCardStyle& style() const;

    mutable std::unique_ptr<MentorCardStyle> style_;
};
