/*
 * Turns the members of a summary JSON object into label and value figures and shows one card per
 * figure, or an empty state when there are none. The page places its cards by hand instead of
 * through a layout. cardRectsFor computes every visible rectangle for a width, placeCards applies
 * those rectangles with room for each card's shadow, and heightForWidth reports the resulting
 * height so that an enclosing layout or scroll area can size the page. setSummary rebuilds the
 * cards only when the figures change, and resizeEvent places them again for the new width.
 */
#include "macos/pages/summary_page.h"

#include "macos/components/components.h"
#include "windows/windows_models.h"

#include <QResizeEvent>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace {

constexpr int cardGap = 14;
constexpr int twoColumnWidth = 700;
constexpr int cardInset = 16;

// A card's widget is its visible card plus the room kept for the shadow.
QMargins shadowRoom() {
    return SolidCard::shadowMargins();
}

SolidCard* makeFigureCard(const SummaryFigure& figure) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = new TextLabel(figure.label, uiFont(12), textSecondary);
    label->setWordWrap(true);
    auto* value = new TitleLabel(figure.value, 22);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setAccessibleDescription(figure.label);
    layout->addWidget(label);
    layout->addSpacing(5);
    layout->addWidget(value);
    layout->addStretch(1);
    // The same inset on all four sides pads the label and value inside the card.
    auto* card = new SolidCard(column, QMargins(cardInset, cardInset, cardInset, cardInset));
    card->setAccessibleName(figure.label);
    return card;
}

} // namespace

QList<SummaryFigure> summaryFigures(const Json& summary) {
    QList<SummaryFigure> figures;
    // Arrays, numbers or null at the top level give an empty list and so the empty state.
    if (!summary.is_object()) {
        return figures;
    }
    for (const auto& [name, value] : summary.items()) {
        // Nested arrays, objects, booleans and null are skipped; only numbers and strings become
        // figures.
        if (!value.is_number() && !value.is_string()) {
            continue;
        }
        figures.append({readableStatus(qtText(name)), jsonText(value)});
    }
    return figures;
}

SummaryPage::SummaryPage(const Json& summary, QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setSummary(summary);
}

void SummaryPage::setSummary(const Json& summary) {
    QList<SummaryFigure> figures = summaryFigures(summary);
    // The second test matters on the first call: an empty summary gives an empty list equal to the
    // initial figures_, but nothing is built yet, so it must still rebuild to create the empty
    // state.
    if (figures == figures_ && (!cards_.isEmpty() || empty_)) {
        return;
    }
    figures_ = std::move(figures);
    rebuild();
}

void SummaryPage::rebuild() {
    // The old cards and empty state are deleted before building, so only one of the two ever
    // exists.
    qDeleteAll(cards_);
    cards_.clear();
    delete empty_;
    empty_ = nullptr;

    if (figures_.isEmpty()) {
        empty_ =
            new EmptyState(Icon::chart, QStringLiteral("Ringkasan belum tersedia"),
                           QStringLiteral("Tekan refresh untuk mencoba kembali."), false, this);
        empty_->show();
    } else {
        for (const SummaryFigure& figure : std::as_const(figures_)) {
            SolidCard* card = makeFigureCard(figure);
            // Reparented and shown explicitly, because a child added to an already visible widget
            // stays hidden otherwise.
            card->setParent(this);
            cards_.append(card);
            card->show();
        }
    }
    placeCards();
    // The height for a width has changed, so the enclosing layout is asked to query it again.
    updateGeometry();
}

int SummaryPage::columnsFor(int width) {
    // A width of 699 gives one column; 700 gives two.
    return width < twoColumnWidth ? 1 : 2;
}

QList<QRect> SummaryPage::cardRectsFor(int width) const {
    QList<QRect> rects;
    const int columns = columnsFor(width);
    // At width 800 each card is (800 − 14) / 2 = 393 wide.
    const int cardWidth = columns == 1 ? width : (width - cardGap) / 2;
    const QMargins room = shadowRoom();
    int top = 0;
    for (qsizetype first = 0; first < cards_.size(); first += columns) {
        const qsizetype end = std::min<qsizetype>(first + columns, cards_.size());
        int rowHeight = 0;
        for (qsizetype i = first; i < end; ++i) {
            // The widget's height includes the shadow room, so the room is added to the width and
            // subtracted from the height to get the visible height.
            const int widgetHeight =
                cards_[i]->heightForWidth(cardWidth + room.left() + room.right());
            // The tallest card sets the row height, so both cards in a row end up the same height.
            rowHeight = std::max(rowHeight, widgetHeight - room.top() - room.bottom());
        }
        for (qsizetype i = first; i < end; ++i) {
            // In two columns the second card starts at 393 + 14 = 407 for width 800.
            const int left = static_cast<int>(i - first) * (cardWidth + cardGap);
            rects.append(QRect(left, top, cardWidth, rowHeight));
        }
        top += rowHeight + cardGap;
    }
    return rects;
}

void SummaryPage::placeCards() {
    if (empty_) {
        // The empty state fills the whole page.
        empty_->setGeometry(rect());
        return;
    }
    const QList<QRect> rects = cardRectsFor(width());
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        // Each widget's geometry extends past its visible rectangle by the shadow room.
        cards_[i]->setGeometry(rects[i].marginsAdded(shadowRoom()));
    }
}

int SummaryPage::heightForWidth(int width) const {
    if (empty_) {
        // The empty state reports its own preferred height, whatever the width.
        return empty_->sizeHint().height();
    }
    const QList<QRect> rects = cardRectsFor(width);
    // With neither cards nor an empty state there is nothing to measure.
    if (rects.isEmpty()) {
        return 0;
    }
    // The last card's shadow needs its room below the last row.
    return rects.last().bottom() + 1 + shadowRoom().bottom();
}

QSize SummaryPage::sizeHint() const {
    // At least 320 wide, so a page not yet sized still reports a usable height.
    const int width = std::max(this->width(), 320);
    return {width, heightForWidth(width)};
}

QSize SummaryPage::minimumSizeHint() const {
    // A zero minimum lets the parent shrink the page below its preferred size.
    return {0, 0};
}

void SummaryPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The card rectangles depend on the width, so they are recomputed on each resize.
    placeCards();
}
