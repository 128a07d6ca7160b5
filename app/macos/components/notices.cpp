/*
 * Builds placeholder widgets for content that is missing. InlineNotice is a tinted box with a tone
 * icon, wrapping text and an optional action button. EmptyState is a vertically centred icon,
 * title and message. ErrorState centres an error InlineNotice above a retry button. The notice
 * takes its colours from its tone each time it paints or resolves a role, and the setters update
 * the labels in place rather than rebuilding them.
 */
#include "macos/components/notices.h"

#include "macos/common/text_format.h"
#include "macos/components/components.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

// ---- InlineNotice

InlineNotice::InlineNotice(const QString& message, bool isError, QWidget* parent)
    : QWidget(parent), isError_(isError) {
    // Full width, exactly as tall as the wrapped message.
    QSizePolicy own(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Height-for-width on both the notice and its message lets a parent layout give the box the
    // exact height of the wrapped text at the width it receives.
    own.setHeightForWidth(true);
    setSizePolicy(own);
    const Tone tone = this->tone();
    // The role looks up the tone's colour for whichever widget asks, so the icon and the text
    // follow theme changes without being rebuilt.
    const ColorRole toneRole = [tone](const QWidget* w) { return toneColor(tone, w); };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    icon_ =
        new IconView(isError ? Icon::exclamationCircle : Icon::exclamationTriangle, 16, toneRole);
    message_ = new ElidedLabel(message, uiFont(12), 0, toneRole);
    message_->setLineHeight(1.35);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    message_->setSizePolicy(policy);
    layout->addWidget(icon_, 0, Qt::AlignTop);
    layout->addWidget(message_, 1);
    setAccessibleName(message);
}

QString InlineNotice::message() const {
    return message_->plainText();
}

void InlineNotice::setMessage(const QString& message) {
    message_->setPlainText(message);
    setAccessibleName(message);
}

QPushButton* InlineNotice::addAction(const QString& label, std::function<void()> run) {
    // The button is created and connected only once; later calls relabel it and replace the
    // callback. The connection calls run_ rather than a captured copy, so the newest callback
    // runs.
    if (!action_) {
        action_ = new QPushButton(label, this);
        action_->setFont(uiFont(12));
        action_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The cast holds because the constructor installed a QHBoxLayout; the button goes after
        // the message, at the right edge.
        static_cast<QHBoxLayout*>(layout())->addWidget(action_, 0, Qt::AlignVCenter);
        connect(action_, &QPushButton::clicked, this, [this] {
            // An empty callback is allowed: the click then does nothing.
            if (run_) {
                run_();
            }
        });
    }
    action_->setText(label);
    run_ = std::move(run);
    return action_;
}

void InlineNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = toneColor(tone(), this);
    painter.setBrush(withOpacity(color, 0.1));
    painter.setPen(QPen(withOpacity(color, 0.25), 0.5));
    // The 0.25 inset keeps the 0.5-wide border inside the widget, so no edge of the stroke is
    // clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 7, 7);
}

// ---- EmptyState

EmptyState::EmptyState(Icon icon, const QString& title, const QString& message, bool compact,
                       QWidget* parent)
    : QWidget(parent), compact_(compact) {
    const int margin = compact ? 20 : 48;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    // The equal stretches above and below keep the content vertically centred at any height.
    layout->addStretch(1);
    icon_ = new IconView(icon, 30, textSecondary);
    layout->addWidget(icon_, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    title_ = new TitleLabel(title, 15);
    title_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title_, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    message_ = new TextLabel(message, uiFont(12), textSecondary);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setWordWrap(true);
    layout->addWidget(message_);
    // An empty message hides its label, so no blank text line is laid out under the title.
    message_->setHidden(message.isEmpty());
    layout->addStretch(1);
}

Icon EmptyState::icon() const {
    return icon_->icon();
}

void EmptyState::setContent(Icon icon, const QString& title, const QString& message) {
    icon_->setIcon(icon);
    // A label is set only when its text differs, so reapplying the same content leaves the labels
    // untouched.
    if (title != title_->plainText()) {
        title_->setPlainText(title);
    }
    if (message != message_->plainText()) {
        message_->setPlainText(message);
    }
    message_->setHidden(message.isEmpty());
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
    outer->addStretch(1);
    auto* column = new QWidget;
    column->setMaximumWidth(520);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    notice_ = new InlineNotice(message, true);
    retry_ = new AccentButton(QStringLiteral("Coba lagi"));
    // Without a callback the retry button is still shown, but clicking it does nothing.
    if (onRetry) {
        connect(retry_, &QPushButton::clicked, this, [onRetry] { onRetry(); });
    }
    layout->addWidget(notice_);
    layout->addWidget(retry_, 0, Qt::AlignHCenter);
    // Centred: the column takes up to 520 of the width, the rest is split on both sides.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // A stretch of 100 against 1 on each side gives the column almost all spare width until its
    // 520 maximum stops it. For example, with 736 of room the column takes 520 and each side takes
    // 108.
    row->addWidget(column, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
}
