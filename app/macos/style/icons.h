#pragma once

#include "macos/style/palette.h"

#include <QPixmap>
#include <QWidget>

class QPainter;

// The product's small vector icons, drawn with QPainter on a 24-unit grid in one colour, so
// that they scale to any size and follow the theme's colours.
enum class Icon {
    close,               // a cross
    signOut,             // an arrow leaving a square
    exclamationCircle,   // a filled circle with an exclamation mark
    exclamationTriangle, // a filled triangle with an exclamation mark
    envelope,
    padlock,
    eye,
    eyeSlash,
    person,
    people,
    book,
    chart,
    gear,
    refresh,
    search,
    house,
    calendar,
    clock,
    phone,
    building,
    document,
    checkmark,
    checkmarkCircle,
    sealCheck, // a serrated seal with a check mark (a certification)
    photo,
    info,
    tray,
    idCard,
    graduationCap,
    briefcase,
    sidebar,
    keyboard,
    chevronRight,
    chevronLeft,
    chevronDown,
    plus,
    personCircle,  // a person inside a circle (the own profile)
    group,         // three persons (a team)
    peopleFill,    // two persons, filled
    chartFill,     // a bar chart, filled
    documentFill,  // a text document, filled
    sealCheckFill, // a serrated seal, filled, with a check mark cut out
    open,          // an arrow leaving a square up and to the right (opens a file)
};

// Every icon, in declaration order (for galleries and tests).
QList<Icon> allIcons();

// Draws the icon to fill the square centred in rect.
void paintIcon(QPainter& painter, Icon icon, const QRectF& rect, const QColor& color);
// The icon as a pixmap of size × size logical pixels.
QPixmap iconPixmap(Icon icon, int size, const QColor& color, qreal devicePixelRatio = 1.0);

// An icon drawn in a colour role at a fixed size, re-coloured at every paint.
class IconView : public QWidget {
    Q_OBJECT

public:
    IconView(Icon icon, qreal size, ColorRole color, QWidget* parent = nullptr);

    Icon icon() const { return icon_; }
    void setIcon(Icon icon);
    void setColorRole(ColorRole color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon icon_;
    qreal size_;
    ColorRole color_;
};
