/*
 * Computes where each part of a logbook card goes and remembers the resulting row heights.
 * LogbookCardStyle builds the fonts and fixed sizes once per view, measuring both button labels
 * through the widget's style and caching badge widths per text. layoutLogbookCard stacks the
 * title, meta, optional summary and optional evidence line in a text column beside the tile. It
 * puts the badge, the optional draft marker and the button in a right column. LogbookCardHeights
 * keeps one item height per logbook id for a single width and returns it again while the texts
 * that set it are unchanged.
 */
#include "macos/pages/logbook_card_layout.h"

#include "macos/pages/logbook_list_model.h"
#include "macos/style/card_style.h"
#include "macos/style/palette.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <QtMath>

#include <algorithm>

namespace {

// Side of the square tile, which is also the least height of the card's content.
constexpr int tileSize = 38;
// Gap between the tile and the texts, and between the texts and the right column.
constexpr int columnGap = 12;
constexpr int badgeToButton = 8;
constexpr int draftGap = 6;

} // namespace

// ---- LogbookCardStyle

LogbookCardStyle::LogbookCardStyle(const QWidget* widget)
    : titleFont(cardTextFont(uiFont(14, QFont::DemiBold))), metaFont(cardTextFont(uiFont(12))),
      summaryFont(cardTextFont(uiFont(13))), evidenceFont(cardTextFont(uiFont(11))),
      badgeFont(cardTextFont(statusBadgeFont())), buttonFont(uiFont(13)) {
    titleHeight = QFontMetricsF(titleFont).height();
    metaHeight = QFontMetricsF(metaFont).height();
    // Summary lines use the line spacing, which includes leading, since several lines are stacked;
    // the single lines use the plain height.
    summaryLineHeight = QFontMetricsF(summaryFont).lineSpacing();
    evidenceHeight = QFontMetricsF(evidenceFont).height();
    // The text height is rounded up before the padding is added, so badges get an integral height.
    badgeHeight = qCeil(QFontMetricsF(badgeFont).height()) + statusBadgePadding.top() +
                  statusBadgePadding.bottom();
    draftWidth = qCeil(QFontMetricsF(badgeFont).horizontalAdvance(QStringLiteral("Draf"))) +
                 statusBadgePadding.left() + statusBadgePadding.right();
    summaryWidths = std::make_unique<TextWidths>(summaryFont);
    // Both labels are measured once; buttonFor picks between them by whether the status counts as
    // graded.
    reviewButton = buttonSize(widget, LogbookListModel::reviewLabel(QString()));
    reReviewButton = buttonSize(widget, LogbookListModel::reviewLabel(QStringLiteral("dinilai")));
}

QSize LogbookCardStyle::buttonSize(const QWidget* widget, const QString& text) const {
    QStyleOptionButton option;
    option.initFrom(widget);
    option.text = text;
    option.fontMetrics = QFontMetrics(buttonFont);
    const QSize content(option.fontMetrics.horizontalAdvance(text), option.fontMetrics.height());
    QSize size = widget->style()->sizeFromContents(QStyle::CT_PushButton, &option, content, widget);
    // Whatever the style reports, a button is at least 24 wider than its text and at least 26
    // high.
    size.setWidth(std::max(size.width(), content.width() + 24));
    size.setHeight(std::max(size.height(), 26));
    return size;
}

int LogbookCardStyle::badgeWidth(const QString& status) const {
    auto found = badgeWidths_.constFind(status);
    if (found == badgeWidths_.cend()) {
        found =
            badgeWidths_.insert(status, qCeil(QFontMetricsF(badgeFont).horizontalAdvance(status)) +
                                            statusBadgePadding.left() + statusBadgePadding.right());
    }
    return *found;
}

QSize LogbookCardStyle::buttonFor(const WindowsLogbook& logbook) const {
    return isGradedStatus(logbook.status) ? reReviewButton : reviewButton;
}

// ---- layout

