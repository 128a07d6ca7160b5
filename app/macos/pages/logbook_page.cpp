#include "macos/pages/logbook_page.h"

#include "macos/components/buttons.h"
#include "macos/components/cards.h"
#include "macos/components/components.h"
#include "macos/style/accessibility_settings.h"
#include "macos/style/palette.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

#include <array>
#include <cmath>

namespace {

// Card geometry. The item of a row is the card plus the room around it: the sides and the
// top keep space for the card's shadow, and the bottom makes the next card start 14 below.
constexpr int sideMargin = 6;
constexpr int itemTop = 3;
constexpr int itemBottom = 11;
constexpr int cardInset = 14;
constexpr int tileSize = 38;
constexpr int columnGap = 12;
constexpr int badgeToButton = 8;
constexpr int summaryLines = 3;
constexpr qreal cardRadius = 8;
constexpr int hoverDurationMs = 150;

// A graded logbook: its status reads "dinilai" in any letter case. Compared without making a
// lower-case copy, as it runs for every row of a layout.
bool isGraded(const QString& status) {
    return status.size() == 7 && status.compare(u"dinilai", Qt::CaseInsensitive) == 0;
}

// Summed advances of single characters, for measuring thousands of texts without shaping
// them. The card fonts have kerning off, so what is painted matches the sum.
class TextWidths {
public:
    explicit TextWidths(const QFont& font) : metrics_(font) {
        for (char32_t c = 0; c < ascii_.size(); ++c) {
            ascii_[c] = c < 0x20 ? metrics_.horizontalAdvance(QLatin1Char(' '))
                                 : metrics_.horizontalAdvance(QChar(c));
        }
    }

    // The advance of the character at `i`, which moves past it (a surrogate pair is one
    // character).
    qreal advanceAt(QStringView text, qsizetype& i) const {
        const QChar c = text[i];
        if (c.unicode() < ascii_.size()) [[likely]] {
            ++i;
            return ascii_[c.unicode()];
        }
        char32_t code = c.unicode();
        qsizetype length = 1;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1]);
            length = 2;
        }
        const QStringView character = text.mid(i, length);
        i += length;
        auto found = others_.constFind(code);
        if (found == others_.cend()) {
            found = others_.insert(code, metrics_.horizontalAdvance(character.toString()));
        }
        return *found;
    }

    // The advance of an ASCII character.
    qreal ascii(char16_t c) const { return ascii_[c]; }

private:
    QFontMetricsF metrics_;
    std::array<qreal, 128> ascii_{};
    mutable QHash<char32_t, qreal> others_;
};

// A text broken into at most three lines at blanks (inside a word only when the word alone
// is wider than a line), with the explicit line breaks kept.
struct WrappedText {
    std::array<QStringView, summaryLines> lines;
    int count = 0;
    // More text follows the last line: it is painted with an ellipsis.
    bool truncated = false;
    // Where the last line begins in the text.
    qsizetype lastLineStart = 0;
};

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r';
}

WrappedText wrapText(QStringView text, qreal width, const TextWidths& widths) {
    WrappedText wrapped;
    const char16_t* chars = text.utf16();
    const qsizetype length = text.size();
    qsizetype position = 0;
    while (position < length && wrapped.count < summaryLines) {
        const qsizetype lineStart = position;
        qsizetype lineEnd = length;
        qsizetype next = length;
        qsizetype lastBlank = -1;
        qreal lineWidth = 0;
        qsizetype i = position;
        while (i < length) {
            const char16_t c = chars[i];
            qsizetype after = i + 1;
            qreal advance;
            if (c > 0x20 && c < 0x80) [[likely]] {
                // Printable ASCII, the bulk of every text: one table lookup.
                advance = widths.ascii(c);
            } else if (c == u'\n') {
                lineEnd = i;
                next = i + 1;
                break;
            } else {
                after = i;
                advance = widths.advanceAt(text, after);
            }
            if (lineWidth + advance > width && i > lineStart) {
                if (isBlank(c)) {
                    lineEnd = i;
                    next = i + 1;
                } else if (lastBlank > lineStart) {
                    lineEnd = lastBlank;
                    next = lastBlank + 1;
                } else {
                    lineEnd = i;
                    next = i;
                }
                // Blanks where a line was wrapped are not carried to the next line.
                while (next < length && isBlank(chars[next])) {
                    ++next;
                }
                break;
            }
            if (isBlank(c)) {
                lastBlank = i;
            }
            lineWidth += advance;
            i = after;
        }
        wrapped.lastLineStart = lineStart;
        wrapped.lines[wrapped.count++] = text.mid(lineStart, lineEnd - lineStart);
        position = next;
    }
    wrapped.truncated = position < length;
    return wrapped;
}

