/*
 * Sizes and paints one row of the logbook card view. Both sizeHint and paint take the row's
 * logbook, its draft flag and its badge text from the view's model, and ask for the height or lay
 * the card out from the view's item width and card style. Measuring and painting therefore agree.
 * paint draws, in order: the card background blended by the row's hover progress, an optional
 * focus ring, the tinted tile with a document glyph, the elided texts, the status badge, the
 * optional "Draf" badge and a push button drawn by the widget style. Hover and press come from the
 * view, per row.
 */
#include "macos/pages/logbook_card_delegate.h"

#include "macos/components/cards.h"
#include "macos/pages/logbook_card_view.h"
#include "macos/pages/logbook_list_model.h"
#include "macos/style/card_style.h"
#include "macos/style/palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// The document on the card's tile, filled, on a 24-unit grid.
void paintFilledDocument(QPainter& painter, const QRectF& rect, const QColor& color,
                         const QColor& cutout) {
    // Everything below is in 24-unit grid coordinates: the translate and scale map the grid onto
    // `rect`, so a 20 × 20 rect gives 20/24 ≈ 0.83 pixels per unit. save/restore keeps this
    // transform away from the caller's painter.
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / 24.0, rect.height() / 24.0);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    page.moveTo(5, 2.5);
    page.lineTo(13.5, 2.5);
    page.lineTo(19.5, 8.5);
    page.lineTo(19.5, 21.5);
    page.lineTo(5, 21.5);
    page.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(page);
    QPainterPath fold;
    fold.moveTo(13.5, 2.5);
    fold.lineTo(13.5, 8.5);
    fold.lineTo(19.5, 8.5);
    fold.closeSubpath();
    // The fold corner is painted over the page in the cutout colour at 55% so it reads as turned
    // down; the two round-capped strokes below, in the full cutout colour, stand for lines of
    // text.
    painter.setBrush(withOpacity(cutout, 0.55));
    painter.drawPath(fold);
    painter.setPen(QPen(cutout, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(8.5, 12.5), QPointF(16, 12.5));
    painter.drawLine(QPointF(8.5, 16.5), QPointF(16, 16.5));
    painter.restore();
}

} // namespace

LogbookCardDelegate::LogbookCardDelegate(LogbookCardView* view)
    : QAbstractItemDelegate(view), view_(view) {}

// The option is ignored: the width is always the view's item width. The draft flag and badge text
// must be the same ones paint passes to the layout, or the row height would not match the painted
// card.
QSize LogbookCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int width = view_->itemWidth();
    const LogbookListModel* model = view_->logbookModel();
    return {width, view_->itemHeight(model->logbookAt(index.row()), width,
                                     model->hasDraft(index.row()), model->badgeText(index.row()))};
}

void LogbookCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const int row = index.row();
    const WindowsLogbook& logbook = view_->logbookModel()->logbookAt(row);
    const LogbookCardStyle& style = view_->cardStyle();
    // Only the item's top left and width are given; the zero height is fine because the layout
    // derives the height itself.
    const LogbookCardGeometry g = layoutLogbookCard(
        logbook, QRect(option.rect.topLeft(), QSize(view_->itemWidth(), 0)), style,
        view_->logbookModel()->hasDraft(row), view_->logbookModel()->badgeText(row));
    const QWidget* w = view_;
    // The appearance picks stronger tints in dark mode: tile 0.2 against 0.1, draft fill 0.16
    // against 0.08, and surfaceAlt instead of surface for the glyph's cutout.
    const bool dark = isDark(w);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    // The card, as HoverCard draws it.
    view_->cardBackgrounds().paint(*painter, g.card, view_->hoverProgress(row));
    if (view_->showsFocusRing(row)) {
        paintCardFocusRing(*painter, g.card, w);
    }

    // The tile with the document.
    const QColor accentColor = accent(w);
    painter->setPen(Qt::NoPen);
    painter->setBrush(withOpacity(accentColor, dark ? 0.2 : 0.1));
    painter->drawRoundedRect(g.tile, 9, 9);
    // Inset by 9 on each side, so the 38-unit tile from the layout holds a 20 × 20 glyph centred
    // in it.
    paintFilledDocument(*painter, g.tile.adjusted(9, 9, -9, -9), accentColor,
                        dark ? surfaceAlt(w) : surface(w));

    // The texts.
    const auto line = [painter](const QRectF& rect, const QFont& font, const QColor& color,
                                const QString& text) {
        painter->setFont(font);
        painter->setPen(color);
        // Each single-line text is elided at its rectangle's width with the font it is painted in,
        // so a long title or participant name ends in an ellipsis instead of running into the
        // right column.
        const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    };
    line(g.title, style.titleFont, textPrimary(w), logbook.title);
    line(g.meta, style.metaFont, textSecondary(w),
         logbook.participant + QStringLiteral(" • ") + logbook.date);
    // The summary is painted only when the layout produced lines, and paintWrappedText gets the
    // same shown summary that layoutLogbookCard wrapped, so the line breaks match.
    if (g.summaryText.count > 0) {
        painter->setFont(style.summaryFont);
        painter->setPen(textPrimary(w));
        paintWrappedText(*painter, g.summary.topLeft(), g.summary.width(), style.summaryLineHeight,
                         g.summaryText, LogbookListModel::shownSummary(logbook));
    }
    if (!g.evidence.isEmpty()) {
        line(g.evidence, style.evidenceFont, textSecondary(w),
             LogbookListModel::evidenceCountText(logbook.evidenceFiles.size()));
    }

    // The status badge, as StatusBadge draws it; a grade waiting in the outbox says so in its
    // place.
    const LogbookListModel::OutboxMark mark = view_->logbookModel()->outboxMark(row);
    // A failed outbox entry wins over a pending one; only without either does the logbook's own
    // status pick the tone.
    const Tone tone = mark == LogbookListModel::OutboxMark::failed    ? Tone::error
                      : mark == LogbookListModel::OutboxMark::pending ? Tone::queued
                                                                      : statusTone(logbook.status);
    painter->setPen(Qt::NoPen);
    painter->setBrush(statusBadgeBackground(tone, w));
    painter->drawRoundedRect(g.badge, statusBadgeRadius, statusBadgeRadius);
    painter->setFont(style.badgeFont);
    painter->setPen(toneColor(tone, w));
    const QString badge = view_->logbookModel()->badgeText(row);
    // The same text choice as in the layout (badge text, else the status), so the text fits the
    // measured badge width.
    painter->drawText(g.badge, Qt::AlignCenter | Qt::TextSingleLine,
                      badge.isEmpty() ? logbook.status : badge);

    // "Draf": an outlined badge in the accent, for what was typed and not yet saved.
    if (!g.draft.isEmpty()) {
        const QColor accentTone = accent(w);
        // The rectangle is inset by half the 0.8 pen width so the outline stays inside g.draft.
        painter->setPen(QPen(withOpacity(accentTone, 0.6), 0.8));
        painter->setBrush(withOpacity(accentTone, dark ? 0.16 : 0.08));
        painter->drawRoundedRect(g.draft.adjusted(0.4, 0.4, -0.4, -0.4), statusBadgeRadius,
                                 statusBadgeRadius);
        painter->setPen(accentTone);
        painter->drawText(g.draft, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Draf"));
    }

    // The button, in the platform's push-button look.
    QStyleOptionButton button;
    // initFrom takes the view's palette, direction and font state. The state is then set outright:
    // always enabled, sunken while pressed and raised otherwise, plus mouse-over while hovered.
    button.initFrom(view_);
    button.rect = g.button.toRect();
    button.text = LogbookListModel::reviewLabel(logbook.status);
    button.fontMetrics = QFontMetrics(style.buttonFont);
    button.state = QStyle::State_Enabled |
                   (view_->isButtonPressed(row) ? QStyle::State_Sunken : QStyle::State_Raised);
    if (view_->isButtonHovered(row)) {
        button.state |= QStyle::State_MouseOver;
    }
    // The button never shows a focus frame of its own; keyboard focus is shown by the card's focus
    // ring.
    button.state &= ~QStyle::State_HasFocus;
    // Set on the painter as well as in fontMetrics, for styles that draw the label with the
    // painter's font.
    painter->setFont(style.buttonFont);
    view_->style()->drawControl(QStyle::CE_PushButton, &button, painter, view_);
    // Undoes the render hints, pen, brush and font set for this row.
    painter->restore();
}
