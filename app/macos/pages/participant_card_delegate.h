#pragma once

#include "macos/components/card_grid_delegate.h"
#include "macos/pages/participant_card_layout.h"

#include <memory>

// Paints one participant card of the page "Peserta" along `layoutParticipantCard`: the avatar
// (the photo once loaded, otherwise the initials), the name over the school, the chevron, the
// chips and the two tiles of today's attendance.
class ParticipantCardDelegate final : public CardGridDelegate {
public:
    explicit ParticipantCardDelegate(CardGridView* view);

    int cardHeight(const QModelIndex& index, int width) const override;
    void styleChanged() override { style_.reset(); }

    // The layout of the card of `index` in the card box `card`.
    ParticipantCardGeometry geometry(const QModelIndex& index, const QRect& card) const;

protected:
    void paintCard(QPainter& painter, const QModelIndex& index, const QRect& card) const override;

private:
    const ParticipantCardStyle& style() const;

    mutable std::unique_ptr<ParticipantCardStyle> style_;
};