// The fonts and the sizes that every card shares, made once per view.
struct CardStyle {
    QFont titleFont = uiFont(14, QFont::DemiBold);
    QFont metaFont = uiFont(12);
    QFont summaryFont = uiFont(13);
    QFont evidenceFont = uiFont(11);
    QFont badgeFont = uiFont(10, QFont::DemiBold);
    QFont buttonFont = uiFont(13);
    qreal titleHeight = 0;
    qreal metaHeight = 0;
    qreal summaryLineHeight = 0;
    qreal evidenceHeight = 0;
    int badgeHeight = 0;
    QSize reviewButton;   // "Beri nilai"
    QSize reReviewButton; // "Nilai ulang"
    std::unique_ptr<TextWidths> summaryWidths;
    mutable QHash<QString, int> badgeWidths;

    explicit CardStyle(const QWidget* widget) {
        for (QFont* font : {&titleFont, &metaFont, &summaryFont, &evidenceFont, &badgeFont}) {
            font->setKerning(false);
        }
        titleHeight = QFontMetricsF(titleFont).height();
        metaHeight = QFontMetricsF(metaFont).height();
        summaryLineHeight = QFontMetricsF(summaryFont).lineSpacing();
        evidenceHeight = QFontMetricsF(evidenceFont).height();
        badgeHeight = qCeil(QFontMetricsF(badgeFont).height()) + 4;
        summaryWidths = std::make_unique<TextWidths>(summaryFont);
        reviewButton = buttonSize(widget, LogbookPage::reviewLabel(QString()));
        reReviewButton = buttonSize(widget, LogbookPage::reviewLabel(QStringLiteral("dinilai")));
    }

    QSize buttonSize(const QWidget* widget, const QString& text) const {
        QStyleOptionButton option;
        option.initFrom(widget);
        option.text = text;
        option.fontMetrics = QFontMetrics(buttonFont);
        const QSize content(option.fontMetrics.horizontalAdvance(text),
                            option.fontMetrics.height());
        QSize size =
            widget->style()->sizeFromContents(QStyle::CT_PushButton, &option, content, widget);
        size.setWidth(std::max(size.width(), content.width() + 24));
        size.setHeight(std::max(size.height(), 26));
        return size;
    }

    int badgeWidth(const QString& status) const {
        auto found = badgeWidths.constFind(status);
        if (found == badgeWidths.cend()) {
            found = badgeWidths.insert(
                status, qCeil(QFontMetricsF(badgeFont).horizontalAdvance(status)) + 12);
        }
        return *found;
    }

    QSize buttonFor(const WindowsLogbook& logbook) const {
        return isGraded(logbook.status) ? reReviewButton : reviewButton;
    }
};

// Where everything of one card goes, for an item at `item`.
struct CardGeometry {
    QRectF card;
    QRectF tile;
    QRectF title;
    QRectF meta;
    QRectF summary;
    QRectF evidence;
    QRectF badge;
    QRectF button;
    WrappedText summaryText;
    int itemHeight = 0;
};

QStringView summaryOf(const WindowsLogbook& logbook) {
    return QStringView(logbook.summary).trimmed();
}

