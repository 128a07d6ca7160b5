/*
 * Implements the shared display widgets: painted chips, a toggle chip, a thin progress track,
 * tiles, sheet chrome, a profile block, a page heading, field labels, notices, rows, and empty and
 * error states. Most constructors build a fixed layout and keep pointers to the labels that the
 * accessors later read or change. Painted widgets draw in paintEvent with palette functions called
 * on the widget at paint time, so the colours are resolved on each paint.
 */
#include "macos/components/components.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Draws a 0.5-wide antialiased line. Callers place it 0.25 inside an edge so the stroke covers
// exactly the last half pixel: at height 40, y is 39.75 and the stroke spans 39.5 to 40.
void paintHairline(QPainter& painter, const QPointF& from, const QPointF& to, const QColor& color) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 0.5));
    painter.drawLine(from, to);
}

// Wraps accent in the signature of a colour role so RoleChip can pass it as a ColorRole.
QColor accentText(const QWidget* widget) {
    return accent(widget);
}

// The fixed light accent at 0.18 opacity in dark mode and 0.08 in light mode, worked out for the
// widget on each paint.
QColor accentTint(const QWidget* widget) {
    return withOpacity(QColor::fromRgba(accentLightRgb), isDark(widget) ? 0.18 : 0.08);
}

} // namespace

// ---- Chip and its kinds

Chip::Chip(const QString& text, const QFont& font, ColorRole foreground, ColorRole background,
           qreal radius, QMargins padding, QWidget* parent)
    : QLabel(text, parent), foreground_(std::move(foreground)), background_(std::move(background)),
      radius_(radius), padding_(padding) {
    // Plain text, so a label that contains markup characters shows them as written. The fixed
    // policy keeps the chip at its sizeHint in any layout.
    setTextFormat(Qt::PlainText);
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Example: a RoleChip whose text is 40 wide in a 16-high font gets 40+8+8 by 16+3+3, which is 56
// by 22.
QSize Chip::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + padding_.left() + padding_.right(),
            metrics.height() + padding_.top() + padding_.bottom()};
}

// Same as sizeHint, so a layout never squeezes the chip below its text.
QSize Chip::minimumSizeHint() const {
    return sizeHint();
}

// Replaces QLabel's painting. A rounded background fills the whole rect, then the text is centred
// on one line inside the padding.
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

// Accent text on the accent tint, radius 6, padding 8 by 3.
RoleChip::RoleChip(const QString& label, QWidget* parent)
    : Chip(label, uiFont(12, QFont::DemiBold), accentText, accentTint, 6, QMargins(8, 3, 8, 3),
           parent) {}

// The tone comes from the status string. Each lambda holds its own copy of it and turns it into a
// colour for the widget being painted. tone_ keeps the same value.
StatusBadge::StatusBadge(const QString& status, QWidget* parent)
    : Chip(
          status, statusBadgeFont(),
          [tone = statusTone(status)](const QWidget* w) { return toneColor(tone, w); },
          [tone = statusTone(status)](const QWidget* w) { return statusBadgeBackground(tone, w); },
          statusBadgeRadius, statusBadgePadding, parent),
      tone_(statusTone(status)) {}

ValueChip::ValueChip(const QString& text, QWidget* parent)
    : Chip(text, uiFont(10), textPrimary, surfaceAlt, 4, QMargins(6, 2, 6, 2), parent) {}

// A single chip whose text is the label and the time joined by one space.
TimeChip::TimeChip(const QString& label, const QString& time, QWidget* parent)
    : Chip(label + QLatin1Char(' ') + time, uiFont(10), textPrimary, surfaceAlt, 4,
           QMargins(6, 2, 6, 2), parent) {}

// ---- ToggleChip

namespace {
// Used by both sizeHint and paintEvent, so the measured text area and the drawn one match.
constexpr QMargins toggleChipPadding(11, 4, 11, 4);
constexpr qreal toggleChipRadius = 7;
} // namespace

