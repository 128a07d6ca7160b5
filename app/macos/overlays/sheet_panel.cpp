/*
 * Paints a sheet's rounded surface with a divider-coloured hairline, inset a quarter pixel so the
 * 0.5-wide pen stays inside the widget.
 */
#include "macos/overlays/sheet_panel.h"

#include "macos/style/palette.h"

#include <QPainter>
#include <QWidget>

void paintSheetPanel(QWidget* sheet) {
    constexpr qreal radius = 11;
    QPainter painter(sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(divider(sheet), 0.5));
    painter.setBrush(surface(sheet));
    painter.drawRoundedRect(QRectF(sheet->rect()).adjusted(0.25, 0.25, -0.25, -0.25), radius,
                            radius);
}
