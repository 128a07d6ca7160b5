/*
 * Builds the small row widgets of information views: an icon next to a short text, a
 * label-and-value field, and a data row. The data row nests its content inside RowDivider, which
 * paints a hairline under whatever child it holds. The wrapping labels get height-for-width
 * policies, so each row grows to the lines its text actually takes.
 */
#include "macos/components/rows.h"

#include "macos/common/text_format.h"
#include "macos/components/components.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

// ---- InfoLine

InfoLine::InfoLine(Icon icon, const QString& text, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 7);
    layout->setSpacing(7);
    auto* iconView = new IconView(icon, 14, textSecondary);
    text_ = new ElidedLabel(orDash(text), uiFont(12), 2, textPrimary);
    // Only the horizontal policy is widened so the text takes the remaining width; the label's own
    // vertical policy is kept.
    text_->setSizePolicy(QSizePolicy::Expanding, text_->sizePolicy().verticalPolicy());
    layout->addWidget(iconView, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
}

QString InfoLine::text() const {
    return text_->plainText();
}

void InfoLine::setText(const QString& text) {
    const QString shown = orDash(text);
    // The comparison uses the form the label shows, so text() returns the dash for an empty text,
    // and setting the same text again leaves the label untouched.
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
    // The fixed 155 column lines up the values of stacked fields; a long label wraps inside it
    // rather than widening it.
    label_->setFixedWidth(155);
    label_->setWordWrap(true);
    value_ = new TextLabel(value, uiFont(13), textPrimary);
    value_->setWordWrap(true);
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Wrapped text is as tall as it needs at the width it gets (one line for a short text),
    // not as tall as its narrow size hint: keep the height-for-width of the wrapping label.
    QSizePolicy valuePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    valuePolicy.setHeightForWidth(true);
    value_->setSizePolicy(valuePolicy);
    // Assistive technologies get the field's label together with its value.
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
    // The one-pixel bottom margin keeps the child from covering the hairline painted at height
    // minus 0.25.
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(0);
    // A null child is allowed; the widget is then only the divider.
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
    // RowDivider receives a new empty container as its child, and the row's layout is installed on
    // that container through child().
    auto* row = new QHBoxLayout(child());
    row->setContentsMargins(0, 9, 0, 9);
    row->setSpacing(11);
    icon_ = new IconView(icon, 18, textSecondary);
    title_ = new ElidedLabel(title, uiFont(13, QFont::DemiBold), 2, textPrimary);
    subtitle_ = new ElidedLabel(subtitle, uiFont(11), 2, textSecondary);
    // Height-for-width lets each label take the height of its wrapped lines at the width the row
    // gives it.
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
    // Adding the badge to the layout reparents it into the row, and that is how the row takes
    // ownership of it.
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