CardGeometry layoutCard(const WindowsLogbook& logbook, const QRect& item, const CardStyle& style) {
    CardGeometry g;
    const qreal left = item.left() + sideMargin + cardInset;
    const qreal right = item.left() + item.width() - sideMargin - cardInset;
    const qreal top = item.top() + itemTop + cardInset;

    const QSize button = style.buttonFor(logbook);
    const int badgeWidth = style.badgeWidth(logbook.status);
    const qreal rightColumn = std::max(button.width(), badgeWidth);
    const qreal textLeft = left + tileSize + columnGap;
    const qreal textWidth = std::max<qreal>(40, right - rightColumn - columnGap - textLeft);

    g.tile = QRectF(left, top, tileSize, tileSize);
    qreal y = top;
    g.title = QRectF(textLeft, y, textWidth, style.titleHeight);
    y += style.titleHeight + 2;
    g.meta = QRectF(textLeft, y, textWidth, style.metaHeight);
    y += style.metaHeight;
    const QStringView summary = summaryOf(logbook);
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

    g.badge = QRectF(right - badgeWidth, top, badgeWidth, style.badgeHeight);
    g.button = QRectF(right - button.width(), top + style.badgeHeight + badgeToButton,
                      button.width(), button.height());
    const qreal contentBottom =
        std::max({top + tileSize, leftBottom, g.button.bottom()}) + cardInset;
    const qreal cardTop = item.top() + itemTop;
    g.card = QRectF(item.left() + sideMargin, cardTop, item.width() - 2 * sideMargin,
                    qCeil(contentBottom - cardTop));
    g.itemHeight = qCeil(g.card.height()) + itemTop + itemBottom;
    return g;
}

