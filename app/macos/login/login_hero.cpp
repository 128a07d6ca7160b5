#include "macos/login/login_hero.h"

#include "macos/components/components.h"

#include <QBoxLayout>
#include <QLayout>

#include <algorithm>

namespace {

constexpr int chipSpacing = 8;

// Lays the role chips out in rows, 8 apart in both directions, starting a new row when the
// next chip does not fit; each row is centred or aligned to the leading edge.
class ChipFlowLayout : public QLayout {
public:
    explicit ChipFlowLayout(bool centred, QWidget* parent = nullptr)
        : QLayout(parent), centred_(centred) {
        setContentsMargins(0, 0, 0, 0);
    }
    ~ChipFlowLayout() override {
        while (QLayoutItem* item = takeAt(0)) {
            delete item;
        }
    }

    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }

    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

    // Every chip on one row.
    QSize sizeHint() const override {
        int width = 0;
        int height = 0;
        for (const QLayoutItem* item : items_) {
            const QSize hint = item->sizeHint();
            width += hint.width() + (width > 0 ? chipSpacing : 0);
            height = std::max(height, hint.height());
        }
        return {width, height};
    }

    // One chip per row, as narrow as the widest chip.
    QSize minimumSize() const override {
        QSize size;
        for (const QLayoutItem* item : items_) {
            size = size.expandedTo(item->minimumSize());
        }
        return size;
    }

private:
    // Places the chips in `rect` (when `apply`) and gives the height they take.
    int arrange(const QRect& rect, bool apply) const {
        const int available = std::max(0, rect.width());
        int top = rect.top();
        qsizetype first = 0;
        while (first < items_.size()) {
            // Collect one row.
            qsizetype end = first;
            int rowWidth = 0;
            int rowHeight = 0;
            while (end < items_.size()) {
                const QSize hint = items_[end]->sizeHint();
                const int next = rowWidth + (end > first ? chipSpacing : 0) + hint.width();
                if (end > first && next > available) {
                    break;
                }
                rowWidth = next;
                rowHeight = std::max(rowHeight, hint.height());
                ++end;
            }
            if (apply) {
                int x = rect.left() + (centred_ ? std::max(0, (available - rowWidth) / 2) : 0);
                for (qsizetype i = first; i < end; ++i) {
                    const QSize hint = items_[i]->sizeHint();
                    items_[i]->setGeometry(QRect(QPoint(x, top), hint));
                    x += hint.width() + chipSpacing;
                }
            }
            top += rowHeight;
            first = end;
            if (first < items_.size()) {
                top += chipSpacing;
            }
        }
        return top - rect.top();
    }

    bool centred_;
    QList<QLayoutItem*> items_;
};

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

    auto* chips = new ChipFlowLayout(compact);
    for (const QString& role :
         {QStringLiteral("Admin"), QStringLiteral("Mentor"), QStringLiteral("Pembimbing")}) {
        auto* chip = new RoleChip(role);
        chips_.append(chip);
        chips->addWidget(chip);
    }
    texts->addLayout(chips);
}
