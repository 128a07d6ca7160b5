/*
 * Three labels built on QLabel. TextLabel keeps the plain text and a colour role apart from what
 * QLabel displays: applyText chooses plain text or an HTML div carrying a line-height percentage,
 * and applyColor writes the role's colour into the widget's own palette and does so again on every
 * palette change. TitleLabel pads its height to size + 6. ElidedLabel lays out its text itself
 * with QTextLayout and caps it at maxLines, with an ellipsis on the last line; it uses the same
 * line list for height-for-width and for painting, so the measured height and the painted height
 * agree.
 */
#include "macos/labels.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

// color_ and plainText_ are set before applyText and applyColor run, because both read them.
TextLabel::TextLabel(const QString& text, const QFont& font, ColorRole color, QWidget* parent)
    : QLabel(parent), color_(std::move(color)), plainText_(text) {
    setFont(font);
    setTextFormat(Qt::PlainText);
    applyText();
    applyColor();
}

void TextLabel::setColorRole(ColorRole color) {
    color_ = std::move(color);
    applyColor();
}

void TextLabel::setLineHeight(qreal factor) {
    lineHeight_ = factor;
    applyText();
}

void TextLabel::setPlainText(const QString& text) {
    plainText_ = text;
    applyText();
}

void TextLabel::applyText() {
    // A factor of 1 keeps plain text, so text() equals plainText(); any other factor switches the
    // label to rich text.
    if (qFuzzyCompare(lineHeight_, 1.0)) {
        setTextFormat(Qt::PlainText);
        setText(plainText_);
        return;
    }
    setTextFormat(Qt::RichText);
    // Escaping first keeps characters such as < and & in the text from being read as markup;
    // newlines become <br> because rich text ignores them.
    QString body = plainText_.toHtmlEscaped();
    body.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // A factor of 1.4 becomes line-height:140%.
    setText(QStringLiteral("<div style=\"line-height:%1%\">%2</div>")
                .arg(qRound(lineHeight_ * 100))
                .arg(body));
    setAccessibleName(plainText_);
}

void TextLabel::applyColor() {
    // An empty role falls back to textPrimary.
    const QColor color = color_ ? color_(this) : textPrimary(this);
    // setPalette raises another PaletteChange, which calls applyColor again; this early return
    // ends that loop once the colour is already set on the widget.
    if (palette().color(QPalette::WindowText) == color &&
        palette().isBrushSet(QPalette::Active, QPalette::WindowText)) {
        return;
    }
    QPalette own = palette();
    own.setColor(QPalette::WindowText, color);
    own.setColor(QPalette::Text, color);
    setPalette(own);
}

void TextLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyColor();
    }
}

TitleLabel::TitleLabel(const QString& text, qreal size, QWidget* parent)
    : TextLabel(text, titleStyle(nullptr, size).font, textPrimary, parent), size_(size) {}

QSize TitleLabel::sizeHint() const {
    QSize hint = TextLabel::sizeHint();
    // For size 26 the height is at least 32, whatever the font metrics give.
    hint.setHeight(std::max(hint.height(), qCeil(size_ + 6)));
    return hint;
}

QSize TitleLabel::minimumSizeHint() const {
    QSize hint = TextLabel::minimumSizeHint();
    hint.setHeight(std::max(hint.height(), qCeil(size_ + 6)));
    return hint;
}

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, int maxLines, ColorRole color,
                         QWidget* parent)
    : TextLabel(text, font, std::move(color), parent), maxLines_(std::max(1, maxLines)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList ElidedLabel::visibleLines(int width) const {
    const QString text = plainText();
    QStringList lines;
    // Empty text or a non-positive width yields no lines, but heightForWidth still counts one.
    if (text.isEmpty() || width <= 0) {
        return lines;
    }
    const QFontMetricsF metrics(font());
    QTextLayout layout(text, font());
    QTextOption option;
    // A single line never wraps, so the whole text reaches the elision step on the first line.
    option.setWrapMode(maxLines_ == 1 ? QTextOption::NoWrap
                                      : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        // Once maxLines - 1 lines are collected, this line is the last one allowed.
        if (lines.size() == maxLines_ - 1) {
            // The last line takes the rest of the text, cut with an ellipsis if needed.
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // trimmed drops the blank left where the line wrapped.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    // The preferred width is the one-line width plus 1, capped at 320, so a long text asks for 320
    // and wraps or elides there.
    const int width = std::min(metrics.horizontalAdvance(plainText()) + 1, 320);
    return {width, heightForWidth(width)};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    // Room for one character and an ellipsis, one line high.
    return {metrics.horizontalAdvance(QStringLiteral("W…")), metrics.height()};
}

int ElidedLabel::heightForWidth(int width) const {
    const QFontMetrics metrics(font());
    const int lines = std::max<int>(1, visibleLines(width).size());
    // n lines take n line spacings minus the trailing leading; for example, 2 lines with spacing
    // 16 and leading 1 give 31.
    return lines * metrics.lineSpacing() - metrics.leading();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const QRect area = contentsRect();
    const QStringList lines = visibleLines(area.width());
    const int total = lines.size() * metrics.lineSpacing() - metrics.leading();
    int y = area.top();
    // The block is centred only when vertical centring is set, and it is never moved above the top
    // of the contents rectangle.
    if (alignment() & Qt::AlignVCenter) {
        y += std::max(0, (area.height() - total) / 2);
    }
    for (const QString& line : lines) {
        // Each line gets its own rectangle one line high and is drawn as a single line, so
        // drawText never wraps it again.
        painter.drawText(QRect(area.left(), y, area.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}
