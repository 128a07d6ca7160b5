/*
 * Lists evidence files under a heading that shows their count, one clickable card per file. Each
 * card shows an icon, the file's name (or a numbered fallback), its type and size, and an "open"
 * sign, and a click shows the file's URL in the photo viewer. EvidenceColumn places the cards by
 * hand, overlapping their shadow margins so that the visible cards keep a fixed gap.
 */
#include "macos/sheets/evidence_list.h"

#include "macos/common/text_format.h"
#include "macos/components/cards.h"
#include "macos/components/components.h"
#include "macos/overlays/photo_viewer.h"
#include "macos/style/icons.h"
#include "macos/style/palette.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int evidenceGap = 7;

// A column of widgets placed by hand: HoverCard keeps room for its shadow around the card,
// which a box layout cannot overlap, so the cards would sit further apart than 7.
class EvidenceColumn : public QWidget {
public:
    // A fixed vertical policy with height-for-width makes the parent layout ask heightForWidth for
    // the column's height.
    explicit EvidenceColumn(QWidget* parent = nullptr) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void addCard(HoverCard* card) {
        // The column owns and positions the card itself; updateGeometry makes the layout ask for
        // the new height.
        card->setParent(this);
        cards_.append(card);
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    // Before the first resize width() may still be tiny, so at least 300 is used to estimate the
    // height.
    QSize sizeHint() const override { return {300, place(std::max(width(), 300), false)}; }
    QSize minimumSizeHint() const override { return {120, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // Cards are moved only here; the size queries call place without applying it.
        place(width(), true);
    }

private:
    // The cards' shadow margins overlap so that their visible edges are 7 apart; the first
    // and the last card keep theirs. The column starts at the left edge of the cards.
    int place(int width, bool apply) const {
        // Example: shadow top 6, bottom 10 and a gap of 7 give an overlap of 9. With cards of 60
        // and 70, y becomes 51 and then 121, and the visible height is 105. Each card is widened
        // by its side shadows and shifted left, so its visible edge lines up with the column.
        const QMargins shadow = HoverCard::shadowMargins();
        const int overlap = shadow.bottom() + shadow.top() - evidenceGap;
        int y = 0;
        for (int i = 0; i < cards_.size(); ++i) {
            HoverCard* card = cards_.at(i);
            const int cardWidth = width + shadow.left() + shadow.right();
            const int height = card->hasHeightForWidth() ? card->heightForWidth(cardWidth)
                                                         : card->sizeHint().height();
            if (apply) {
                card->setGeometry(-shadow.left(), y - shadow.top(), cardWidth, height);
            }
            y += height - (i + 1 < cards_.size() ? overlap : 0);
        }
        // An empty column, or cards smaller than their shadows, reports 0 rather than a negative
        // height.
        return std::max(0, y - shadow.top() - shadow.bottom());
    }

    QList<HoverCard*> cards_;
};

} // namespace

QString evidenceMetadata(const WindowsEvidenceFile& file) {
    QStringList parts;
    if (file.mimeType && !file.mimeType->isEmpty()) {
        parts << *file.mimeType;
    }
    // Examples: 100 bytes gives "1 KB", 1500 gives (1500+512)/1024 = "1 KB", and 2621440 gives
    // "2.5 MB". With neither a type nor a size the result is empty.
    if (file.fileSize && *file.fileSize > 0) {
        constexpr qint64 megabyte = 1048576;
        const qint64 size = *file.fileSize;
        if (size < megabyte) {
            // Whole kilobytes, halves up, never below 1.
            parts << QString::number(std::max<qint64>(1, (size + 512) / 1024)) +
                         QStringLiteral(" KB");
        } else {
            parts << QString::number(static_cast<double>(size) / megabyte, 'f', 1) +
                         QStringLiteral(" MB");
        }
    }
    return parts.join(QStringLiteral(" • "));
}

QString EvidenceList::displayName(const WindowsEvidenceFile& file, qsizetype position) {
    if (!file.name.isEmpty()) {
        return file.name;
    }
    // The position counts from 0, so the first unnamed file is shown as "Bukti pekerjaan 1".
    return QStringLiteral("Bukti pekerjaan ") + QString::number(position + 1);
}

EvidenceList::EvidenceList(QList<WindowsEvidenceFile> files, QWidget* parent)
    : QWidget(parent), files_(std::move(files)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new FieldHeading(QStringLiteral("Bukti pekerjaan (") +
                                       QString::number(files_.size()) + QStringLiteral(")")));
    auto* column = new EvidenceColumn;
    for (qsizetype i = 0; i < files_.size(); ++i) {
        const WindowsEvidenceFile& file = files_.at(i);
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new IconView(Icon::photo, 18, accent), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        const QString name = displayName(file, i);
        auto* nameLabel = new ElidedLabel(name, uiFont(13), 2, textPrimary);
        // Expanding with height-for-width lets a long name take the extra line it needs instead of
        // being cut at one line.
        QSizePolicy namePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        namePolicy.setHeightForWidth(true);
        nameLabel->setSizePolicy(namePolicy);
        texts->addWidget(nameLabel);
        const QString metadata = evidenceMetadata(file);
        if (!metadata.isEmpty()) {
            texts->addWidget(new TextLabel(metadata, uiFont(11), textSecondary));
        }
        row->addLayout(texts, 1);
        // The "open" sign; clicks go to the card.
        auto* open = new IconView(Icon::open, 16, textSecondary);
        open->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(open, 0, Qt::AlignVCenter);

        // The URL is copied into the click handler, and the viewer opens relative to this list.
        const QString url = file.url;
        auto* card = new HoverCard(
            content, [this, url] { showNetworkPhoto(this, url); }, QMargins(12, 9, 12, 9));
        // The accessible name carries the metadata too, for example the name, a comma, then the
        // type and size.
        card->setAccessibleName(metadata.isEmpty() ? name : name + QStringLiteral(", ") + metadata);
        card->setToolTip(plainToolTip(name));
        column->addCard(card);
    }
    layout->addWidget(column);
}
