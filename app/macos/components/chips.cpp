/*
 * Small self-painted widgets: chips, a toggle chip, a thin progress bar and a value tile. Chip is
 * a QLabel that paints its own rounded background and text. It works out its colours at paint time
 * through two ColorRole callables so they follow the theme. RoleChip, StatusBadge, ValueChip and
 * TimeChip only choose the font, roles, radius and padding. ToggleChip and ProgressLine keep the
 * behaviour of their Qt base classes and replace only their sizing and painting. MiniValue is a
 * plain tile whose two TextLabels paint themselves over its background.
 */
#include "macos/components/chips.h"

#include "macos/common/text_format.h"
#include "macos/components/components.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

QColor accentText(const QWidget* widget) {
    return accent(widget);
}

// The tint is stronger in a dark theme (0.18) than in a light one (0.08).
QColor accentTint(const QWidget* widget) {
    return withOpacity(QColor::fromRgba(accentLightRgb), isDark(widget) ? 0.18 : 0.08);
}

} // namespace

// ---- Chip and its kinds

Chip::Chip(const QString& text, const QFont& font, ColorRole foreground, ColorRole background,
           qreal radius, QMargins padding, QWidget* parent)
    : QLabel(text, parent), foreground_(std::move(foreground)), background_(std::move(background)),
      radius_(radius), padding_(padding) {
    // Plain text shows markup characters literally. The fixed policy keeps the chip at its
    // sizeHint in any layout.
    setTextFormat(Qt::PlainText);
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The size is the text's advance and line height in integer metrics plus the padding. For example,
// an advance of 40 with padding 8, 3, 8, 3 and a height of 15 gives 56 by 21.
QSize Chip::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + padding_.left() + padding_.right(),
            metrics.height() + padding_.top() + padding_.bottom()};
}

// The minimum equals the hint, so a layout never squeezes a chip.
QSize Chip::minimumSizeHint() const {
    return sizeHint();
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    painter.setFont(font());
    painter.setPen(foregroundColor());
    painter.drawText(rect().marginsRemoved(padding_), Qt::AlignCenter | Qt::TextSingleLine, text());
}

RoleChip::RoleChip(const QString& label, QWidget* parent)
    : Chip(label, uiFont(12, QFont::DemiBold), accentText, accentTint, 6, QMargins(8, 3, 8, 3),
           parent) {}

// statusTone is evaluated for each lambda and for `tone_`, each time from the same status. The
// colours are still looked up at paint time from the captured tone.
StatusBadge::StatusBadge(const QString& status, QWidget* parent)
    : Chip(
          status, statusBadgeFont(),
          [tone = statusTone(status)](const QWidget* w) { return toneColor(tone, w); },
          [tone = statusTone(status)](const QWidget* w) { return statusBadgeBackground(tone, w); },
          statusBadgeRadius, statusBadgePadding, parent),
      tone_(statusTone(status)) {}

ValueChip::ValueChip(const QString& text, QWidget* parent)
    : Chip(text, uiFont(10), textPrimary, surfaceAlt, 4, QMargins(6, 2, 6, 2), parent) {}

// The label and time are joined with a single space and shown as one text.
TimeChip::TimeChip(const QString& label, const QString& time, QWidget* parent)
    : Chip(label + QLatin1Char(' ') + time, uiFont(10), textPrimary, surfaceAlt, 4,
           QMargins(6, 2, 6, 2), parent) {}

// ---- ToggleChip

namespace {
constexpr QMargins toggleChipPadding(11, 4, 11, 4);
constexpr qreal toggleChipRadius = 7;
} // namespace

