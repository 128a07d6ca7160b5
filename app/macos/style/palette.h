#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QString>

#include <functional>

class QWidget;

// The product's palette. Every colour is a light/dark pair chosen by the palette in force at
// the widget (the theme follows the system appearance), so components that read these at
// paint time re-colour themselves when the theme switches. A null widget reads the
// application's palette.

// True when the palette in force at the widget is the dark theme's.
bool isDark(const QWidget* widget);

QColor canvas(const QWidget* widget);        // window and page background
QColor surface(const QWidget* widget);       // cards, logo disc, toast
QColor surfaceAlt(const QWidget* widget);    // chips, sheet headers, hovered cards, fallbacks
QColor divider(const QWidget* widget);       // hairlines, always 0.5 wide
QColor textPrimary(const QWidget* widget);   // headings and body text
QColor textSecondary(const QWidget* widget); // captions, stamps, secondary lines

// The accent blue: 0xFF1B5FEE in light mode, 0xFF72A2FF in dark mode.
QColor accent(const QWidget* widget);
inline constexpr QRgb accentLightRgb = 0xFF1B5FEE;
inline constexpr QRgb accentDarkRgb = 0xFF72A2FF;

// The tones with meaning, each a fixed light/dark pair: the four of every status, and
// `queued` for a grade kept to be sent later ("Menunggu kirim"), which is neither graded on
// the server nor still waiting for the mentor.
enum class Tone { error, warning, graded, pending, queued };
QColor toneColor(Tone tone, bool dark);
QColor toneColor(Tone tone, const QWidget* widget);

// The colour at the given opacity (0 to 1), multiplied into its own alpha.
QColor withOpacity(QColor color, qreal opacity);

// A colour chosen for a widget at the moment it is needed; components keep one of these
// instead of a colour so that a theme switch re-colours them.
using ColorRole = std::function<QColor(const QWidget*)>;

// The product's typeface: ".AppleSystemUIFont" on macOS, "Inter" where it is installed,
// otherwise the platform's default family. The one place where the font is chosen.
QString uiFontFamily();
// The product font at a size in logical pixels (the product's points) and a weight.
QFont uiFont(qreal size, QFont::Weight weight = QFont::Normal);

// A text style: font, colour and line height as a factor of the font size.
struct TextStyle {
    QFont font;
    QColor color;
    qreal size = 0;
    qreal lineHeight = 1.0;
    // The height of one line in logical pixels: size × lineHeight.
    qreal lineExtent() const { return size * lineHeight; }
};

// Headings: textPrimary, bold (700), letter spacing −0.02 × size, line height
// (size + 6) / size. Sizes run from 15 (section titles) to 34 (login hero); pages use 26.
TextStyle titleStyle(const QWidget* widget, qreal size);

// "HH:mm" as the time reads in its own zone (09:03, 00:00).
QString clock(const QDateTime& time);