QColor mix(const QColor& from, const QColor& to, qreal t) {
    const auto lerp = [t](qreal a, qreal b) { return a + (b - a) * t; };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

// The document on the card's tile, filled, on a 24-unit grid.
void paintFilledDocument(QPainter& painter, const QRectF& rect, const QColor& color,
                         const QColor& cutout) {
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
    painter.setBrush(withOpacity(cutout, 0.55));
    painter.drawPath(fold);
    painter.setPen(QPen(cutout, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(8.5, 12.5), QPointF(16, 12.5));
    painter.drawLine(QPointF(8.5, 16.5), QPointF(16, 16.5));
    painter.restore();
}

// The card's background is painted from a small template (shadow, rounded corners,
// hairline border) cut in nine: the corners as they are, the edges stretched along the card,
// the middle filled. Painting the blurred shadow and the border afresh for every card is by
// far the most expensive part of a frame.
constexpr int templateRoomSide = 16;   // shadow room left, right and above the card
constexpr int templateRoomBottom = 20; // below the card: the lifted shadow falls 4 further
constexpr int templateCard = 64;       // side of the card inside the template
constexpr int sliceInset = 24;         // how far into the card the corner pieces reach

QPixmap makeCardTemplate(const QColor& background, const QColor& border, qreal shadowOpacity,
                         qreal blur, qreal offset, qreal dpr) {
    const QSize size(2 * templateRoomSide + templateCard,
                     templateRoomSide + templateCard + templateRoomBottom);
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(templateRoomSide, templateRoomSide, templateCard, templateCard);
    paintSoftShadow(painter, card, cardRadius, QColor(0, 0, 0, qRound(shadowOpacity * 255)), blur,
                    offset);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(card, cardRadius, cardRadius);
    painter.setPen(QPen(border, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card.adjusted(0.25, 0.25, -0.25, -0.25), cardRadius, cardRadius);
    return pixmap;
}

void paintCardBackground(QPainter& painter, const QRectF& card, const QPixmap& source,
                         const QColor& background) {
    const qreal dpr = source.devicePixelRatio();
    const qreal left = templateRoomSide + sliceInset;
    const qreal top = templateRoomSide + sliceInset;
    const qreal right = templateRoomSide + sliceInset;
    const qreal bottom = templateRoomBottom + sliceInset;
    const QRectF outer =
        card.adjusted(-templateRoomSide, -templateRoomSide, templateRoomSide, templateRoomBottom);
    const QSizeF sourceSize = QSizeF(source.size()) / dpr;
    // Columns and rows of the nine pieces, in the target and in the template.
    const std::array<qreal, 4> xs{outer.left(), outer.left() + left, outer.right() - right,
                                  outer.right()};
    const std::array<qreal, 4> ys{outer.top(), outer.top() + top, outer.bottom() - bottom,
                                  outer.bottom()};
    const std::array<qreal, 4> sx{0, left, sourceSize.width() - right, sourceSize.width()};
    const std::array<qreal, 4> sy{0, top, sourceSize.height() - bottom, sourceSize.height()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF target(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            if (target.width() <= 0 || target.height() <= 0) {
                continue;
            }
            if (row == 1 && column == 1) {
                painter.fillRect(target, background);
                continue;
            }
            const QRectF from(QPointF(sx[column] * dpr, sy[row] * dpr),
                              QPointF(sx[column + 1] * dpr, sy[row + 1] * dpr));
            painter.drawPixmap(target, source, from);
        }
    }
}

// The heights of the cards as last measured, per logbook, shared by every page: a reload or
// a keystroke in the search lays out the same logbooks again, possibly in a new page. A height
// is used again while the texts it depends on are unchanged.
struct MeasuredHeight {
    QString summary;
    QString status;
    qsizetype evidenceCount = 0;
    int height = 0;
};

struct MeasuredHeights {
    QHash<qint64, MeasuredHeight> heights;
    int width = -1;

    // Everything is forgotten at a new width, and the logbooks of old loads once there are
    // many more than a page shows.
    void prepare(int newWidth, int rows) {
        if (newWidth != width || heights.size() > std::max(50000, 4 * rows)) {
            heights.clear();
            width = newWidth;
        }
        if (heights.isEmpty()) {
            heights.reserve(rows);
        }
    }
};

MeasuredHeights& measuredHeights() {
    static MeasuredHeights shared;
    return shared;
}

} // namespace

// ---- the list view that shows the cards

class LogbookCardView final : public QListView {
public:
    using Activate = std::function<void(int row)>;

    explicit LogbookCardView(QWidget* parent = nullptr);

    void setOnActivate(Activate onActivate) { onActivate_ = std::move(onActivate); }
    LogbookListModel* logbookModel() const { return static_cast<LogbookListModel*>(model()); }
    const CardStyle& cardStyle() const;

    CardGeometry geometryAt(int row) const;
    qreal hoverProgress(int row) const { return hoverProgress_.value(row, 0.0); }
    bool isButtonPressed(int row) const { return pressedRow_ == row && pressedOnButton_; }
    bool isButtonHovered(int row) const { return hoverRow_ == row && hoverOnButton_; }
    bool showsFocusRing(int row) const {
        return keyboardFocus_ && hasFocus() && currentIndex().row() == row;
    }
    // Forgets the pointer and the presses after the rows were replaced.
    void forgetRows();
    // The height of the item of `logbook` at `width`, remembered per logbook: a reload or a
    // keystroke in the search lays out the same logbooks again.
    int itemHeight(const WindowsLogbook& logbook, int width) const;
    // The width of every row's item.
    int itemWidth() const;
    // The background of a card at a hover progress, for painting on `device`.
    const QPixmap& cardTemplate(qreal progress, const QPaintDevice* device) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The row whose card is under `position` (viewport coordinates), or -1.
    int cardAt(const QPoint& position, bool* onButton = nullptr) const;
    void setHover(int row, bool onButton);
    void animateHover(int row, qreal target);
    void updateRow(int row);
    void activate(int row);

    Activate onActivate_;
    mutable std::unique_ptr<CardStyle> style_;
    mutable QHash<int, QPixmap> cardTemplates_;
    int laidOutWidth_ = -1;
    int hoverRow_ = -1;
    bool hoverOnButton_ = false;
    int pressedRow_ = -1;
    bool pressedOnButton_ = false;
    bool keyboardFocus_ = false;
    QHash<int, qreal> hoverProgress_;
    QHash<int, QVariantAnimation*> hoverAnimations_;
};

namespace {

// Paints one card: the HoverCard look with the pointer's lift, the tile, the texts, the
// status badge and the button.
class LogbookCardDelegate final : public QAbstractItemDelegate {
public:
    explicit LogbookCardDelegate(LogbookCardView* view)
        : QAbstractItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = view_->itemWidth();
        return {width, view_->itemHeight(view_->logbookModel()->logbookAt(index.row()), width)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.row();
        const WindowsLogbook& logbook = view_->logbookModel()->logbookAt(row);
        const CardStyle& style = view_->cardStyle();
        const CardGeometry g =
            layoutCard(logbook, QRect(option.rect.topLeft(), QSize(view_->itemWidth(), 0)), style);
        const QWidget* w = view_;
        const bool dark = isDark(w);
        const qreal t = view_->hoverProgress(row);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);

        // The card, as HoverCard draws it.
        paintCardBackground(*painter, g.card, view_->cardTemplate(t, painter->device()),
                            mix(surface(w), surfaceAlt(w), t));
        if (view_->showsFocusRing(row)) {
            painter->setPen(QPen(withOpacity(accent(w), 0.6), 2));
            painter->drawRoundedRect(g.card.adjusted(1, 1, -1, -1), cardRadius - 1, cardRadius - 1);
        }

        // The tile with the document.
        const QColor accentColor = accent(w);
        painter->setPen(Qt::NoPen);
        painter->setBrush(withOpacity(accentColor, dark ? 0.2 : 0.1));
        painter->drawRoundedRect(g.tile, 9, 9);
        paintFilledDocument(*painter, g.tile.adjusted(9, 9, -9, -9), accentColor,
                            dark ? surfaceAlt(w) : surface(w));

        // The texts.
        const auto line = [painter](const QRectF& rect, const QFont& font, const QColor& color,
                                    const QString& text) {
            painter->setFont(font);
            painter->setPen(color);
            const QString shown =
                QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
            painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        };
        line(g.title, style.titleFont, textPrimary(w), logbook.title);
        line(g.meta, style.metaFont, textSecondary(w),
             logbook.participant + QStringLiteral(" • ") + logbook.date);
        if (g.summaryText.count > 0) {
            painter->setFont(style.summaryFont);
            painter->setPen(textPrimary(w));
            const QStringView summary = summaryOf(logbook);
            for (int i = 0; i < g.summaryText.count; ++i) {
                const QRectF rect(g.summary.left(), g.summary.top() + i * style.summaryLineHeight,
                                  g.summary.width(), style.summaryLineHeight);
                QString text;
                if (i == g.summaryText.count - 1 && g.summaryText.truncated) {
                    // The rest of the text on one line, cut with an ellipsis.
                    QString rest = summary.mid(g.summaryText.lastLineStart).toString();
                    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
                    text = QFontMetricsF(style.summaryFont)
                               .elidedText(rest, Qt::ElideRight, rect.width());
                } else {
                    text = g.summaryText.lines[i].toString();
                }
                text.replace(QLatin1Char('\t'), QLatin1Char(' '));
                painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                  text);
            }
        }
        if (!g.evidence.isEmpty()) {
            line(g.evidence, style.evidenceFont, textSecondary(w),
                 LogbookPage::evidenceCountText(logbook.evidenceFiles.size()));
        }

        // The status badge, as StatusBadge draws it.
        const QColor tone = toneColor(isGraded(logbook.status) ? Tone::graded : Tone::pending, w);
        painter->setPen(Qt::NoPen);
        painter->setBrush(withOpacity(tone, 0.12));
        painter->drawRoundedRect(g.badge, 4, 4);
        painter->setFont(style.badgeFont);
        painter->setPen(tone);
        painter->drawText(g.badge, Qt::AlignCenter | Qt::TextSingleLine, logbook.status);

        // The button, in the platform's push-button look.
        QStyleOptionButton button;
        button.initFrom(view_);
        button.rect = g.button.toRect();
        button.text = LogbookPage::reviewLabel(logbook.status);
        button.fontMetrics = QFontMetrics(style.buttonFont);
        button.state = QStyle::State_Enabled |
                       (view_->isButtonPressed(row) ? QStyle::State_Sunken : QStyle::State_Raised);
        if (view_->isButtonHovered(row)) {
            button.state |= QStyle::State_MouseOver;
        }
        button.state &= ~QStyle::State_HasFocus;
        painter->setFont(style.buttonFont);
        view_->style()->drawControl(QStyle::CE_PushButton, &button, painter, view_);
        painter->restore();
    }

private:
    LogbookCardView* view_;
};

} // namespace

