#include "macos/pages/attendance_chart_painter.h"

#include "macos/common/text_format.h"
#include "macos/style/palette.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int minutesPerDay = 1440;
constexpr int minimumSpan = 240;
constexpr qreal drawableMinimum = 100;
constexpr qreal gridWidth = 0.5;
constexpr qreal seriesWidth = 2.25;
constexpr qreal dotRadius = 3.5;
constexpr qreal markedDotRadius = 5;
constexpr qreal markRingWidth = 2;
constexpr QSizeF clockLabelBox(44, 16);
constexpr QSizeF dateLabelBox(56, 16);
constexpr qreal labelFontSize = 10;
// Space kept between two date labels when the days stand too close for all of them.
constexpr qreal dateLabelGap = 6;
// Room kept free between a label and the canvas's left and right edges.
constexpr qreal labelEdge = 4;

QFont labelFont() {
    static const QFont font = uiFont(labelFontSize);
    return font;
}

// Where a hairline of `width` logical pixels along `coordinate` lands on whole device pixels
// of a canvas with `ratio`: centred in the device row it falls in, so it covers whole pixels.
qreal snapHairline(qreal coordinate, qreal width, qreal ratio) {
    const qreal devicePixels = std::max<qreal>(1, std::round(width * ratio));
    const qreal device = coordinate * ratio;
    const qreal start =
        std::fmod(devicePixels, 2.0) == 1.0 ? std::floor(device) + 0.5 : std::round(device);
    return start / ratio;
}

qreal canvasRatio(const QPainter& canvas) {
    return canvas.device() != nullptr ? canvas.device()->devicePixelRatioF() : 1.0;
}

} // namespace

AttendanceChartPainter::AttendanceChartPainter(QList<WindowsAttendanceTrend> attendanceTrend,
                                               QColor checkInColor, QColor checkOutColor,
                                               QColor gridColor, QColor labelColor)
    : attendanceTrend_(std::move(attendanceTrend)), checkInColor_(checkInColor),
      checkOutColor_(checkOutColor), gridColor_(gridColor), labelColor_(labelColor),
      range_(rangeOf(attendanceTrend_)) {}

std::optional<AttendanceChartPainter::Range>
AttendanceChartPainter::rangeOf(const QList<WindowsAttendanceTrend>& attendanceTrend) {
    std::optional<int> lowest;
    std::optional<int> highest;
    const auto take = [&](const std::optional<int>& value) {
        if (value) {
            lowest = lowest ? std::min(*lowest, *value) : *value;
            highest = highest ? std::max(*highest, *value) : *value;
        }
    };
    for (const WindowsAttendanceTrend& day : attendanceTrend) {
        take(day.checkInMinutes);
        take(day.checkOutMinutes);
    }
    if (!lowest) {
        return std::nullopt;
    }
    // Whole hours around the values with an hour to spare, at least four hours tall, never
    // outside the day. Division cuts towards zero, as the clock labels expect.
    int top = std::min((*highest + 119) / 60 * 60, minutesPerDay);
    int bottom = std::max((*lowest - 60) / 60 * 60, 0);
    if (top - bottom < minimumSpan) {
        const int centre = (bottom + top) / 2;
        bottom = std::max(centre - minimumSpan / 2, 0);
        top = std::min(bottom + minimumSpan, minutesPerDay);
    }
    return Range{bottom, top, std::max(top - bottom, 1)};
}

QStringList AttendanceChartPainter::gridLabels(const Range& range) {
    QStringList labels;
    for (int i = 0; i <= 4; ++i) {
        const auto offset = static_cast<int>(std::round(i / 4.0 * range.span));
        labels.append(clockFromMinutes(range.top - offset));
    }
    return labels;
}

bool AttendanceChartPainter::drawsAt(const QSizeF& size) const {
    return !attendanceTrend_.isEmpty() && size.width() > drawableMinimum &&
           size.height() > drawableMinimum && range_.has_value();
}

qreal AttendanceChartPainter::stepAt(const QSizeF& size) const {
    const qsizetype days = attendanceTrend_.size();
    return days >= 2 ? (size.width() - plotLeft - rightMargin) / static_cast<qreal>(days - 1) : 0;
}

qreal AttendanceChartPainter::dayX(int index, const QSizeF& size) const {
    return plotLeft + index * stepAt(size);
}

std::optional<int> AttendanceChartPainter::dayNearest(qreal x, const QSizeF& size) const {
    if (!drawsAt(size)) {
        return std::nullopt;
    }
    const qreal step = stepAt(size);
    if (step <= 0) {
        return 0;
    }
    const auto last = static_cast<int>(attendanceTrend_.size() - 1);
    return std::clamp(static_cast<int>(std::lround((x - plotLeft) / step)), 0, last);
}

