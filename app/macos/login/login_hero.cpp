/*
 * Builds the block of branding that sits beside or above the sign-in form. Everything stacks in
 * one vertical layout with no margins or spacing of its own: the logo, then a nested column with
 * the two title lines, the description and a flowing row of role chips. The compact flag is read
 * only here: it picks the smaller logo and title size, centres the logo, texts and chips, and
 * drops the texts' indent. The height-for-width policy lets a parent layout ask for the height at
 * a given width, because the chip row wraps onto more lines as it narrows.
 */
#include "macos/login/login_hero.h"

#include "macos/components/components.h"
#include "macos/components/flow_layout.h"

#include <QBoxLayout>

namespace {

constexpr int chipSpacing = 8;

// Every hero text is top-aligned, and it is centred horizontally in the compact form and on the
// leading edge in the full one, so the whole block shares a single alignment.
ElidedLabel* heroText(const QString& text, const QFont& font, qreal lineHeight, ColorRole color,
                      bool compact) {
    auto* label = new ElidedLabel(text, font, 0, std::move(color));
    label->setLineHeight(lineHeight);
    label->setAlignment((compact ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    return label;
}

} // namespace

LoginHero::LoginHero(bool compact, QWidget* parent) : QWidget(parent), compact_(compact) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag, layouts would size the hero from its plain size hint and ignore that a
    // narrower width needs more height for the wrapped chips.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    logo_ = new Logo(compact ? 68 : 84);
    layout->addWidget(logo_, 0, compact ? Qt::AlignHCenter : Qt::AlignLeft);
    layout->addSpacing(6);

    // The logo keeps room for its shadow around the disc; on the leading edge the texts line
    // up with the disc, not with that room.
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(compact ? 0 : logo_->shadowMargins().left(), 0, 0, 0);
    texts->setSpacing(0);
    layout->addLayout(texts);

    // The compact title is 28 and the full one 34; both title lines share this one style, so they
    // always match.
    const qreal titleSize = compact ? 28 : 34;
    const TextStyle title = titleStyle(this, titleSize);
    for (const QString& line :
         {QStringLiteral("Kestrel:"), QStringLiteral("The Internship Workspace")}) {
        auto* label = heroText(line, title.font, title.lineHeight, textPrimary, compact);
        titleLines_.append(label);
        texts->addWidget(label);
    }
    texts->addSpacing(12);

    description_ =
        heroText(QStringLiteral("Monitoring peserta magang, review logbook, dan berikan feedback."),
                 uiFont(15), 1.4, textSecondary, compact);
    texts->addWidget(description_);
    texts->addSpacing(18);

    auto* chips = new FlowLayout(chipSpacing, chipSpacing, compact);
    for (const QString& role :
         {QStringLiteral("Admin"), QStringLiteral("Mentor"), QStringLiteral("Pembimbing")}) {
        auto* chip = new RoleChip(role);
        chips_.append(chip);
        chips->addWidget(chip);
    }
    texts->addLayout(chips);
}