LogbookCardGeometry layoutLogbookCard(const WindowsLogbook& logbook, const QRect& item,
                                      const LogbookCardStyle& style, bool hasDraft,
                                      const QString& badge) {
    LogbookCardGeometry g;
    const qreal left = item.left() + logbookCardSideMargin + logbookCardInset;
    const qreal right = item.left() + item.width() - logbookCardSideMargin - logbookCardInset;
    const qreal top = item.top() + logbookCardItemTop + logbookCardInset;

    const QSize button = style.buttonFor(logbook);
    const int badgeWidth = style.badgeWidth(badge.isEmpty() ? logbook.status : badge);
    const int badgeRowWidth = badgeWidth + (hasDraft ? style.draftWidth + draftGap : 0);
    // The right column is as wide as the wider of the button and the badge row. For example, a 70
    // badge plus a 40 draft and the 6 gap gives 116 against a 90 button, so 116.
    const qreal rightColumn = std::max(button.width(), badgeRowWidth);
    const qreal textLeft = left + tileSize + columnGap;
    // Never narrower than 40. For example, at item width 400: left 20, right 380, textLeft 70, and
    // 380 − 116 − 12 − 70 gives 182.
    const qreal textWidth = std::max<qreal>(40, right - rightColumn - columnGap - textLeft);

    g.tile = QRectF(left, top, tileSize, tileSize);
    qreal y = top;
    g.title = QRectF(textLeft, y, textWidth, style.titleHeight);
    y += style.titleHeight + 2;
    g.meta = QRectF(textLeft, y, textWidth, style.metaHeight);
    y += style.metaHeight;
    const QStringView summary = LogbookListModel::shownSummary(logbook);
    // The summary block exists only for a non-empty shown summary; its height is its wrapped line
    // count times the line spacing.
    if (!summary.isEmpty()) {
        g.summaryText = wrapText(summary, textWidth, *style.summaryWidths);
        y += 6;
        g.summary = QRectF(textLeft, y, textWidth, g.summaryText.count * style.summaryLineHeight);
        y += g.summary.height();
    }
    if (!logbook.evidenceFiles.isEmpty()) {
        y += 6;
        g.evidence = QRectF(textLeft, y, textWidth, style.evidenceHeight);
        y += style.evidenceHeight;
    }
    const qreal leftBottom = y;

    // The badge hugs the top right, the draft marker sits left of it, and the button goes below
    // the badge.
    g.badge = QRectF(right - badgeWidth, top, badgeWidth, style.badgeHeight);
    if (hasDraft) {
        g.draft = QRectF(g.badge.left() - draftGap - style.draftWidth, top, style.draftWidth,
                         style.badgeHeight);
    }
    g.button = QRectF(right - button.width(), top + style.badgeHeight + badgeToButton,
                      button.width(), button.height());
    // The card ends below the lowest of the tile, the text column and the button, plus the inset.
    // For example, with the item at 0, top is 17; text ending at 77 gives bottom 91, card height
    // 88, and item height 88 + 3 + 11 = 102.
    const qreal contentBottom =
        std::max({top + tileSize, leftBottom, g.button.bottom()}) + logbookCardInset;
    const qreal cardTop = item.top() + logbookCardItemTop;
    g.card = QRectF(item.left() + logbookCardSideMargin, cardTop,
                    item.width() - 2 * logbookCardSideMargin, qCeil(contentBottom - cardTop));
    g.itemHeight = qCeil(g.card.height()) + logbookCardItemTop + logbookCardItemBottom;
    return g;
}

// ---- LogbookCardHeights

LogbookCardHeights& LogbookCardHeights::shared() {
    // Created on first use and shared by every caller for the life of the process.
    static LogbookCardHeights heights;
    return heights;
}

void LogbookCardHeights::clear() {
    heights_.clear();
}

int LogbookCardHeights::heightOf(const WindowsLogbook& logbook, int width, int rows,
                                 const LogbookCardStyle& style, bool hasDraft,
                                 const QString& badge) {
    // Everything is forgotten at a new width, and the logbooks of old loads once there are
    // many more than a page shows.
    if (width != width_ || heights_.size() > std::max(50000, 4 * rows)) {
        heights_.clear();
        width_ = width;
    }
    // Reserve only right after a clear, when the map starts filling again.
    if (heights_.isEmpty()) {
        heights_.reserve(rows);
    }
    auto found = heights_.find(logbook.id);
    // Title and meta are single elided lines of fixed height, so only the summary, the evidence
    // count, the status, the draft flag and the badge decide whether a stored height still holds.
    if (found != heights_.end() && found->evidenceCount == logbook.evidenceFiles.size() &&
        found->summary == logbook.summary && found->status == logbook.status &&
        found->hasDraft == hasDraft && found->badge == badge) {
        // The same texts, perhaps from a newer reply: keep the newer ones, let the old go.
        found->summary = logbook.summary;
        found->status = logbook.status;
        return found->height;
    }
    // Measured at the origin with this width. insert replaces any stale entry for the same id.
    const int height =
        layoutLogbookCard(logbook, QRect(0, 0, width, 0), style, hasDraft, badge).itemHeight;
    heights_.insert(logbook.id, Measured{logbook.summary, logbook.status,
                                         logbook.evidenceFiles.size(), hasDraft, badge, height});
    return height;
}