std::optional<QPointF> AttendanceChartPainter::pointAt(int index, int minutes,
                                                       const QSizeF& size) const {
    if (!drawsAt(size)) {
        return std::nullopt;
    }
    const qreal plotHeight = size.height() - plotTop - bottomMargin;
    const qreal t =
        std::clamp(static_cast<qreal>(minutes - range_->bottom) / range_->span, 0.0, 1.0);
    return QPointF(dayX(index, size), plotTop + plotHeight - t * plotHeight);
}

void AttendanceChartPainter::paint(QPainter& canvas, const QSizeF& size) const {
    if (!drawsAt(size)) {
        return;
    }
    const Range range = *range_;
    const qreal width = size.width();
    const qreal plotHeight = size.height() - plotTop - bottomMargin;
    const qreal plotRight = width - rightMargin;
    const qreal ratio = canvasRatio(canvas);

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    canvas.setFont(labelFont());

    // The grid and its clock labels, the top of the range on the top line. Each line lies on
    // whole device pixels (a 0.5 line is one pixel at half strength at a ratio of 1, one full
    // pixel at 2), so it is filled as such: antialiasing a long thin line costs far more.
    const QStringList clocks = gridLabels(range);
    const qreal deviceRows = std::max<qreal>(1, std::round(gridWidth * ratio));
    const QColor gridFill = withOpacity(gridColor_, std::min<qreal>(1, gridWidth * ratio));
    canvas.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i <= 4; ++i) {
        const qreal y = plotTop + plotHeight * i / 4;
        const qreal top = snapHairline(y, gridWidth, ratio) - deviceRows / ratio / 2;
        canvas.fillRect(QRectF(plotLeft, top, plotRight - plotLeft, deviceRows / ratio), gridFill);
    }
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(labelColor_);
    for (int i = 0; i <= 4; ++i) {
        const qreal y = plotTop + plotHeight * i / 4;
        paintLabel(canvas, clocks[i], QPointF(0, y - 7), clockLabelBox, Qt::AlignRight, width);
    }

    // A date under every day; when the days stand closer than the dates are wide, every
    // second (third, ...) one, so that none is written over another.
    const qreal step = stepAt(size);
    const QFontMetricsF metrics(canvas.font());
    QVarLengthArray<QString, 64> dates;
    QVarLengthArray<qreal, 64> advances;
    qreal widest = 0;
    for (const WindowsAttendanceTrend& day : attendanceTrend_) {
        dates.append(shortDate(day.date));
        advances.append(metrics.horizontalAdvance(dates.back()));
        widest = std::max(widest, std::min(advances.back(), dateLabelBox.width()));
    }
    const int stride =
        step > 0 ? std::max(1, static_cast<int>(std::ceil((widest + dateLabelGap) / step))) : 1;
    const qreal dateTop = plotTop + plotHeight + 9;
    for (int i = 0; i < attendanceTrend_.size(); i += stride) {
        const qreal x = plotLeft + i * step;
        paintLabel(canvas, dates[i], QPointF(x - dateLabelBox.width() / 2, dateTop), dateLabelBox,
                   Qt::AlignHCenter, width, advances[i]);
    }

    // Check-out last, so that it lies on top where the lines meet.
    paintSeries(canvas, checkInColor_, range.bottom, range.span,
                &WindowsAttendanceTrend::checkInMinutes, plotHeight, step);
    paintSeries(canvas, checkOutColor_, range.bottom, range.span,
                &WindowsAttendanceTrend::checkOutMinutes, plotHeight, step);
    canvas.restore();
}