ToggleChip::ToggleChip(const QString& text, QWidget* parent) : TrackedButton(parent) {
    setCheckable(true);
    setFont(uiFont(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    // StrongFocus lets the chip be focused by Tab and by a click.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLabel(text);
}

// An unchanged text returns early. Otherwise the accessible name is kept equal to the text, and
// updateGeometry is needed because the width depends on the text.
void ToggleChip::setLabel(const QString& text) {
    if (text == this->text()) {
        return;
    }
    setText(text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize ToggleChip::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + toggleChipPadding.left() +
                toggleChipPadding.right(),
            metrics.height() + toggleChipPadding.top() + toggleChipPadding.bottom()};
}

QSize ToggleChip::minimumSizeHint() const {
    return sizeHint();
}

void ToggleChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving in by 0.75 keeps even the checked 1.0 pen, with half its width outside its path,
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QColor fill;
    QColor border;
    QColor ink;
    if (isChecked()) {
        fill = withOpacity(accent(this), isDark(this) ? 0.22 : 0.12);
        border = withOpacity(accent(this), 0.55);
        ink = accent(this);
    } else {
        // An unchecked chip lightens to surfaceAlt while pointed at or held down; a checked chip
        // looks the same in either case.
        fill = (isHovered() || isDown()) ? surfaceAlt(this) : surface(this);
        border = divider(this);
        ink = textPrimary(this);
    }
    // When disabled only the text fades; the fill and border stay as they are.
    if (!isEnabled()) {
        ink = withOpacity(ink, 0.45);
    }
    painter.setPen(QPen(border, isChecked() ? 1.0 : 0.5));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, toggleChipRadius, toggleChipRadius);
    if (showsFocusRing()) {
        // The selected chip already has an accent edge: its focus ring runs inside the edge,
        // so that it shows on the chip the keyboard lands on first.
        painter.setPen(QPen(withOpacity(accent(this), 0.9), 1.5));
        painter.setBrush(Qt::NoBrush);
        // An unchecked chip's ring is drawn on the box edge itself, over its hairline border.
        const qreal inset = isChecked() ? 2.5 : 0;
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset),
                                toggleChipRadius - inset, toggleChipRadius - inset);
    }
    painter.setFont(font());
    painter.setPen(ink);
    painter.drawText(rect().marginsRemoved(toggleChipPadding), Qt::AlignCenter | Qt::TextSingleLine,
                     text());
}

// ---- ProgressLine

namespace {
constexpr int progressLineHeight = 6;
} // namespace

// A range of 0 to 1 at value 0 starts as an empty track rather than Qt's busy indicator.
ProgressLine::ProgressLine(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setRange(0, 1);
    setValue(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressLine::setProgress(qsizetype done, qsizetype total) {
    // A range of 0 to 0 would make a busy indicator; an empty list is an empty track.
    const int maximum =
        static_cast<int>(std::clamp<qsizetype>(total, 1, std::numeric_limits<int>::max()));
    setRange(0, maximum);
    setValue(static_cast<int>(std::clamp<qsizetype>(done, 0, maximum)));
    update();
}

QSize ProgressLine::sizeHint() const {
    return {160, progressLineHeight};
}

QSize ProgressLine::minimumSizeHint() const {
    return {24, progressLineHeight};
}

void ProgressLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The track spans the full width and is centred vertically, however tall the widget is made.
    const QRectF track(0, (height() - progressLineHeight) / 2.0, width(), progressLineHeight);
    const qreal radius = progressLineHeight / 2.0;
    painter.setBrush(divider(this));
    painter.drawRoundedRect(track, radius, radius);
    const int span = maximum() - minimum();
    // Nothing is filled at the minimum, so a small but non-zero value is the least that shows a
    // fill.
    if (span <= 0 || value() <= minimum()) {
        return;
    }
    const qreal share = static_cast<qreal>(value() - minimum()) / span;
    QRectF filled = track;
    // The fill is never narrower than it is tall, so the smallest progress shows as a round dot.
    // For example, a share of 0.01 on a 160 track gives 1.6, which is raised to 6.
    filled.setWidth(std::max(track.height(), track.width() * share));
    painter.setBrush(toneColor(Tone::graded, this));
    painter.drawRoundedRect(filled, radius, radius);
}

// ---- MiniValue

MiniValue::MiniValue(const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // These margins around the two lines are the tile's padding inside its rounded background.
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(2);
    label_ = new TextLabel(label, uiFont(10), textSecondary);
    value_ = new TextLabel(value, uiFont(12, QFont::DemiBold), textPrimary);
    layout->addWidget(label_);
    layout->addWidget(value_);
    // A tile as tall as its two lines, however tall the row around it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

QString MiniValue::label() const {
    return label_->plainText();
}

QString MiniValue::value() const {
    return value_->plainText();
}

// An unchanged value leaves the label untouched.
void MiniValue::setValue(const QString& value) {
    if (value != value_->plainText()) {
        value_->setPlainText(value);
    }
}

// Only the rounded background is painted here; the two labels are child widgets and paint
// themselves on top.
void MiniValue::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(surfaceAlt(this));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}
