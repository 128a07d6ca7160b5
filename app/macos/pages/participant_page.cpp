#include "macos/pages/participant_page.h"

#include "macos/components/card_grid.h"
#include "macos/components/components.h"
#include "macos/components/flow_layout.h"
#include "macos/sheets/detail_sheets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <bit>

namespace {

// The card's measures; Measure::height adds them up exactly as the layouts below place them.
constexpr int inset = 14;
constexpr qreal avatarRadius = 23;
constexpr int avatarSide = 46;
constexpr int avatarGap = 12;
constexpr int chevronGap = 8;
constexpr int chevronSize = 14;
constexpr int nameGap = 2;
constexpr int sectionGap = 12;
constexpr int chipSpacing = 6;
constexpr int miniValueGap = 8;

QFont nameFont() {
    return uiFont(14, QFont::DemiBold);
}

QFont schoolFont() {
    return uiFont(12);
}

QString schoolText(const WindowsParticipant& participant) {
    return participant.school.isEmpty() ? QStringLiteral("-") : participant.school;
}

int textColumnWidth(int cardWidth) {
    return cardWidth - 2 * inset - avatarSide - avatarGap - chevronGap - chevronSize;
}

} // namespace

// ---- ParticipantCard

QStringList ParticipantCard::chipTexts(const WindowsParticipant& participant) {
    return {QString::number(participant.attendancePercent) + QStringLiteral("% hadir"),
            QStringLiteral("Nilai ") + participant.grade,
            ratingText(participant.performanceRating) + QStringLiteral(" ★")};
}

QString ParticipantCard::timeText(const std::optional<QString>& time) {
    return time.value_or(QStringLiteral("--:--"));
}

QString ParticipantCard::accessibleText(const WindowsParticipant& participant) {
    QStringList parts{participant.name, schoolText(participant)};
    parts << chipTexts(participant);
    parts << QStringLiteral("Datang ") + timeText(participant.checkInTime)
          << QStringLiteral("Pulang ") + timeText(participant.checkOutTime);
    return parts.join(QStringLiteral(", "));
}

ParticipantCard::ParticipantCard(const WindowsParticipant& participant,
                                 std::function<void()> action, QWidget* parent)
    : HoverCard(new QWidget, std::move(action), QMargins(inset, inset, inset, inset), parent),
      participant_(participant) {
    setAccessibleName(accessibleText(participant));
    auto* column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    avatar_ = new NetworkAvatar(participant.name, participant.profilePhoto, avatarRadius);
    name_ = new ElidedLabel(participant.name, nameFont(), 2, textPrimary);
    school_ = new ElidedLabel(schoolText(participant), schoolFont(), 2, textSecondary);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(nameGap);
    texts->addWidget(name_);
    texts->addWidget(school_);
    top->addWidget(avatar_, 0, Qt::AlignVCenter);
    top->addSpacing(avatarGap);
    top->addLayout(texts, 1);
    top->addSpacing(chevronGap);
    top->addWidget(new IconView(Icon::chevronRight, chevronSize, textSecondary), 0,
                   Qt::AlignVCenter);
    column->addLayout(top);
    column->addSpacing(sectionGap);

    auto* chips = new FlowLayout(chipSpacing);
    for (const QString& text : chipTexts(participant)) {
        auto* chip = new ValueChip(text);
        chips_.append(chip);
        chips->addWidget(chip);
    }
    column->addLayout(chips);
    column->addSpacing(sectionGap);

    auto* times = new QHBoxLayout;
    times->setContentsMargins(0, 0, 0, 0);
    times->setSpacing(miniValueGap);
    checkIn_ = new MiniValue(QStringLiteral("Datang"), timeText(participant.checkInTime));
    checkOut_ = new MiniValue(QStringLiteral("Pulang"), timeText(participant.checkOutTime));
    times->addWidget(checkIn_, 1);
    times->addWidget(checkOut_, 1);
    column->addLayout(times);
    column->addStretch(1);
}