LogbookCardView::LogbookCardView(QWidget* parent) : QListView(parent) {
    setItemDelegate(new LogbookCardDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setLayoutMode(QListView::SinglePass);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
}

const CardStyle& LogbookCardView::cardStyle() const {
    if (!style_) {
        style_ = std::make_unique<CardStyle>(this);
    }
    return *style_;
}

int LogbookCardView::itemHeight(const WindowsLogbook& logbook, int width) const {
    MeasuredHeights& cache = measuredHeights();
    cache.prepare(width, model()->rowCount());
    auto found = cache.heights.find(logbook.id);
    if (found != cache.heights.end() && found->evidenceCount == logbook.evidenceFiles.size() &&
        found->summary == logbook.summary && found->status == logbook.status) {
        // The same texts, perhaps from a newer reply: keep the newer ones, let the old go.
        found->summary = logbook.summary;
        found->status = logbook.status;
        return found->height;
    }
    const int height = layoutCard(logbook, QRect(0, 0, width, 0), cardStyle()).itemHeight;
    cache.heights.insert(logbook.id, MeasuredHeight{logbook.summary, logbook.status,
                                                    logbook.evidenceFiles.size(), height});
    return height;
}

const QPixmap& LogbookCardView::cardTemplate(qreal progress, const QPaintDevice* device) const {
    const qreal dpr = device ? device->devicePixelRatioF() : devicePixelRatioF();
    const int step = qRound(std::clamp<qreal>(progress, 0, 1) * 32);
    const int key = step | (qRound(dpr * 8) << 8);
    auto found = cardTemplates_.constFind(key);
    if (found == cardTemplates_.cend()) {
        const qreal t = step / 32.0;
        const QWidget* w = this;
        const qreal shadow = isDark(w) ? 0.16 + 0.10 * t : 0.045 + 0.045 * t;
        found = cardTemplates_.insert(key, makeCardTemplate(mix(surface(w), surfaceAlt(w), t),
                                                            divider(w), shadow, 2 + 10 * t,
                                                            1 + 3 * t, dpr));
    }
    return *found;
}

CardGeometry LogbookCardView::geometryAt(int row) const {
    if (!model() || row < 0 || row >= model()->rowCount()) {
        return {};
    }
    const QRect item = visualRect(model()->index(row, 0));
    return layoutCard(logbookModel()->logbookAt(row), QRect(item.topLeft(), QSize(itemWidth(), 0)),
                      cardStyle());
}

int LogbookCardView::cardAt(const QPoint& position, bool* onButton) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) {
        return -1;
    }
    const CardGeometry g = geometryAt(index.row());
    if (!g.card.contains(position)) {
        return -1;
    }
    if (onButton) {
        *onButton = g.button.contains(position);
    }
    return index.row();
}

