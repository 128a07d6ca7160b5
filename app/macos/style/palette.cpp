/*
 * Chooses the product's colours, fonts and title style for a widget. Each colour getter hands a
 * fixed light/dark ARGB pair to pick, which asks isDark about the Window colour of the palette in
 * force at that moment, so the same call gives the other colour once the theme palette changes.
 * All fonts go through uiFontFamily, and titleStyle combines uiFont with textPrimary.
 */
#include "macos/style/palette.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

namespace {

QColor pick(const QWidget* widget, QRgb light, QRgb dark) {
    return QColor::fromRgba(isDark(widget) ? dark : light);
}

} // namespace

bool isDark(const QWidget* widget) {
    // Qt's lightness runs 0 to 255, so 128 splits the range in half. A null widget falls back to
    // the application's palette.
    const QPalette palette = widget ? widget->palette() : QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor canvas(const QWidget* widget) {
    return pick(widget, 0xFFF5F5F7, 0xFF1C1C1E);
}
QColor surface(const QWidget* widget) {
    return pick(widget, 0xFFFFFFFF, 0xFF2C2C2E);
}
QColor surfaceAlt(const QWidget* widget) {
    return pick(widget, 0xFFF0F0F3, 0xFF3A3A3C);
}
QColor divider(const QWidget* widget) {
    return pick(widget, 0x18000000, 0x24FFFFFF);
}
QColor textPrimary(const QWidget* widget) {
    return pick(widget, 0xFF1D1D1F, 0xFFF5F5F7);
}
QColor textSecondary(const QWidget* widget) {
    return pick(widget, 0xFF6E6E73, 0xFF98989D);
}
QColor accent(const QWidget* widget) {
    return pick(widget, accentLightRgb, accentDarkRgb);
}

QColor toneColor(Tone tone, bool dark) {
    switch (tone) {
    case Tone::error:
        return QColor::fromRgba(dark ? 0xFFFF6961 : 0xFFD70015);
    case Tone::warning:
        return QColor::fromRgba(dark ? 0xFFFFD60A : 0xFF8A6500);
    case Tone::graded:
        return QColor::fromRgba(dark ? 0xFF30D158 : 0xFF248A3D);
    case Tone::pending:
        return QColor::fromRgba(dark ? 0xFFFFD60A : 0xFF946C00);
    case Tone::queued:
        return QColor::fromRgba(dark ? 0xFFDA8FFF : 0xFF8944AB);
    }
    return {};
}

QColor toneColor(Tone tone, const QWidget* widget) {
    return toneColor(tone, isDark(widget));
}

QColor withOpacity(QColor color, qreal opacity) {
    // The opacity is clamped and then multiplied in: alpha 0.8 at opacity 0.5 gives 0.4, and
    // opacity 1.5 leaves it at 0.8.
    color.setAlphaF(color.alphaF() * std::clamp(opacity, 0.0, 1.0));
    return color;
}

QString uiFontFamily() {
#ifdef Q_OS_MACOS
    return QStringLiteral(".AppleSystemUIFont");
#else
    // This is decided once per process, on the first call, so a family installed later is not
    // picked up.
    static const QString family = [] {
        const QString inter = QStringLiteral("Inter");
        if (QFontDatabase::families().contains(inter)) {
            return inter;
        }
        return QGuiApplication::font().family();
    }();
    return family;
#endif
}

QFont uiFont(qreal size, QFont::Weight weight) {
    // The pixel size set below is rounded and never below 1: size 13.4 gives 13, and size 0.3
    // gives 1 rather than 0.
    QFont font(uiFontFamily());
    // Sizes are the product's points, which are logical pixels on every platform.
    font.setPixelSize(std::max(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

TextStyle titleStyle(const QWidget* widget, qreal size) {
    TextStyle style;
    style.size = size;
    style.font = uiFont(size, QFont::Bold);
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.02 * size);
    style.color = textPrimary(widget);
    // For size 26, the letter spacing is −0.52 and the line height is 32/26 ≈ 1.23, so
    // lineExtent() is 32: always 6 pixels more than the size.
    style.lineHeight = (size + 6) / size;
    return style;
}

QString clock(const QDateTime& time) {
    return time.toString(QStringLiteral("HH:mm"));
}
