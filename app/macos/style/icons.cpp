/*
 * Draws the app's icons from vector paths on a 24-unit grid. shapeOf builds, for each Icon, an
 * optional path stroked with round caps and joins at a per-icon width, and an optional path that
 * is filled. Small helpers build circles, rounded rectangles, polylines, people and a twelve-point
 * rosette. paintIcon scales the grid into the largest square centred in the target rect, fills and
 * then strokes in one colour, and leaves the painter's state as it found it. iconPixmap renders
 * the same drawing into a transparent pixmap, and IconView paints one icon centred in a widget.
 */
#include "macos/style/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace {

// This width is in grid units and scales with the icon: at 16 pixels it becomes 1.7 × 16 / 24 ≈
// 1.13 pixels.
constexpr qreal strokeWidth = 1.7;

QPainterPath circle(qreal cx, qreal cy, qreal r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

QPainterPath roundedRect(qreal x, qreal y, qreal w, qreal h, qreal r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

// The seal's outline: twelve points around the centre of the grid, alternating between the
// outer and the inner radius.
QPainterPath rosette(qreal outer, qreal inner) {
    constexpr int points = 12;
    QPainterPath seal;
    for (int i = 0; i < 2 * points; ++i) {
        // Each step is π/12 (15°). The start at −90° puts point 0, an outer one, straight above
        // the centre, and point 1, an inner one, at −75°.
        const qreal angle = M_PI * i / points - M_PI / 2;
        const qreal radius = i % 2 == 0 ? outer : inner;
        // The centre (12, 12) is fixed to the middle of the grid.
        const QPointF point(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
        if (i == 0) {
            seal.moveTo(point);
        } else {
            seal.lineTo(point);
        }
    }
    // Closing the path joins the last point, an inner one, back to the first.
    seal.closeSubpath();
    return seal;
}

QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        // The first point starts the path with moveTo so that it doesn't begin at the origin. An
        // empty list gives an empty path, which paintIcon skips.
        if (first) {
            path.moveTo(point);
            first = false;
        } else {
            path.lineTo(point);
        }
    }
    return path;
}

QPainterPath line(qreal x1, qreal y1, qreal x2, qreal y2) {
    return polyline({{x1, y1}, {x2, y2}});
}

// A person's head and shoulders.
QPainterPath personShape(qreal cx, qreal headY, qreal headR, qreal shoulderHalf, qreal top,
                         qreal bottom) {
    // The head is a closed circle. The shoulders are an open curve from the bottom left over the
    // top back down to the bottom right, so the stroke leaves the bottom open.
    QPainterPath path = circle(cx, headY, headR);
    path.moveTo(cx - shoulderHalf, bottom);
    path.cubicTo(cx - shoulderHalf, top + 1.5, cx - shoulderHalf * 0.55, top, cx, top);
    path.cubicTo(cx + shoulderHalf * 0.55, top, cx + shoulderHalf, top + 1.5, cx + shoulderHalf,
                 bottom);
    return path;
}

// A person's head and shoulders as one filled shape, the shoulders closed at the bottom.
QPainterPath filledPerson(qreal cx, qreal headY, qreal headR, qreal shoulderHalf, qreal top,
                          qreal bottom) {
    QPainterPath body;
    // The sides stop 1.2 above the bottom so that the quadTo corners round them into the bottom
    // edge.
    body.moveTo(cx - shoulderHalf, bottom - 1.2);
    body.cubicTo(cx - shoulderHalf, top + 1.5, cx - shoulderHalf * 0.55, top, cx, top);
    body.cubicTo(cx + shoulderHalf * 0.55, top, cx + shoulderHalf, top + 1.5, cx + shoulderHalf,
                 bottom - 1.2);
    body.quadTo(cx + shoulderHalf, bottom, cx + shoulderHalf - 1.2, bottom);
    body.lineTo(cx - shoulderHalf + 1.2, bottom);
    body.quadTo(cx - shoulderHalf, bottom, cx - shoulderHalf, bottom - 1.2);
    body.closeSubpath();
    // United into one outline, the head and body don't cancel where they overlap under the
    // odd-even fill that paintIcon uses.
    return body.united(circle(cx, headY, headR));
}

// An exclamation mark cut out of a filled shape.
void addExclamation(QPainterPath& path, qreal top, qreal bottom, qreal dotY) {
    // The bar is 2 wide, from x 11 to 13, with fully rounded ends. Added as extra subpaths, the
    // bar and the dot become holes in the shape under odd-even filling.
    path.addRoundedRect(QRectF(11.0, top, 2.0, bottom - top), 1.0, 1.0);
    path.addEllipse(QPointF(12.0, dotY), 1.2, 1.2);
}

// Either path may be empty. The width applies only to the stroked path.
struct IconShape {
    QPainterPath stroked;
    QPainterPath filled;
    qreal width = strokeWidth;
};

IconShape shapeOf(Icon icon) {
    IconShape s;
    // The switch has no default, so a value without a case returns an empty shape, and paintIcon
    // then draws nothing.
    switch (icon) {
    case Icon::close:
        s.stroked = line(6.5, 6.5, 17.5, 17.5);
        s.stroked.addPath(line(17.5, 6.5, 6.5, 17.5));
        s.width = 2.0;
        break;
    case Icon::signOut: {
        QPainterPath box;
        box.moveTo(13, 4);
        box.lineTo(6.5, 4);
        box.quadTo(4, 4, 4, 6.5);
        box.lineTo(4, 17.5);
        box.quadTo(4, 20, 6.5, 20);
        box.lineTo(13, 20);
        s.stroked = box;
        // The shaft runs from x 10 to 20.5 along y 12 and meets the arrow head at its tip (20.5,
        // 12).
        s.stroked.addPath(line(10, 12, 20.5, 12));
        s.stroked.addPath(polyline({{16.5, 8}, {20.5, 12}, {16.5, 16}}));
        break;
    }
    case Icon::exclamationCircle:
        s.filled = circle(12, 12, 10);
        addExclamation(s.filled, 6.2, 13.6, 16.9);
        break;
    case Icon::exclamationTriangle: {
        QPainterPath triangle;
        triangle.moveTo(10.3, 3.9);
        triangle.quadTo(12, 1.2, 13.7, 3.9);
        triangle.lineTo(22.2, 18.6);
        triangle.quadTo(23.6, 21.2, 20.6, 21.2);
        triangle.lineTo(3.4, 21.2);
        triangle.quadTo(0.4, 21.2, 1.8, 18.6);
        triangle.closeSubpath();
        s.filled = triangle;
        addExclamation(s.filled, 8.2, 15.0, 18.0);
        break;
    }
    case Icon::envelope:
        s.stroked = roundedRect(3, 5.5, 18, 13, 2.2);
        s.stroked.addPath(polyline({{3.8, 7}, {12, 13}, {20.2, 7}}));
        break;
    case Icon::padlock: {
        s.stroked = roundedRect(5, 10.5, 14, 10, 2.2);
        QPainterPath shackle;
        shackle.moveTo(8, 10.5);
        shackle.lineTo(8, 7.5);
        // The rect's centre is (12, 7.5) and its radius 4. Starting at 180° and sweeping −180°,
        // the arc runs over the top, through y 3.5, from (8, 7.5) to (16, 7.5), where the straight
        // sides join it.
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 10.5);
        s.stroked.addPath(shackle);
        s.filled = circle(12, 15.5, 1.4);
        break;
    }
    case Icon::eye:
    case Icon::eyeSlash: {
        QPainterPath almond;
        almond.moveTo(2, 12);
        almond.cubicTo(5, 6, 19, 6, 22, 12);
        almond.cubicTo(19, 18, 5, 18, 2, 12);
        almond.closeSubpath();
        s.stroked = almond;
        s.stroked.addPath(circle(12, 12, 3));
        // Both eyes share the outline and pupil. The slashed one adds a diagonal.
        if (icon == Icon::eyeSlash) {
            s.stroked.addPath(line(4, 3.5, 20, 20.5));
        }
        break;
    }
    case Icon::person:
        s.stroked = personShape(12, 8, 3.6, 7, 13.8, 20.5);
        break;
    case Icon::people: {
        s.stroked = personShape(9, 8.5, 3.2, 6, 13.8, 20);
        QPainterPath back;
        back.moveTo(14.6, 4.9);
        // The sweep of −300° from 150° ends at 210°, leaving the 60° on the left of the back head
        // open beside the front figure.
        back.arcTo(QRectF(13.6, 4.6, 5.8, 5.8), 150, -300);
        back.moveTo(16.5, 13.3);
        back.cubicTo(19.5, 13.3, 21.5, 15, 21.5, 19);
        s.stroked.addPath(back);
        break;
    }
    case Icon::book: {
        QPainterPath pages;
        pages.moveTo(12, 6.5);
        pages.cubicTo(10, 5, 6.5, 4.5, 3, 5);
        pages.lineTo(3, 18.5);
        pages.cubicTo(6.5, 18, 10, 18.5, 12, 20);
        pages.cubicTo(14, 18.5, 17.5, 18, 21, 18.5);
        pages.lineTo(21, 5);
        pages.cubicTo(17.5, 4.5, 14, 5, 12, 6.5);
        pages.lineTo(12, 20);
        s.stroked = pages;
        break;
    }
    case Icon::chart:
        s.stroked = polyline({{3.5, 3.5}, {3.5, 20.5}, {20.5, 20.5}});
        s.filled = roundedRect(6.5, 12, 3, 6, 0.8);
        s.filled.addPath(roundedRect(11.25, 7, 3, 11, 0.8));
        s.filled.addPath(roundedRect(16, 10, 3, 8, 0.8));
        break;
    case Icon::gear: {
        QPainterPath teeth;
        constexpr int count = 8;
        for (int i = 0; i < count; ++i) {
            const qreal angle = i * 2 * M_PI / count;
            // There are eight radial segments, one every 45°, from radius 7.2 to 9.6.
            teeth.moveTo(12 + 7.2 * qCos(angle), 12 + 7.2 * qSin(angle));
            teeth.lineTo(12 + 9.6 * qCos(angle), 12 + 9.6 * qSin(angle));
        }
        s.stroked = circle(12, 12, 6.5);
        s.stroked.addPath(circle(12, 12, 2.6));
        QPen toothPen;
        toothPen.setWidthF(2.8);
        toothPen.setCapStyle(Qt::FlatCap);
        QPainterPathStroker stroker(toothPen);
        // The stroker turns the segments into flat-ended bars 2.8 wide that are filled, so the
        // teeth come out square rather than with the stroke pen's round caps.
        s.filled = stroker.createStroke(teeth);
        break;
    }
    case Icon::refresh: {
        QPainterPath arc;
        const QRectF box(4.5, 4.5, 15, 15);
        // arcMoveTo starts the path on the circle at 60° without a line from the origin. The 285°
        // sweep leaves a 75° gap.
        arc.arcMoveTo(box, 60);
        arc.arcTo(box, 60, 285);
        s.stroked = arc;
        // Arrow head at the arc's start, pointing along the turn.
        s.stroked.addPath(polyline({{12.2, 2.4}, {16.0, 5.3}, {12.6, 8.6}}));
        break;
    }
    case Icon::search:
        s.stroked = circle(10.5, 10.5, 6.2);
        s.stroked.addPath(line(15.2, 15.2, 20.5, 20.5));
        s.width = 2.0;
        break;
    case Icon::house:
        s.stroked = polyline({{3.5, 11.5}, {12, 4}, {20.5, 11.5}});
        s.stroked.addPath(polyline({{6, 9.5}, {6, 20}, {18, 20}, {18, 9.5}}));
        s.stroked.addPath(polyline({{10, 20}, {10, 14.5}, {14, 14.5}, {14, 20}}));
        break;
    case Icon::calendar:
        s.stroked = roundedRect(3.5, 5.5, 17, 15, 2.2);
        s.stroked.addPath(line(3.5, 10, 20.5, 10));
        s.stroked.addPath(line(8, 3.5, 8, 7));
        s.stroked.addPath(line(16, 3.5, 16, 7));
        break;
    case Icon::clock:
        s.stroked = circle(12, 12, 9);
        s.stroked.addPath(polyline({{12, 7}, {12, 12}, {15.5, 14.2}}));
        break;
    case Icon::phone:
        s.stroked = roundedRect(6.5, 2.5, 11, 19, 2.4);
        s.stroked.addPath(line(10.5, 18, 13.5, 18));
        break;
    case Icon::building:
        s.stroked = polyline({{5, 20.5}, {5, 3.5}, {14.5, 3.5}, {14.5, 20.5}});
        s.stroked.addPath(polyline({{14.5, 9}, {19, 9}, {19, 20.5}}));
        s.stroked.addPath(line(2.5, 20.5, 21.5, 20.5));
        // This gives two columns of 1.8-unit windows on each of three rows, six in all.
        for (const qreal y : {7.0, 11.0, 15.0}) {
            s.filled.addRect(QRectF(7.2, y - 0.8, 1.8, 1.8));
            s.filled.addRect(QRectF(10.6, y - 0.8, 1.8, 1.8));
        }
        break;
    case Icon::document: {
        s.stroked = polyline({{6, 3}, {14, 3}, {19, 8}, {19, 21}, {6, 21}});
        // Closing the path joins (6, 21) back to (6, 3), completing the page outline.
        s.stroked.closeSubpath();
        s.stroked.addPath(polyline({{14, 3}, {14, 8}, {19, 8}}));
        s.stroked.addPath(line(9, 12.5, 16, 12.5));
        s.stroked.addPath(line(9, 16.5, 16, 16.5));
        break;
    }
    case Icon::checkmark:
        s.stroked = polyline({{5, 12.5}, {10, 17.5}, {19, 7}});
        s.width = 2.2;
        break;
    case Icon::checkmarkCircle:
        s.stroked = circle(12, 12, 9);
        s.stroked.addPath(polyline({{8, 12.3}, {11, 15.3}, {16.2, 9}}));
        break;
    case Icon::sealCheck: {
        // A rosette with a check mark inside.
        s.stroked = rosette(9.6, 8.0);
        s.stroked.addPath(polyline({{8.4, 12.2}, {11, 14.8}, {15.8, 9.4}}));
        break;
    }
    case Icon::photo:
        s.stroked = roundedRect(3, 5, 18, 14, 2.2);
        s.stroked.addPath(polyline({{3.5, 17}, {9.5, 11.5}, {13, 15}, {15.5, 12.5}, {20.5, 17}}));
        s.filled = circle(15.5, 9, 1.6);
        break;
    case Icon::info:
        s.stroked = circle(12, 12, 9);
        s.stroked.addPath(line(12, 11, 12, 16.5));
        s.filled = circle(12, 7.8, 1.15);
        break;
    case Icon::tray: {
        QPainterPath tray;
        tray.moveTo(3, 13);
        tray.lineTo(6, 5);
        tray.lineTo(18, 5);
        tray.lineTo(21, 13);
        tray.lineTo(21, 19);
        tray.lineTo(3, 19);
        tray.closeSubpath();
        tray.moveTo(3, 13);
        tray.lineTo(8, 13);
        tray.cubicTo(8, 15.2, 9.5, 16.2, 12, 16.2);
        tray.cubicTo(14.5, 16.2, 16, 15.2, 16, 13);
        tray.lineTo(21, 13);
        s.stroked = tray;
        break;
    }
    case Icon::idCard:
        s.stroked = roundedRect(2.5, 5, 19, 14, 2.2);
        s.stroked.addPath(circle(8.5, 10.8, 2.1));
        s.stroked.addPath(polyline({{5.3, 16}, {8.5, 14.6}, {11.7, 16}}));
        s.stroked.addPath(line(14.5, 10, 18.5, 10));
        s.stroked.addPath(line(14.5, 14, 18.5, 14));
        break;
    case Icon::graduationCap:
        s.stroked = polyline({{2, 9.5}, {12, 4.5}, {22, 9.5}, {12, 14.5}});
        s.stroked.closeSubpath();
        s.stroked.addPath(polyline({{6, 11.5}, {6, 16.5}}));
        {
            QPainterPath band;
            band.moveTo(6, 16.5);
            band.cubicTo(8.5, 19, 15.5, 19, 18, 16.5);
            band.lineTo(18, 11.5);
            s.stroked.addPath(band);
        }
        s.stroked.addPath(line(22, 9.5, 22, 15));
        break;
    case Icon::briefcase:
        s.stroked = roundedRect(3, 7.5, 18, 12.5, 2.2);
        s.stroked.addPath(polyline({{9, 7.5}, {9, 5}, {15, 5}, {15, 7.5}}));
        s.stroked.addPath(line(3, 12.5, 21, 12.5));
        break;
    case Icon::sidebar:
        s.stroked = roundedRect(3, 4.5, 18, 15, 2.2);
        s.stroked.addPath(line(9.5, 4.5, 9.5, 19.5));
        break;
    case Icon::keyboard:
        s.stroked = roundedRect(2.5, 6, 19, 12, 2.2);
        for (const qreal x : {6.0, 9.3, 12.6, 15.9}) {
            // The second row of keys is shifted 1.6 to the right of the first.
            s.filled.addRect(QRectF(x - 0.8, 8.9, 1.6, 1.6));
            s.filled.addRect(QRectF(x + 0.8, 11.6, 1.6, 1.6));
        }
        s.stroked.addPath(line(8, 15.5, 16, 15.5));
        break;
    case Icon::open: {
        QPainterPath box;
        box.moveTo(11, 5);
        box.lineTo(6, 5);
        box.quadTo(4, 5, 4, 7);
        box.lineTo(4, 18);
        box.quadTo(4, 20, 6, 20);
        box.lineTo(17, 20);
        box.quadTo(19, 20, 19, 18);
        box.lineTo(19, 13);
        s.stroked = box;
        s.stroked.addPath(line(11, 13, 20, 4));
        s.stroked.addPath(polyline({{14, 4}, {20, 4}, {20, 10}}));
        s.width = 2.0;
        break;
    }
    case Icon::chevronRight:
        s.stroked = polyline({{9, 5}, {16, 12}, {9, 19}});
        s.width = 2.0;
        break;
    case Icon::chevronLeft:
        s.stroked = polyline({{15, 5}, {8, 12}, {15, 19}});
        s.width = 2.0;
        break;
    case Icon::chevronDown:
        s.stroked = polyline({{5, 9}, {12, 16}, {19, 9}});
        s.width = 2.0;
        break;
    case Icon::plus:
        s.stroked = line(12, 5, 12, 19);
        s.stroked.addPath(line(5, 12, 19, 12));
        s.width = 2.0;
        break;
    case Icon::personCircle: {
        s.stroked = circle(12, 12, 9.3);
        s.stroked.addPath(circle(12, 9.6, 3.1));
        QPainterPath shoulders;
        shoulders.moveTo(6.2, 18.9);
        shoulders.cubicTo(7.2, 16.2, 9.3, 14.9, 12, 14.9);
        shoulders.cubicTo(14.7, 14.9, 16.8, 16.2, 17.8, 18.9);
        s.stroked.addPath(shoulders);
        break;
    }
    case Icon::group: {
        s.stroked = personShape(12, 8, 3, 5.2, 14, 19.5);
        QPainterPath sides;
        sides.addEllipse(QPointF(5.4, 9.6), 2.3, 2.3);
        sides.addEllipse(QPointF(18.6, 9.6), 2.3, 2.3);
        sides.moveTo(1.8, 18.5);
        sides.cubicTo(1.8, 15.6, 3.2, 14.3, 5.6, 14.3);
        sides.moveTo(22.2, 18.5);
        sides.cubicTo(22.2, 15.6, 20.8, 14.3, 18.4, 14.3);
        s.stroked.addPath(sides);
        break;
    }
    case Icon::peopleFill: {
        // The person behind is cut back around the one in front, so both read as shapes.
        const QPainterPath front = filledPerson(9, 8.2, 3.7, 6.8, 13.4, 20.8);
        const QPainterPath back = filledPerson(16.4, 7, 3.1, 5.6, 12, 18.6);
        QPen gapPen;
        gapPen.setWidthF(3.0);
        // The gap is the front figure plus a band 3.0 wide around its outline, that is 1.5 on each
        // side. Taking it out of the back figure leaves 1.5 units of space between them.
        const QPainterPath gap = QPainterPathStroker(gapPen).createStroke(front).united(front);
        s.filled = front.united(back.subtracted(gap));
        break;
    }
    case Icon::chartFill:
        s.filled = roundedRect(3.5, 12, 4.6, 8.5, 1.3);
        s.filled.addPath(roundedRect(9.7, 4.5, 4.6, 16, 1.3));
        s.filled.addPath(roundedRect(15.9, 8.5, 4.6, 12, 1.3));
        break;
    case Icon::documentFill: {
        // The page with its corner folded over; the lines of text are cut out of it.
        QPainterPath page;
        page.moveTo(7, 2.5);
        page.lineTo(12.6, 2.5);
        page.lineTo(12.6, 7.2);
        page.quadTo(12.6, 8.9, 14.3, 8.9);
        page.lineTo(19.5, 8.9);
        page.lineTo(19.5, 19.5);
        page.quadTo(19.5, 21.5, 17.5, 21.5);
        page.lineTo(7, 21.5);
        page.quadTo(5, 21.5, 5, 19.5);
        page.lineTo(5, 4.5);
        page.quadTo(5, 2.5, 7, 2.5);
        page.closeSubpath();
        // The text lines are subpaths inside the page, so the odd-even fill leaves them as holes.
        page.addRoundedRect(QRectF(8.2, 12, 8, 1.7), 0.85, 0.85);
        page.addRoundedRect(QRectF(8.2, 15.6, 8, 1.7), 0.85, 0.85);
        // The fold lies in the notch that the page leaves at its top right, clear of the page, so
        // it fills solid with a thin gap around it.
        QPainterPath fold;
        fold.moveTo(14.2, 2.9);
        fold.lineTo(19.1, 7.4);
        fold.lineTo(14.9, 7.4);
        fold.quadTo(14.2, 7.4, 14.2, 6.7);
        fold.closeSubpath();
        s.filled = page;
        s.filled.addPath(fold);
        break;
    }
    case Icon::sealCheckFill: {
        const QPainterPath seal = rosette(10.4, 8.8);
        QPen checkPen;
        checkPen.setWidthF(2.2);
        checkPen.setCapStyle(Qt::RoundCap);
        checkPen.setJoinStyle(Qt::RoundJoin);
        // The check is turned into a round-ended outline that is filled and then subtracted, so it
        // shows as a cut-out through the seal.
        const QPainterPath check = QPainterPathStroker(checkPen).createStroke(
            polyline({{8.2, 12.3}, {10.9, 15}, {15.9, 9.3}}));
        s.filled = seal.subtracted(check);
        break;
    }
    }
    return s;
}

} // namespace

