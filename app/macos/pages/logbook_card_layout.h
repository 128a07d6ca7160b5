#pragma once

#include "macos/components/card_text.h"
#include "windows/windows_models.h"

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QSize>

#include <memory>

class QWidget;

// Where everything of a logbook card goes. The card view measures row heights and finds the
// button under the pointer with it, and the delegate paints along it, so both agree.

// The room of a row around its card: the sides and the top keep space for the card's
// shadow, and the bottom makes the next card start 14 below.
inline constexpr int logbookCardSideMargin = 6;
inline constexpr int logbookCardItemTop = 3;
inline constexpr int logbookCardItemBottom = 11;
// The space inside the card around its content.
inline constexpr int logbookCardInset = 14;

// The fonts and the sizes that every card of one view shares, made once per view.
struct LogbookCardStyle {
    QFont titleFont;
    QFont metaFont;
    QFont summaryFont;
    QFont evidenceFont;
    QFont badgeFont;
    QFont buttonFont;
    qreal titleHeight = 0;
    qreal metaHeight = 0;
    qreal summaryLineHeight = 0;
    qreal evidenceHeight = 0;
    int badgeHeight = 0;
    int draftWidth = 0;   // "Draf"
    QSize reviewButton;   // "Beri nilai"
    QSize reReviewButton; // "Nilai ulang"
    std::unique_ptr<TextWidths> summaryWidths;

    // Sizes the button in the style of `widget`.
    explicit LogbookCardStyle(const QWidget* widget);

    int badgeWidth(const QString& status) const;
    QSize buttonFor(const WindowsLogbook& logbook) const;

private:
    QSize buttonSize(const QWidget* widget, const QString& text) const;

    mutable QHash<QString, int> badgeWidths_;
};

// The parts of one card, in the coordinates of the row's item.
struct LogbookCardGeometry {
    QRectF card;
    QRectF tile;
    QRectF title;
    QRectF meta;
    QRectF summary;
    QRectF evidence;
    QRectF badge;
    // "Draf" beside the badge; empty when the logbook has no draft.
    QRectF draft;
    QRectF button;
    WrappedText summaryText;
    int itemHeight = 0;
};

// The card of `logbook` in a row whose item starts at `item`'s top left and is `item`'s
// width wide (its height is the result's); `hasDraft` adds the marker "Draf". `badge` is the
// badge's text in place of the status ("Menunggu kirim"), or empty for the status.
LogbookCardGeometry layoutLogbookCard(const WindowsLogbook& logbook, const QRect& item,
                                      const LogbookCardStyle& style, bool hasDraft = false,
                                      const QString& badge = {});

// The heights of the cards as last measured, per logbook, shared by every page: a reload or
// a keystroke in the search lays out the same logbooks again, possibly in a new page. A
// height is used again while the texts it depends on are unchanged.
class LogbookCardHeights {
public:
    static LogbookCardHeights& shared();

    // The height of the item of `logbook` at `width`, in a list of `rows` logbooks.
    int heightOf(const WindowsLogbook& logbook, int width, int rows, const LogbookCardStyle& style,
                 bool hasDraft = false, const QString& badge = {});
    // Forgets every height, after the fonts or the style changed.
    void clear();

private:
    struct Measured {
        QString summary;
        QString status;
        qsizetype evidenceCount = 0;
        bool hasDraft = false;
        QString badge;
        int height = 0;
    };

    QHash<qint64, Measured> heights_;
    int width_ = -1;
};