void ParticipantCard::setParticipant(const WindowsParticipant& participant,
                                     std::function<void()> action) {
    setOnTap(std::move(action));
    if (participant == participant_) {
        return;
    }
    participant_ = participant;
    setAccessibleName(accessibleText(participant));
    avatar_->setName(participant.name);
    avatar_->setPhotoUrl(participant.profilePhoto);
    name_->setPlainText(participant.name);
    school_->setPlainText(schoolText(participant));
    const QStringList texts = chipTexts(participant);
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        if (chips_.at(i)->text() != texts.at(i)) {
            chips_.at(i)->setText(texts.at(i));
        }
    }
    checkIn_->setValue(timeText(participant.checkInTime));
    checkOut_->setValue(timeText(participant.checkOutTime));
}

ParticipantCard::Measure::Measure()
    : name_(nameFont(), 2), school_(schoolFont(), 2), chipMetrics_(uiFont(10)),
      chipHeight_(ValueChip(QStringLiteral("0")).sizeHint().height()),
      miniValueHeight_(
          MiniValue(QStringLiteral("Datang"), QStringLiteral("--:--")).sizeHint().height()) {}

int ParticipantCard::Measure::height(const WindowsParticipant& participant, int width) const {
    const int textWidth = textColumnWidth(width);
    const int texts = name_.height(participant.name, textWidth) + nameGap +
                      school_.height(schoolText(participant), textWidth);

    const auto cached = [this](auto& cache, const auto& key, auto makeText) {
        auto found = cache.constFind(key);
        if (found == cache.cend()) {
            found = cache.insert(key, chipWidth(makeText()));
        }
        return QSize(*found, chipHeight_);
    };
    const QList<QSize> chips{
        cached(attendanceChips_, participant.attendancePercent,
               [&] { return chipTexts(participant).at(0); }),
        cached(gradeChips_, participant.grade, [&] { return chipTexts(participant).at(1); }),
        cached(ratingChips_, std::bit_cast<quint64>(participant.performanceRating),
               [&] { return chipTexts(participant).at(2); }),
    };
    const int chipRows =
        FlowLayout::arrange(chips, QRect(0, 0, width - 2 * inset, 0), chipSpacing, false);

    return inset + std::max(avatarSide, texts) + sectionGap + chipRows + sectionGap +
           miniValueHeight_ + inset;
}

int ParticipantCard::Measure::chipWidth(const QString& text) const {
    // As ValueChip sizes itself: the text and 6 on either side.
    return chipMetrics_.horizontalAdvance(text) + 12;
}

// ---- ParticipantPage

ParticipantPage::ParticipantPage(QList<WindowsParticipant> participants, QWidget* parent)
    : CardGridPage(QStringLiteral("Peserta"), cardsOf(this), Icon::people,
                   QStringLiteral("Belum ada peserta"),
                   QStringLiteral("Daftar peserta akan muncul setelah data tersedia."), parent),
      participants_(std::move(participants)) {
    showCount(participants_.size());
}

CardGrid::Cards ParticipantPage::cardsOf(ParticipantPage* page) {
    CardGrid::Cards cards;
    cards.height = [page](int index, int width) {
        return page->measure_.height(page->participants_.at(index), width);
    };
    cards.create = [page](int index) -> HoverCard* {
        const WindowsParticipant& participant = page->participants_.at(index);
        return new ParticipantCard(
            participant, [page, participant] { showParticipantDetails(page, participant); });
    };
    cards.key = [page](int index) { return page->participants_.at(index).id; };
    cards.refill = [page](HoverCard* card, int index) {
        const WindowsParticipant& participant = page->participants_.at(index);
        static_cast<ParticipantCard*>(card)->setParticipant(
            participant, [page, participant] { showParticipantDetails(page, participant); });
    };
    return cards;
}

void ParticipantPage::setParticipants(QList<WindowsParticipant> participants) {
    if (participants == participants_) {
        return;
    }
    participants_ = std::move(participants);
    showCount(participants_.size());
}

ParticipantCard* ParticipantPage::card(int index) const {
    return static_cast<ParticipantCard*>(grid()->cardWidget(index));
}