QList<Icon> allIcons() {
    QList<Icon> icons;
    // Exactly the integer values 0 through Icon::open are cast to Icon. If open were 36, the list
    // would hold 37 entries.
    for (int i = 0; i <= static_cast<int>(Icon::open); ++i) {
        icons.append(static_cast<Icon>(i));
    }
    return icons;
}

void paintIcon(QPainter& painter, Icon icon, const QRectF& rect, const QColor& color) {
    // The shorter side keeps the icon square. An empty or inverted rect draws nothing.
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0) {
        return;
    }
    const IconShape shape = shapeOf(icon);
    // The translate, scale, render hint, pen and brush all change the caller's painter, so they
    // are saved and restored.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // This moves to the top left of the centred square. For a 40×20 rect at the origin, the side
    // is 20, the origin becomes (10, 0) and the scale is 20/24.
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    // The fill comes first, so that strokes lie on top of it.
    if (!shape.filled.isEmpty()) {
        QPainterPath filled = shape.filled;
        // With odd-even filling, shapes nested inside one another become holes, such as the
        // exclamation marks and the page lines.
        filled.setFillRule(Qt::OddEvenFill);
        painter.fillPath(filled, color);
    }
    if (!shape.stroked.isEmpty()) {
        QPen pen(color, shape.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape.stroked);
    }
    painter.restore();
}

QPixmap iconPixmap(Icon icon, int size, const QColor& color, qreal devicePixelRatio) {
    // A size of 16 at ratio 2 gives 32×32 device pixels. With the ratio set, painting still uses
    // 16 logical units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // The pixmap is filled transparent first because a new QPixmap's pixels are not set.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, icon, QRectF(0, 0, size, size), color);
    return pixmap;
}

IconView::IconView(Icon icon, qreal size, ColorRole color, QWidget* parent)
    : QWidget(parent), icon_(icon), size_(size), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconView::setIcon(Icon icon) {
    icon_ = icon;
    update();
}

void IconView::setColorRole(ColorRole color) {
    color_ = std::move(color);
    update();
}

QSize IconView::sizeHint() const {
    // Rounding up keeps a fractional size from being clipped: 13.5 hints 14×14.
    const int side = qCeil(size_);
    return {side, side};
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area(0, 0, size_, size_);
    // The size_ square is centred in the widget whatever size the widget has. An empty colour role
    // falls back to textPrimary.
    paintIcon(painter, icon_, area.translated(QRectF(rect()).center() - area.center()),
              color_ ? color_(this) : textPrimary(this));
}
