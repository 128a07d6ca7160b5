/*
 * Provides labels that take their colour from a palette role, title labels with a minimum line
 * height, and labels that wrap and elide the text they paint. It also builds a page heading with a
 * time stamp and a form field under its label. TextLabel is the base of the other labels. In
 * ElidedLabel, heightForWidth and paintEvent both ask visibleLines, which keeps the last two
 * wrappings, so the height a layout gets matches the lines that are painted.
 */
#include "macos/components/labels.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

TextLabel::TextLabel(const QString& text, const QFont& font, ColorRole color, QWidget* parent)
    : QLabel(parent), color_(std::move(color)) {
    setFont(font);
    setTextFormat(Qt::PlainText);
    setText(text);
    applyColor();
}

void TextLabel::setColorRole(ColorRole color) {
    color_ = std::move(color);
    applyColor();
}

void TextLabel::setPlainText(const QString& text) {
    setText(text);
    updateGeometry();
    update();
}

void TextLabel::applyColor() {
    // With no role set, the label falls back to textPrimary.
    const QColor color = color_ ? color_(this) : textPrimary(this);
    // Returning early when the colour is already set on the label's own palette stops the
    // PaletteChange raised by setPalette from setting the palette again.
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
    // Each line needs at least size + 6 pixels; for a size of 26 the hint is at least 32 tall.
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
    : TextLabel(text, font, std::move(color), parent), maxLines_(std::max(0, maxLines)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setLineHeight(qreal factor) {
    lineHeight_ = factor;
    updateGeometry();
    update();
}

qreal ElidedLabel::lineExtent() const {
    const QFontMetricsF metrics(font());
    // Without a factor, the font's line spacing is used. Otherwise the height is the factor times
    // the pixel size, but never less than the font height. A font given in points has a pixelSize
    // of -1, so the font height is used then.
    if (lineHeight_ <= 0) {
        return metrics.lineSpacing();
    }
    return std::max(metrics.height(), lineHeight_ * font().pixelSize());
}

QStringList ElidedLabel::visibleLines(int width) const {
    const QString text = plainText();
    const QFont& shown = font();
    // A stored wrapping is reused only when width, text and font all match.
    for (Wrapped& wrapped : wrapped_) {
        if (wrapped.width == width && wrapped.text == text && wrapped.font == shown) {
            return wrapped.lines;
        }
    }
    // The older of the two makes room.
    wrapped_[1] = std::move(wrapped_[0]);
    wrapped_[0] = {text, shown, width, wrappedLines(text, shown, maxLines_, width)};
    return wrapped_[0].lines;
}

QStringList ElidedLabel::wrappedLines(const QString& text, const QFont& font, int maxLines,
                                      int width) {
    QStringList lines;
    // No lines are returned here, but heightForWidth still reserves one line's height.
    if (text.isEmpty() || width <= 0) {
        return lines;
    }
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    // A one-line label does not wrap: its whole text is set on one line and then elided.
    option.setWrapMode(maxLines == 1 ? QTextOption::NoWrap
                                     : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        // With maxLines 2, the first line is added as laid out, and the second pass takes the rest
        // of the text. A limit of 0 never reaches this branch.
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            // The last line takes the rest of the text, cut with an ellipsis if needed.
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // trimmed() drops the blank that the break leaves at the end of a line.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    // The hint is the one-line width capped at 320. A 500-pixel text asks for 320 and gets the
    // height of its wrapped lines.
    const int width = std::min(metrics.horizontalAdvance(plainText()) + 1, 320);
    return {width, heightForWidth(width)};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    // The minimum is one letter plus an ellipsis, one line tall.
    return {metrics.horizontalAdvance(QStringLiteral("W…")), qCeil(lineExtent())};
}

int ElidedLabel::heightForWidth(int width) const {
    // At least one line is counted, so an empty label keeps a line's height.
    const qsizetype lines = std::max<qsizetype>(1, visibleLines(width).size());
    return qCeil(lines * lineExtent());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    const QRectF area = contentsRect();
    const QStringList lines = visibleLines(area.width());
    const qreal extent = lineExtent();
    qreal y = area.top();
    const qreal total = lines.size() * extent;
    // The block is centred only under AlignVCenter; otherwise it starts at the top. The max with 0
    // keeps text taller than the area from starting above it.
    if (alignment() & Qt::AlignVCenter) {
        y += std::max<qreal>(0, (area.height() - total) / 2);
    }
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    for (const QString& line : lines) {
        // Half of the extra line height above the glyphs, half below.
        const qreal top = y + (extent - metrics.height()) / 2;
        painter.drawText(
            QRectF(area.left(), top, area.width(), metrics.height()),
            (horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine, line);
        y += extent;
    }
}

// ---- PageHeading

PageHeading::PageHeading(const QString& title, std::optional<QDateTime> updatedAt, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    title_ = new TitleLabel(title, 26);
    title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    stamp_ = new TextLabel(QString(), uiFont(11), textSecondary);
    // Both widgets are aligned to the bottom, so the stamp sits level with the bottom of the title
    // while the title takes the spare width.
    layout->addWidget(title_, 1, Qt::AlignBottom);
    layout->addWidget(stamp_, 0, Qt::AlignBottom);
    setUpdatedAt(updatedAt);
}

QString PageHeading::title() const {
    return title_->plainText();
}

void PageHeading::setTitle(const QString& title) {
    title_->setPlainText(title);
}

void PageHeading::setUpdatedAt(std::optional<QDateTime> updatedAt) {
    if (updatedAt) {
        stamp_->setPlainText(QStringLiteral("Diperbarui ") + clock(*updatedAt));
        stamp_->show();
    } else {
        // The text is cleared as well as hidden, so stampText returns empty when there is no time.
        stamp_->setPlainText(QString());
        stamp_->hide();
    }
}

QString PageHeading::stampText() const {
    return stamp_->plainText();
}

// ---- FieldLabel and FieldHeading

FieldLabel::FieldLabel(const QString& label, QWidget* field, QWidget* parent)
    : QWidget(parent), field_(field) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    label_ = new TextLabel(label, uiFont(12, QFont::DemiBold), textPrimary);
    labelRow_ = new QHBoxLayout;
    labelRow_->setContentsMargins(0, 0, 0, 0);
    labelRow_->setSpacing(8);
    labelRow_->addWidget(label_, 0, Qt::AlignLeft | Qt::AlignBottom);
    // Accessories are added after this stretch, so they sit at the right end of the row while the
    // label stays at the left.
    labelRow_->addStretch(1);
    layout->addLayout(labelRow_);
    // The field may be null, in which case only the label row is built.
    if (field_) {
        layout->addWidget(field_);
        label_->setBuddy(field_);
        // A name the field already has is kept; the label text is used only when it has none.
        if (field_->accessibleName().isEmpty()) {
            field_->setAccessibleName(label);
        }
    }
}

void FieldLabel::addAccessory(QWidget* widget) {
    labelRow_->addWidget(widget, 0, Qt::AlignVCenter);
}

QString FieldLabel::label() const {
    return label_->plainText();
}

FieldHeading::FieldHeading(const QString& text, QWidget* parent)
    : TextLabel(text, uiFont(13, QFont::DemiBold), textPrimary, parent) {}
