/*
 * Paints and measures mentor cards in a card grid, from the mentor record the model exposes by
 * pointer. card() is the single layout step: it derives the position line and the info lines and
 * lays them out in a given box. Measuring, photo hit testing and painting each call it, so all
 * three agree on where things are. The style is created once and shared by every call.
 */
#include "macos/pages/mentor_card_delegate.h"

#include "macos/components/card_grid_view.h"
#include "macos/pages/mentor_list_model.h"
#include "macos/style/icons.h"
#include "macos/style/palette.h"

#include <QPainter>

#include <array>

namespace {

// The icons of the info lines, in order.
constexpr std::array infoIcons{Icon::briefcase, Icon::envelope, Icon::phone, Icon::sealCheck};

// RecordRole holds a pointer to the model's record and it is used without a check, so the index
// must be a valid MentorListModel row.
const InternshipMentor& recordOf(const QModelIndex& index) {
    return *index.data(MentorListModel::RecordRole).value<const InternshipMentor*>();
}

} // namespace

MentorCardDelegate::MentorCardDelegate(CardGridView* view) : CardGridDelegate(view) {}

// The style is created on first use into a mutable member so that const methods can build it.
const MentorCardStyle& MentorCardDelegate::style() const {
    if (!style_) {
        style_ = std::make_unique<MentorCardStyle>();
    }
    return *style_;
}

MentorCardDelegate::Card MentorCardDelegate::card(const QModelIndex& index,
                                                  const QRect& box) const {
    const InternshipMentor& mentor = recordOf(index);
    Card card{MentorListModel::positionText(mentor), MentorListModel::infoTexts(mentor), {}};
    card.geometry = layoutMentorCard(mentor.name, card.position, card.info, box, style());
    return card;
}

int MentorCardDelegate::cardHeight(const QModelIndex& index, int width) const {
    // The box is zero high at the origin, so only the width shapes the laid-out height.
    return card(index, QRect(0, 0, width, 0)).geometry.height;
}

std::optional<QString> MentorCardDelegate::photoAt(const QModelIndex& index, const QRect& card,
                                                   const QPoint& position) const {
    const InternshipMentor& mentor = recordOf(index);
    // A mentor without a photo never reports a hit, even over the avatar.
    if (!mentor.profilePhoto) {
        return std::nullopt;
    }
    if (!this->card(index, card).geometry.heading.avatar.contains(position)) {
        return std::nullopt;
    }
    return mentor.profilePhoto;
}

void MentorCardDelegate::paintCard(QPainter& painter, const QModelIndex& index,
                                   const QRect& card) const {
    const InternshipMentor& mentor = recordOf(index);
    const MentorCardStyle& s = style();
    const Card laidOut = this->card(index, card);
    const QString& position = laidOut.position;
    const QStringList& info = laidOut.info;
    const MentorCardGeometry& g = laidOut.geometry;
    const QWidget* w = view();

    bool loading = false;
    // avatarPhoto sets loading, and the flag is passed with the image to the heading painter.
    const QImage photo = view()->avatarPhoto(mentor.profilePhoto, &loading);
    paintPersonHeading(painter, g.heading, mentor.name, mentor.name, position, photo, loading,
                       s.heading, w);
    painter.setFont(s.infoFont);
    for (qsizetype i = 0; i < g.info.size(); ++i) {
        const MentorInfoLine& line = g.info.at(i);
        // Icons are chosen by line index. at throws if the geometry holds more lines than
        // infoIcons has entries.
        paintIcon(painter, infoIcons.at(static_cast<std::size_t>(i)), line.icon, textSecondary(w));
        painter.setPen(textPrimary(w));
        // Each info text is drawn trimmed, using the line breaks the layout already computed for
        // it.
        paintWrappedText(painter, line.text, g.infoTextWidth, s.infoLine, line.lines,
                         QStringView(info.at(i)).trimmed());
    }
}