// Checkable, and it takes focus from Tab as well as from a click. The label is applied last,
// through setLabel, which also sets the accessible name.
ToggleChip::ToggleChip(const QString& text, QWidget* parent) : TrackedButton(parent) {
    setCheckable(true);
    setFont(uiFont(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLabel(text);
}

void ToggleChip::setLabel(const QString& text) {
    // An unchanged text returns here, so the accessible name and the geometry are left as they
    // are.
    if (text == this->text()) {
        return;
    }
    setText(text);
    setAccessibleName(text);
    // The size hint depends on the text width, so the layout must measure the chip again and may
    // rewrap it.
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
    // An inset of 0.75 keeps a 1.0 border, whose half width is 0.5, fully inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QColor fill;
    QColor border;
    QColor ink;
    // Checked: accent fill at 0.22 in dark mode and 0.12 in light mode, accent border at 0.55,
    // accent text. Unchecked: the alternate surface while hovered or pressed, otherwise the plain
    // surface, with a divider border and primary text.
    if (isChecked()) {
        fill = withOpacity(accent(this), isDark(this) ? 0.22 : 0.12);
        border = withOpacity(accent(this), 0.55);
        ink = accent(this);
    } else {
        fill = (isHovered() || isDown()) ? surfaceAlt(this) : surface(this);
        border = divider(this);
        ink = textPrimary(this);
    }
    // A disabled chip only dims its text, to 0.45; the fill and border keep their state colours.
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
        // On a checked chip the 1.5 ring sits 2.5 inside the box, with radius 7 - 2.5 = 4.5, clear
        // of the accent edge. On an unchecked chip the ring is drawn on the edge itself.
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
// Height of the drawn track, and the height both size hints report.
constexpr int progressLineHeight = 6;
} // namespace

// A range of 0 to 1 at value 0 draws an empty track until setProgress is called. QProgressBar's
// own text stays hidden.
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
    // Examples: total 0 gives a range of 0 to 1 at value 0, an empty track; total 10 with done 12
    // clamps to 10 of 10, a full track; a negative done clamps to 0.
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
    // The 6-high track is centred vertically: in a 20-high widget its top is at 7.
    const QRectF track(0, (height() - progressLineHeight) / 2.0, width(), progressLineHeight);
    const qreal radius = progressLineHeight / 2.0;
    painter.setBrush(divider(this));
    painter.drawRoundedRect(track, radius, radius);
    const int span = maximum() - minimum();
    // With no span or no progress, only the empty track is drawn.
    if (span <= 0 || value() <= minimum()) {
        return;
    }
    const qreal share = static_cast<qreal>(value() - minimum()) / span;
    QRectF filled = track;
    // The fill is never narrower than the track height, so a tiny share shows as a round dot: 1 of
    // 100 on a 160-wide track is 1.6, widened to 6.
    filled.setWidth(std::max(track.height(), track.width() * share));
    painter.setBrush(toneColor(Tone::graded, this));
    painter.drawRoundedRect(filled, radius, radius);
}

// ---- MiniValue

MiniValue::MiniValue(const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent) {
    // Label above value in a padded column, with the painted background behind both.
    auto* layout = new QVBoxLayout(this);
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

// Only a different text is set, so repeating the same value leaves the label untouched.
void MiniValue::setValue(const QString& value) {
    if (value != value_->plainText()) {
        value_->setPlainText(value);
    }
}

// Only the rounded background is painted here; the two child labels draw their own text on top.
void MiniValue::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(surfaceAlt(this));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

// ---- SheetHeader

SheetHeader::SheetHeader(const QString& title, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent) {
    // Fixed at 50 high. The margins leave 18 before the title and 12 after the close button.
    setFixedHeight(50);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 0, 12, 0);
    layout->setSpacing(8);
    // One line, cut with an ellipsis when the title and what stands beside it do not fit.
    const TextStyle style = titleStyle(nullptr, 15);
    title_ = new ElidedLabel(title, style.font, 1, textPrimary);
    title_->setLineHeight(style.lineHeight);
    // The tooltip carries the full title, which the single line may cut.
    title_->setToolTip(title);
    title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    closeButton_ = new IconButton(Icon::close, QStringLiteral("Tutup"), std::move(onClose));
    closeButton_->setSizes(26, 13);
    // With stretch 1 the title takes all spare width, which pushes the close button and any
    // accessories to the right end.
    layout->addWidget(title_, 1, Qt::AlignVCenter);
    layout->addWidget(closeButton_, 0, Qt::AlignVCenter);
}

QString SheetHeader::title() const {
    return title_->plainText();
}

void SheetHeader::setTitle(const QString& title) {
    // Text and tooltip change together, so the tooltip never shows an old title.
    title_->setPlainText(title);
    title_->setToolTip(title);
}

// Inserts just before the close button, so accessories sit between title and close in the order
// they were added. The cast relies on the layout being the QHBoxLayout built in the constructor.
void SheetHeader::addAccessory(QWidget* widget) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->insertWidget(row->indexOf(closeButton_), widget, 0, Qt::AlignVCenter);
}

void SheetHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr qreal radius = 11;
    const QRectF area(rect());
    QPainterPath path;
    // The path runs up the left side, arcs over the top-left corner, runs along the top, arcs over
    // the top-right corner and goes down the right side. Only the top corners are rounded, with
    // radius 11; the bottom stays square.
    path.moveTo(area.left(), area.bottom() + 1);
    path.lineTo(area.left(), area.top() + radius);
    path.arcTo(QRectF(area.left(), area.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(area.right() + 1 - radius, area.top());
    path.arcTo(QRectF(area.right() + 1 - 2 * radius, area.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(area.right() + 1, area.bottom() + 1);
    path.closeSubpath();
    painter.fillPath(path, surfaceAlt(this));
    // Bottom hairline placed 0.25 above the edge, as in paintHairline's example.
    const qreal y = height() - 0.25;
    paintHairline(painter, QPointF(0, y), QPointF(width(), y), divider(this));
}

// ---- SheetActions

SheetActions::SheetActions(const QList<QWidget*>& actions, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setSpacing(8);
    // The leading stretch pushes the actions to the right end, in list order.
    layout->addStretch(1);
    for (QWidget* action : actions) {
        layout->addWidget(action);
    }
}

void SheetActions::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A hairline along the top edge separates the actions from the content above.
    paintHairline(painter, QPointF(0, 0.25), QPointF(width(), 0.25), divider(this));
}

// ---- SidebarProfile

SidebarProfile::SidebarProfile(const AppUser& user, std::function<void()> onLogout, QWidget* parent)
    : QWidget(parent) {
    // Avatar, then a stretched column with the name and email, then the sign-out button.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    avatar_ = new NetworkAvatar(user.name, user.profilePhoto, 17);
    name_ = new ElidedLabel(user.name, uiFont(12, QFont::DemiBold), 2, textPrimary);
    email_ = new ElidedLabel(user.email, uiFont(10), 1, textSecondary);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    // The stretches above and below centre the two text lines vertically beside the avatar.
    texts->addStretch(1);
    texts->addWidget(name_);
    texts->addWidget(email_);
    texts->addStretch(1);
    signOut_ = new IconButton(Icon::signOut, QStringLiteral("Keluar"), std::move(onLogout));
    signOut_->setToolTip(QStringLiteral("Keluar"));
    layout->addWidget(avatar_, 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);
    layout->addWidget(signOut_, 0, Qt::AlignVCenter);
}

// Updates the shown widgets in place; updateGeometry makes the layout measure the new texts.
void SidebarProfile::setUser(const AppUser& user) {
    avatar_->setName(user.name);
    avatar_->setPhotoUrl(user.profilePhoto);
    name_->setPlainText(user.name);
    email_->setPlainText(user.email);
    name_->updateGeometry();
    email_->updateGeometry();
}

// ---- PageHeading

PageHeading::PageHeading(const QString& title, std::optional<QDateTime> updatedAt, QWidget* parent)
    : QWidget(parent) {
    // Title and stamp share a bottom edge, and the title takes the spare width.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    title_ = new TitleLabel(title, 26);
    title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    stamp_ = new TextLabel(QString(), uiFont(11), textSecondary);
    layout->addWidget(title_, 1, Qt::AlignBottom);
    layout->addWidget(stamp_, 0, Qt::AlignBottom);
    // Called last, so the stamp starts shown or hidden to match updatedAt.
    setUpdatedAt(updatedAt);
}

QString PageHeading::title() const {
    return title_->plainText();
}

void PageHeading::setTitle(const QString& title) {
    title_->setPlainText(title);
}

void PageHeading::setUpdatedAt(std::optional<QDateTime> updatedAt) {
    // With a time, the stamp shows the fixed prefix plus clock(). Without one, it is emptied and
    // hidden, and a hidden widget takes no room in the row.
    if (updatedAt) {
        stamp_->setPlainText(QStringLiteral("Diperbarui ") + clock(*updatedAt));
        stamp_->show();
    } else {
        stamp_->setPlainText(QString());
        stamp_->hide();
    }
}

// Empty while no time is set.
QString PageHeading::stampText() const {
    return stamp_->plainText();
}

// ---- FieldLabel and FieldHeading

FieldLabel::FieldLabel(const QString& label, QWidget* field, QWidget* parent)
    : QWidget(parent), field_(field) {
    // Label above field, 6 apart, with no outer margin.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    label_ = new TextLabel(label, uiFont(12, QFont::DemiBold), textPrimary);
    layout->addWidget(label_, 0, Qt::AlignLeft);
    // A null field leaves the label on its own.
    if (field_) {
        layout->addWidget(field_);
        // As the label's buddy, the field receives focus when the label's mnemonic is used.
        label_->setBuddy(field_);
        // An accessible name the field already has is kept; otherwise the field takes the label
        // text.
        if (field_->accessibleName().isEmpty()) {
            field_->setAccessibleName(label);
        }
    }
}

QString FieldLabel::label() const {
    return label_->plainText();
}

FieldHeading::FieldHeading(const QString& text, QWidget* parent)
    : TextLabel(text, uiFont(13, QFont::DemiBold), textPrimary, parent) {}

// ---- InlineNotice

InlineNotice::InlineNotice(const QString& message, bool isError, QWidget* parent)
    : QWidget(parent), isError_(isError) {
    // Full width, exactly as tall as the wrapped message.
    QSizePolicy own(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Height-for-width lets the layout ask for the height the wrapped message needs at a given
    // width.
    own.setHeightForWidth(true);
    setSizePolicy(own);
    // isError_ is set in the initializer list, so tone() already sees it here.
    const Tone tone = this->tone();
    // One colour role, shared by the icon and the message and resolved at paint time.
    const ColorRole toneRole = [tone](const QWidget* w) { return toneColor(tone, w); };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    // Error notices get the circle icon; other notices get the triangle.
    icon_ =
        new IconView(isError ? Icon::exclamationCircle : Icon::exclamationTriangle, 16, toneRole);
    message_ = new ElidedLabel(message, uiFont(12), 0, toneRole);
    message_->setLineHeight(1.35);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    message_->setSizePolicy(policy);
    // The icon lines up with the first line of a message that wraps.
    layout->addWidget(icon_, 0, Qt::AlignTop);
    layout->addWidget(message_, 1);
    // The accessible name follows the message, and setMessage updates both.
    setAccessibleName(message);
}

QString InlineNotice::message() const {
    return message_->plainText();
}

void InlineNotice::setMessage(const QString& message) {
    message_->setPlainText(message);
    setAccessibleName(message);
}

void InlineNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = toneColor(tone(), this);
    painter.setBrush(withOpacity(color, 0.1));
    painter.setPen(QPen(withOpacity(color, 0.25), 0.5));
    // The tone colour fills at 0.1 and outlines at 0.25. The 0.25 inset keeps the 0.5 stroke
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 7, 7);
}

// ---- InfoLine

InfoLine::InfoLine(Icon icon, const QString& text, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    // The bottom margin of 7 spaces stacked lines apart.
    layout->setContentsMargins(0, 0, 0, 7);
    layout->setSpacing(7);
    auto* iconView = new IconView(icon, 14, textSecondary);
    // An empty text is shown as a dash.
    text_ =
        new ElidedLabel(text.isEmpty() ? QStringLiteral("-") : text, uiFont(12), 2, textPrimary);
    // The horizontal policy becomes Expanding, while the label's own vertical policy is kept.
    text_->setSizePolicy(QSizePolicy::Expanding, text_->sizePolicy().verticalPolicy());
    layout->addWidget(iconView, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
}

// Returns the shown text, so an empty value reads back as the dash.
QString InfoLine::text() const {
    return text_->plainText();
}

void InfoLine::setText(const QString& text) {
    // Applies the same dash substitution as the constructor; an unchanged result is not set again.
    const QString shown = text.isEmpty() ? QStringLiteral("-") : text;
    if (shown != text_->plainText()) {
        text_->setPlainText(shown);
    }
}

// ---- ProfileField

ProfileField::ProfileField(const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 11);
    layout->setSpacing(0);
    label_ = new TextLabel(label, uiFont(12), textSecondary);
    // A fixed label column of 155 makes the values of stacked fields line up; long labels wrap
    // inside it.
    label_->setFixedWidth(155);
    label_->setWordWrap(true);
    value_ = new TextLabel(value, uiFont(13), textPrimary);
    value_->setWordWrap(true);
    // The value can be selected and copied with the mouse or the keyboard.
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Wrapped text is as tall as it needs at the width it gets (one line for a short text),
    // not as tall as its narrow size hint: keep the height-for-width of the wrapping label.
    QSizePolicy valuePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    valuePolicy.setHeightForWidth(true);
    value_->setSizePolicy(valuePolicy);
    // The label becomes the value's accessible description.
    value_->setAccessibleDescription(label);
    layout->addWidget(label_, 0, Qt::AlignTop);
    layout->addWidget(value_, 1);
}

QString ProfileField::label() const {
    return label_->plainText();
}

QString ProfileField::value() const {
    return value_->plainText();
}

// ---- RowDivider

RowDivider::RowDivider(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    auto* layout = new QVBoxLayout(this);
    // The bottom margin of 1 keeps the child off the line where the hairline is drawn.
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(0);
    // A null child leaves an empty divider.
    if (child_) {
        layout->addWidget(child_);
    }
}

void RowDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal y = height() - 0.25;
    paintHairline(painter, QPointF(0, y), QPointF(width(), y), divider(this));
}

