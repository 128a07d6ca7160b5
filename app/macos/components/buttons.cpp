/*
 * Paints both button kinds by hand rather than through the style. IconButton draws a rounded hover
 * or press backdrop, a keyboard focus ring and a centred icon. AccentButton draws a filled rounded
 * rectangle that darkens when pressed and lightens under the pointer. Both read hover and focus
 * from TrackedButton, whose event handlers call update(), so every change of state repaints. The
 * setters store the value and call update(); setSizes also calls updateGeometry() so layouts ask
 * sizeHint again.
 */
#include "macos/components/buttons.h"

#include <QPainter>
#include <QStyleOptionButton>

IconButton::IconButton(Icon icon, const QString& accessibleName, std::function<void()> onClick,
                       QWidget* parent)
    : TrackedButton(parent), icon_(icon) {
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (onClick) {
        // The callback is captured by value in the lambda, so it lives as long as the connection.
        // An empty std::function makes no connection, and callers can still connect clicked()
        // themselves.
        connect(this, &QAbstractButton::clicked, this, [onClick] { onClick(); });
    }
}

void IconButton::setIcon(Icon icon) {
    icon_ = icon;
    update();
}

void IconButton::setSizes(int button, int icon) {
    buttonSize_ = button;
    iconSize_ = icon;
    // updateGeometry lets the layout read the new square sizeHint; update repaints the icon at its
    // new size.
    updateGeometry();
    update();
}

QSize IconButton::sizeHint() const {
    return {buttonSize_, buttonSize_};
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so antialiased fills and strokes are not clipped at the widget's edge.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isEnabled() && (isHovered() || isDown())) {
        painter.setPen(Qt::NoPen);
        // A pressed button gets the full divider colour and a hovered one 70% of it. A disabled
        // button gets neither.
        painter.setBrush(isDown() ? divider(this) : withOpacity(divider(this), 0.7));
        painter.drawRoundedRect(area, 6, 6);
    }
    if (showsFocusRing()) {
        painter.setPen(QPen(withOpacity(accent(this), 0.7), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Another half pixel in, so the 1.5-wide pen stays inside the widget.
        painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    QColor color = (isHovered() && isEnabled()) ? textPrimary(this) : textSecondary(this);
    if (!isEnabled()) {
        color = withOpacity(color, 0.45);
    }
    const QRectF iconRect(0, 0, iconSize_, iconSize_);
    // Moves the icon square so that its centre meets the widget's centre. With the default 26
    // button and 15 icon, the icon starts at 5.5 on both axes.
    paintIcon(painter, icon_, iconRect.translated(QRectF(rect()).center() - iconRect.center()),
              color);
}

AccentButton::AccentButton(const QString& text, QColor color, QWidget* parent)
    : TrackedButton(text, parent), color_(color) {
    setFont(uiFont(13, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
}

void AccentButton::setColor(const QColor& color) {
    color_ = color;
    update();
}

QSize AccentButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // The text width plus 14 on each side, never less than 72, always 28 tall. A label 30 wide
    // gives 72; one 80 wide gives 108.
    return {std::max(72, metrics.horizontalAdvance(text()) + 28), 28};
}

QSize AccentButton::minimumSizeHint() const {
    // The same as sizeHint, so a layout never squeezes the label below its padded width.
    return sizeHint();
}

void AccentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color_;
    if (isDown()) {
        fill = fill.darker(118);
    } else if (isHovered()) {
        fill = fill.lighter(110);
    }
    if (!isEnabled()) {
        fill = withOpacity(fill, 0.45);
    }
    // The fill keeps a 1-pixel margin. The 2-wide ring, drawn first around the half-pixel inset,
    // stays partly visible outside the fill.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (showsFocusRing()) {
        painter.setPen(QPen(withOpacity(color_, 0.45), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, 6, 6);
    painter.setFont(font());
    painter.setPen(isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 200));
    // TextShowMnemonic underlines an ampersand-marked letter instead of printing the ampersand.
    painter.drawText(area, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}