void LogbookCardView::updateRow(int row) {
    if (model() && row >= 0 && row < model()->rowCount()) {
        // With the room of the lifted shadow, which reaches into the neighbours' margins.
        viewport()->update(visualRect(model()->index(row, 0))
                               .adjusted(0, -templateRoomSide, 0, templateRoomBottom));
    }
}

void LogbookCardView::forgetRows() {
    for (QVariantAnimation* animation : std::as_const(hoverAnimations_)) {
        animation->stop();
        animation->deleteLater();
    }
    hoverAnimations_.clear();
    hoverProgress_.clear();
    hoverRow_ = -1;
    hoverOnButton_ = false;
    pressedRow_ = -1;
    pressedOnButton_ = false;
    viewport()->unsetCursor();
}

void LogbookCardView::animateHover(int row, qreal target) {
    if (row < 0) {
        return;
    }
    if (QVariantAnimation* running = hoverAnimations_.take(row)) {
        running->stop();
        running->deleteLater();
    }
    if (motionReduced(this)) {
        if (target > 0) {
            hoverProgress_.insert(row, target);
        } else {
            hoverProgress_.remove(row);
        }
        updateRow(row);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(hoverDurationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(hoverProgress_.value(row, 0.0));
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, row](const QVariant& value) {
        hoverProgress_.insert(row, value.toReal());
        updateRow(row);
    });
    connect(animation, &QVariantAnimation::finished, this, [this, row, animation, target] {
        if (hoverAnimations_.value(row) == animation) {
            hoverAnimations_.remove(row);
        }
        if (target <= 0) {
            hoverProgress_.remove(row);
        }
        animation->deleteLater();
    });
    hoverAnimations_.insert(row, animation);
    animation->start();
}

void LogbookCardView::setHover(int row, bool onButton) {
    if (row != hoverRow_) {
        const int previous = hoverRow_;
        hoverRow_ = row;
        animateHover(previous, 0.0);
        animateHover(row, 1.0);
        if (row >= 0) {
            viewport()->setCursor(Qt::PointingHandCursor);
        } else {
            viewport()->unsetCursor();
        }
    }
    if (onButton != hoverOnButton_) {
        hoverOnButton_ = onButton;
        updateRow(row);
    }
}

