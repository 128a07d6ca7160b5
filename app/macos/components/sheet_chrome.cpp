/*
 * Supplies the top and bottom chrome of a sheet. The header is 50 high, with an elided title,
 * optional accessories and a close button on a band with rounded top corners. The footer aligns
 * its action widgets to the right and paints a hairline along its top.
 */
#include "macos/components/sheet_chrome.h"

#include "macos/common/text_format.h"
#include "macos/components/components.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

// ---- SheetHeader

SheetHeader::SheetHeader(const QString& title, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(50);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 0, 12, 0);
    layout->setSpacing(8);
    // One line, cut with an ellipsis when the title and what stands beside it do not fit.
    const TextStyle style = titleStyle(nullptr, 15);
    title_ = new ElidedLabel(title, style.font, 1, textPrimary);
    title_->setLineHeight(style.lineHeight);
    // The tooltip shows the full title, which the single elided line may cut short.
    title_->setToolTip(plainToolTip(title));
    title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    closeButton_ = new IconButton(Icon::close, QStringLiteral("Tutup"), std::move(onClose));
    closeButton_->setSizes(26, 13);
    layout->addWidget(title_, 1, Qt::AlignVCenter);
    layout->addWidget(closeButton_, 0, Qt::AlignVCenter);
}

QString SheetHeader::title() const {
    return title_->plainText();
}

void SheetHeader::setTitle(const QString& title) {
    title_->setPlainText(title);
    title_->setToolTip(plainToolTip(title));
}

void SheetHeader::addAccessory(QWidget* widget) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Each accessory is inserted just before the close button, so it lands between the ones added
    // earlier and the button. The cast relies on the QHBoxLayout installed by the constructor.
    row->insertWidget(row->indexOf(closeButton_), widget, 0, Qt::AlignVCenter);
}

void SheetHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr qreal radius = 11;
    const QRectF area(rect());
    QPainterPath path;
    // QRect's right() and bottom() are one less than the edge, so the +1 makes the fill reach the
    // full width and height. Only the two top corners are rounded, with radius 11.
    path.moveTo(area.left(), area.bottom() + 1);
    path.lineTo(area.left(), area.top() + radius);
    path.arcTo(QRectF(area.left(), area.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(area.right() + 1 - radius, area.top());
    path.arcTo(QRectF(area.right() + 1 - 2 * radius, area.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(area.right() + 1, area.bottom() + 1);
    path.closeSubpath();
    painter.fillPath(path, surfaceAlt(this));
    const qreal y = height() - 0.25;
    paintHairline(painter, QPointF(0, y), QPointF(width(), y), divider(this));
}

// ---- SheetActions

SheetActions::SheetActions(const QList<QWidget*>& actions, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setSpacing(8);
    // The leading stretch pushes the actions to the right edge, in the order given.
    layout->addStretch(1);
    for (QWidget* action : actions) {
        layout->addWidget(action);
    }
}

void SheetActions::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Drawing at 0.25 keeps the hairline just inside the top edge rather than half outside it.
    paintHairline(painter, QPointF(0, 0.25), QPointF(width(), 0.25), divider(this));
}