// ---- DataRow

DataRow::DataRow(Icon icon, const QString& title, const QString& subtitle, StatusBadge* badge,
                 QWidget* parent)
    : RowDivider(new QWidget, parent), badge_(badge) {
    // The row is built on the inner widget handed to RowDivider, so the divider's hairline runs
    // under the whole row.
    auto* row = new QHBoxLayout(child());
    row->setContentsMargins(0, 9, 0, 9);
    row->setSpacing(11);
    icon_ = new IconView(icon, 18, textSecondary);
    title_ = new ElidedLabel(title, uiFont(13, QFont::DemiBold), 2, textPrimary);
    subtitle_ = new ElidedLabel(subtitle, uiFont(11), 2, textSecondary);
    // Both text lines get height-for-width, so the row grows as they wrap.
    for (ElidedLabel* label : {title_, subtitle_}) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        label->setSizePolicy(policy);
    }
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    // The badge is optional; without one, the texts take the full width.
    if (badge_) {
        row->addWidget(badge_, 0, Qt::AlignVCenter);
    }
}

Icon DataRow::icon() const {
    return icon_->icon();
}

QString DataRow::title() const {
    return title_->plainText();
}

QString DataRow::subtitle() const {
    return subtitle_->plainText();
}

// ---- EmptyState

EmptyState::EmptyState(Icon icon, const QString& title, const QString& message, bool compact,
                       QWidget* parent)
    : QWidget(parent), compact_(compact) {
    // Margin 20 when compact, 48 otherwise.
    const int margin = compact ? 20 : 48;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    // The stretches above and below centre the icon, title and message vertically.
    layout->addStretch(1);
    layout->addWidget(new IconView(icon, 30, textSecondary), 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    title_ = new TitleLabel(title, 15);
    title_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title_, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    message_ = new TextLabel(message, uiFont(12), textSecondary);
    message_->setAlignment(Qt::AlignHCenter);
    // The message wraps to the width that the margins leave.
    message_->setWordWrap(true);
    layout->addWidget(message_);
    layout->addStretch(1);
}

QString EmptyState::title() const {
    return title_->plainText();
}

QString EmptyState::message() const {
    return message_->plainText();
}

// ---- ErrorState

ErrorState::ErrorState(const QString& message, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    // Together with the final stretch, this centres the column vertically.
    outer->addStretch(1);
    auto* column = new QWidget;
    // The column is capped at 520 wide and never grows taller than its content.
    column->setMaximumWidth(520);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    notice_ = new InlineNotice(message, true);
    retry_ = new AccentButton(QStringLiteral("Coba lagi"));
    // The retry button is always shown; without onRetry, clicking it does nothing.
    if (onRetry) {
        connect(retry_, &QPushButton::clicked, this, [onRetry] { onRetry(); });
    }
    layout->addWidget(notice_);
    layout->addWidget(retry_, 0, Qt::AlignHCenter);
    // Centred: the column takes up to 520 of the width, the rest is split on both sides.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Example: with 936 of width inside the margins, the column stops at 520 and the remaining 416
    // is split between the two equal stretches.
    row->addWidget(column, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
}