void LogbookCardView::activate(int row) {
    if (row < 0 || !model() || row >= model()->rowCount() || !onActivate_) {
        return;
    }
    // The action may replace the rows or the whole page; nothing of this view is used after.
    const Activate onActivate = onActivate_;
    onActivate(row);
}

void LogbookCardView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    event->accept();
    keyboardFocus_ = false;
    setFocus(Qt::MouseFocusReason);
    bool onButton = false;
    const int row = cardAt(event->position().toPoint(), &onButton);
    pressedRow_ = row;
    pressedOnButton_ = row >= 0 && onButton;
    if (row >= 0) {
        setCurrentIndex(model()->index(row, 0));
        updateRow(row);
    }
}

void LogbookCardView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const int pressed = pressedRow_;
    pressedRow_ = -1;
    pressedOnButton_ = false;
    if (pressed < 0) {
        return;
    }
    updateRow(pressed);
    if (cardAt(event->position().toPoint()) == pressed) {
        activate(pressed);
    }
}

void LogbookCardView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A second click is a press like the first one; it does not start editing.
    mousePressEvent(event);
}

void LogbookCardView::mouseMoveEvent(QMouseEvent* event) {
    bool onButton = false;
    const int row = cardAt(event->position().toPoint(), &onButton);
    setHover(row, row >= 0 && onButton);
    if (pressedRow_ >= 0) {
        const bool pressedOnButton = row == pressedRow_ && onButton;
        if (pressedOnButton != pressedOnButton_) {
            pressedOnButton_ = pressedOnButton;
            updateRow(pressedRow_);
        }
    }
    event->accept();
}

void LogbookCardView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (currentIndex().isValid()) {
            event->accept();
            activate(currentIndex().row());
            return;
        }
        break;
    default:
        break;
    }
    const int before = currentIndex().row();
    QListView::keyPressEvent(event);
    if (currentIndex().row() != before) {
        keyboardFocus_ = true;
        updateRow(before);
        updateRow(currentIndex().row());
    }
}

void LogbookCardView::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = isKeyboardFocusReason(event->reason());
    QListView::focusInEvent(event);
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0 && keyboardFocus_) {
        setCurrentIndex(model()->index(0, 0));
    }
    updateRow(currentIndex().row());
}

void LogbookCardView::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QListView::focusOutEvent(event);
    updateRow(currentIndex().row());
}

int LogbookCardView::itemWidth() const {
    // The room of the vertical scroll bar is kept free whether it shows or not, so that the
    // cards keep their width, and their measured heights, when it comes and goes.
    const bool transient = style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
    const int bar =
        transient ? 0
                  : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return std::max(contentsRect().width() - bar, 2 * (sideMargin + cardInset) + 200);
}

void LogbookCardView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Card heights follow the width (the summary wraps): lay the rows out again at once.
    const int width = itemWidth();
    if (width != laidOutWidth_) {
        laidOutWidth_ = width;
        scheduleDelayedItemsLayout();
    }
}

bool LogbookCardView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        setHover(-1, false);
    }
    return QListView::viewportEvent(event);
}

void LogbookCardView::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        style_.reset();
        measuredHeights().heights.clear();
        scheduleDelayedItemsLayout();
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        cardTemplates_.clear();
    }
}

// ---- LogbookListModel

LogbookListModel::LogbookListModel(QObject* parent) : QAbstractListModel(parent) {}

void LogbookListModel::setLogbooks(QList<WindowsLogbook> logbooks) {
    beginResetModel();
    logbooks_ = std::move(logbooks);
    endResetModel();
}

int LogbookListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(logbooks_.size());
}

QVariant LogbookListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= logbooks_.size()) {
        return {};
    }
    const WindowsLogbook& logbook = logbooks_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return logbook.title;
    case Qt::AccessibleTextRole: {
        // Everything the card shows, in the order it shows it.
        QStringList parts{logbook.title,
                          logbook.participant + QStringLiteral(" • ") + logbook.date};
        const QStringView summary = summaryOf(logbook);
        if (!summary.isEmpty()) {
            parts << summary.toString();
        }
        if (!logbook.evidenceFiles.isEmpty()) {
            parts << LogbookPage::evidenceCountText(logbook.evidenceFiles.size());
        }
        parts << logbook.status;
        return parts.join(QStringLiteral(", "));
    }
    case Qt::AccessibleDescriptionRole:
    case ReviewLabelRole:
        return LogbookPage::reviewLabel(logbook.status);
    case Qt::ToolTipRole:
        return logbook.title;
    case EvidenceCountRole:
        return LogbookPage::evidenceCountText(logbook.evidenceFiles.size());
    case StatusRole:
        return logbook.status;
    default:
        return {};
    }
}

