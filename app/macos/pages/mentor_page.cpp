#include "macos/pages/mentor_page.h"

#include "macos/components/card_grid.h"
#include "macos/components/components.h"
#include "macos/sheets/detail_sheets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

namespace {

// The card's measures; Measure::height adds them up exactly as the layouts below place them.
constexpr int inset = 14;
constexpr qreal avatarRadius = 25;
constexpr int avatarSide = 50;
constexpr int avatarGap = 12;
constexpr int nameGap = 2;
constexpr int sectionGap = 12;
// InfoLine: a 14 icon, a gap of 7, the text; 7 below.
constexpr int infoIcon = 14;
// The icons of the info lines, in order.
constexpr std::array infoIcons{Icon::briefcase, Icon::envelope, Icon::phone, Icon::sealCheck};
constexpr int infoGap = 7;
constexpr int infoBelow = 7;

QFont nameFont() {
    return uiFont(14, QFont::DemiBold);
}

QFont positionFont() {
    return uiFont(12);
}

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The texts of the info lines in order, as InfoLine shows them.
QStringList infoTexts(const InternshipMentor& mentor) {
    QStringList texts{orDash(mentor.division), orDash(mentor.email), orDash(mentor.phone)};
    const QString certifications = MentorCard::certificationText(mentor);
    if (!certifications.isEmpty()) {
        texts << certifications;
    }
    return texts;
}

} // namespace

// ---- MentorCard

QString MentorCard::positionText(const InternshipMentor& mentor) {
    return mentor.position.isEmpty() ? QStringLiteral("Mentor") : mentor.position;
}

QString MentorCard::certificationText(const InternshipMentor& mentor) {
    if (mentor.certifications.isEmpty()) {
        return {};
    }
    return QString::number(mentor.certifications.size()) + QStringLiteral(" sertifikasi");
}

QString MentorCard::accessibleText(const InternshipMentor& mentor) {
    QStringList parts{mentor.name, positionText(mentor)};
    parts << infoTexts(mentor);
    return parts.join(QStringLiteral(", "));
}

MentorCard::MentorCard(const InternshipMentor& mentor, std::function<void()> action,
                       QWidget* parent)
    : HoverCard(new QWidget, std::move(action), QMargins(inset, inset, inset, inset), parent),
      mentor_(mentor) {
    setAccessibleName(accessibleText(mentor));
    auto* column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    avatar_ = new PhotoAvatar(mentor.name, mentor.profilePhoto, avatarRadius);
    name_ = new ElidedLabel(mentor.name, nameFont(), 2, textPrimary);
    position_ = new ElidedLabel(positionText(mentor), positionFont(), 2, textSecondary);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(nameGap);
    texts->addWidget(name_);
    texts->addWidget(position_);
    top->addWidget(avatar_, 0, Qt::AlignVCenter);
    top->addSpacing(avatarGap);
    top->addLayout(texts, 1);
    column->addLayout(top);
    column->addSpacing(sectionGap);

    const QStringList lines = infoTexts(mentor);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto* line = new InfoLine(infoIcons.at(static_cast<std::size_t>(i)), lines.at(i));
        infoLines_.append(line);
        column->addWidget(line);
    }
    column->addStretch(1);
}

void MentorCard::setMentor(const InternshipMentor& mentor, std::function<void()> action) {
    setOnTap(std::move(action));
    if (mentor == mentor_) {
        return;
    }
    mentor_ = mentor;
    setAccessibleName(accessibleText(mentor));
    avatar_->setPerson(mentor.name, mentor.profilePhoto);
    name_->setPlainText(mentor.name);
    position_->setPlainText(positionText(mentor));
    const QStringList lines = infoTexts(mentor);
    auto* column = static_cast<QVBoxLayout*>(child()->layout());
    // The certification line comes and goes with the certifications; it stands above the
    // stretch at the end of the column.
    while (infoLines_.size() > lines.size()) {
        delete infoLines_.takeLast();
    }
    while (infoLines_.size() < lines.size()) {
        auto* line =
            new InfoLine(infoIcons.at(static_cast<std::size_t>(infoLines_.size())), QString());
        column->insertWidget(column->count() - 1, line);
        infoLines_.append(line);
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        infoLines_.at(i)->setText(lines.at(i));
    }
}

MentorCard::Measure::Measure()
    : name_(nameFont(), 2), position_(positionFont(), 2), info_(uiFont(12), 2) {}

int MentorCard::Measure::height(const InternshipMentor& mentor, int width) const {
    const int content = width - 2 * inset;
    const int textWidth = content - avatarSide - avatarGap;
    const int texts = name_.height(mentor.name, textWidth) + nameGap +
                      position_.height(positionText(mentor), textWidth);
    int height = inset + std::max(avatarSide, texts) + sectionGap;
    for (const QString& text : infoTexts(mentor)) {
        height += std::max(infoIcon, info_.height(text, content - infoIcon - infoGap)) + infoBelow;
    }
    return height + inset;
}

// ---- MentorPage

MentorPage::MentorPage(QList<InternshipMentor> mentors, QWidget* parent)
    : CardGridPage(QStringLiteral("Daftar Mentor"), cardsOf(this), Icon::group,
                   QStringLiteral("Belum ada mentor"),
                   QStringLiteral("Profil mentor aktif akan muncul di sini."), parent),
      mentors_(std::move(mentors)) {
    showCount(mentors_.size());
}

CardGrid::Cards MentorPage::cardsOf(MentorPage* page) {
    CardGrid::Cards cards;
    cards.height = [page](int index, int width) {
        return page->measure_.height(page->mentors_.at(index), width);
    };
    cards.create = [page](int index) -> HoverCard* {
        const InternshipMentor& mentor = page->mentors_.at(index);
        return new MentorCard(mentor, [page, mentor] { showMentorDetails(page, mentor); });
    };
    cards.key = [page](int index) { return page->mentors_.at(index).id; };
    cards.refill = [page](HoverCard* card, int index) {
        const InternshipMentor& mentor = page->mentors_.at(index);
        static_cast<MentorCard*>(card)->setMentor(
            mentor, [page, mentor] { showMentorDetails(page, mentor); });
    };
    return cards;
}

void MentorPage::setMentors(QList<InternshipMentor> mentors) {
    if (mentors == mentors_) {
        return;
    }
    mentors_ = std::move(mentors);
    showCount(mentors_.size());
}

MentorCard* MentorPage::card(int index) const {
    return static_cast<MentorCard*>(grid()->cardWidget(index));
}