void AttendanceChartPainter::paintSeries(QPainter& canvas, const QColor& color, int bottom,
                                         int span, Value value, qreal plotHeight,
                                         qreal step) const {
    // The points of this series and the segments that join neighbouring days.
    QVarLengthArray<QPointF, 64> points;
    QVarLengthArray<QLineF, 64> segments;
    bool joined = false;
    for (int i = 0; i < attendanceTrend_.size(); ++i) {
        const std::optional<int>& minutes = attendanceTrend_.at(i).*value;
        if (!minutes) {
            joined = false;
            continue;
        }
        const qreal t = std::clamp(static_cast<qreal>(*minutes - bottom) / span, 0.0, 1.0);
        const QPointF point(plotLeft + i * step, plotTop + plotHeight - t * plotHeight);
        if (joined) {
            segments.append(QLineF(points.back(), point));
        }
        joined = true;
        points.append(point);
    }
    // Each segment on its own: for an opaque colour that is the stretch stroked as one path,
    // and the rasteriser takes short segments in a fraction of the time a line across the
    // whole plot takes. The round caps and joins of the line lie inside the dots (radius
    // 3.5 around every point, the line's half width is 1.125), so plain ends draw the same
    // picture without flattening two arcs per segment.
    canvas.setPen(QPen(color, seriesWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawLines(segments.constData(), static_cast<int>(segments.size()));

    // A dot on every point: a value between two missing days shows as a dot of its own. The
    // dot is drawn once and copied to each point's nearest device pixel (at most half a
    // device pixel away).
    const qreal ratio = canvasRatio(canvas);
    const int side = static_cast<int>(std::ceil((2 * dotRadius + 2) * ratio));
    QImage dot(side, side, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    {
        QPainter sprite(&dot);
        sprite.setRenderHint(QPainter::Antialiasing);
        sprite.setPen(Qt::NoPen);
        sprite.setBrush(color);
        sprite.drawEllipse(QPointF(side / 2.0, side / 2.0), dotRadius * ratio, dotRadius * ratio);
    }
    dot.setDevicePixelRatio(ratio);
    const qreal half = side / 2.0;
    for (const QPointF& point : points) {
        const QPointF corner(std::round(point.x() * ratio - half) / ratio,
                             std::round(point.y() * ratio - half) / ratio);
        canvas.drawImage(corner, dot);
    }
}

void AttendanceChartPainter::paintLabel(QPainter& canvas, const QString& text,
                                        const QPointF& topLeft, const QSizeF& size,
                                        Qt::Alignment alignment, qreal canvasWidth,
                                        std::optional<qreal> advance) {
    const QFontMetricsF metrics(canvas.font());
    QString shown = text;
    qreal textWidth = advance ? *advance : metrics.horizontalAdvance(text);
    if (textWidth > size.width()) {
        // A text wider than its box ends in an ellipsis.
        shown = metrics.elidedText(text, Qt::ElideRight, size.width());
        textWidth = metrics.horizontalAdvance(shown);
    }
    qreal x = topLeft.x();
    if (alignment & Qt::AlignRight) {
        x += size.width() - textWidth;
    } else if (alignment & Qt::AlignHCenter) {
        x += (size.width() - textWidth) / 2;
    }
    // The dates of the first and the last day stay whole inside the canvas, clear of the
    // focus ring along its edges.
    x = std::clamp(x, labelEdge, std::max(labelEdge, canvasWidth - labelEdge - textWidth));
    canvas.drawText(QPointF(x, topLeft.y() + metrics.ascent()), shown);
}

void AttendanceChartPainter::paintMark(QPainter& canvas, const QSizeF& size, int index,
                                       const QColor& guideColor, const QColor& ringColor) const {
    if (!drawsAt(size) || index < 0 || index >= attendanceTrend_.size()) {
        return;
    }
    const qreal ratio = canvasRatio(canvas);
    const qreal plotHeight = size.height() - plotTop - bottomMargin;
    const qreal x = snapHairline(dayX(index, size), 1, ratio);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(QPen(guideColor, 1, Qt::SolidLine, Qt::FlatCap));
    canvas.drawLine(QPointF(x, plotTop), QPointF(x, plotTop + plotHeight));
    const WindowsAttendanceTrend& day = attendanceTrend_[index];
    const std::array<std::pair<std::optional<int>, QColor>, 2> dots{
        std::pair{day.checkInMinutes, checkInColor_},
        std::pair{day.checkOutMinutes, checkOutColor_}};
    for (const auto& [minutes, color] : dots) {
        if (!minutes) {
            continue;
        }
        // The enlarged dot on a ring of the surface, which sets it off from the line.
        const QPointF point = *pointAt(index, *minutes, size);
        const qreal ring = markedDotRadius + markRingWidth;
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(ringColor);
        canvas.drawEllipse(point, ring, ring);
        canvas.setBrush(color);
        canvas.drawEllipse(point, markedDotRadius, markedDotRadius);
    }
    canvas.restore();
}

bool AttendanceChartPainter::shouldRepaint(const AttendanceChartPainter& oldPainter) const {
    return !attendanceTrend_.isSharedWith(oldPainter.attendanceTrend_) ||
           checkInColor_ != oldPainter.checkInColor_ ||
           checkOutColor_ != oldPainter.checkOutColor_ || gridColor_ != oldPainter.gridColor_ ||
           labelColor_ != oldPainter.labelColor_;
}