QHash<int, QByteArray> LogbookListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ReviewLabelRole, QByteArrayLiteral("reviewLabel"));
    names.insert(EvidenceCountRole, QByteArrayLiteral("evidenceCount"));
    names.insert(StatusRole, QByteArrayLiteral("status"));
    return names;
}

// ---- LogbookPage

QString LogbookPage::reviewLabel(const QString& status) {
    return isGraded(status) ? QStringLiteral("Nilai ulang") : QStringLiteral("Beri nilai");
}

QString LogbookPage::evidenceCountText(qsizetype count) {
    if (count <= 0) {
        return {};
    }
    return QString::number(count) + QStringLiteral(" bukti pekerjaan");
}

LogbookPage::LogbookPage(QList<WindowsLogbook> logbooks, Review onReview, QWidget* parent)
    : QWidget(parent), model_(new LogbookListModel(this)), onReview_(std::move(onReview)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    view_ = new LogbookCardView(this);
    view_->setModel(model_);
    view_->setAccessibleName(QStringLiteral("Review Logbook"));
    view_->setOnActivate([this](int row) { review(row); });
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(view_, 1);

    empty_ = new EmptyState(Icon::document, QStringLiteral("Tidak ada logbook"),
                            QStringLiteral("Assignment peserta yang masuk akan tampil di sini."),
                            false, this);
    layout->addWidget(empty_, 1);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    model_->setLogbooks(std::move(logbooks));
    updateEmptyState();
}

const QList<WindowsLogbook>& LogbookPage::logbooks() const {
    return model_->logbooks();
}

QListView* LogbookPage::listView() const {
    return view_;
}

bool LogbookPage::isShowingEmptyState() const {
    return !empty_->isHidden();
}

void LogbookPage::setLogbooks(QList<WindowsLogbook> logbooks) {
    // The logbook at the top of the view, and how far it is scrolled past, so that a reload
    // does not move the list under the reader. A list scrolled to its top stays at its top.
    std::optional<qint64> anchorId;
    int anchorOffset = 0;
    if (view_->verticalScrollBar()->value() > 0) {
        const QModelIndex top = view_->indexAt(QPoint(sideMargin + cardInset, 0));
        if (top.isValid()) {
            anchorId = model_->logbookAt(top.row()).id;
            anchorOffset = -view_->visualRect(top).top();
        }
    }
    view_->forgetRows();
    model_->setLogbooks(std::move(logbooks));
    updateEmptyState();

    int anchorRow = -1;
    if (anchorId) {
        const QList<WindowsLogbook>& rows = model_->logbooks();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).id == *anchorId) {
                anchorRow = static_cast<int>(i);
                break;
            }
        }
    }
    if (anchorRow >= 0) {
        view_->doItemsLayout();
        const QRect item = view_->visualRect(model_->index(anchorRow, 0));
        QScrollBar* bar = view_->verticalScrollBar();
        bar->setValue(bar->value() + item.top() + anchorOffset);
    } else {
        view_->verticalScrollBar()->setValue(0);
    }
}

void LogbookPage::updateEmptyState() {
    const bool empty = model_->logbooks().isEmpty();
    empty_->setVisible(empty);
    view_->setVisible(!empty);
}

QRect LogbookPage::cardRect(int row) const {
    return view_->geometryAt(row).card.toAlignedRect();
}

QRect LogbookPage::reviewButtonRect(int row) const {
    return view_->geometryAt(row).button.toRect();
}

void LogbookPage::review(int row) {
    if (!onReview_ || row < 0 || row >= model_->logbooks().size()) {
        return;
    }
    // A copy: the action may replace the list (a reload) or the page itself.
    const WindowsLogbook logbook = model_->logbookAt(row);
    const Review onReview = onReview_;
    onReview(logbook);
}
