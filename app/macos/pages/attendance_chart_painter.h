#pragma once

#include "windows/windows_models.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringList>

#include <optional>

class QPainter;

// Draws the attendance trend: the average check-in and check-out time of each day as two
// lines over a grid of clock times, with the clock labels at the left and the dates below.
// A value object: the chart widget makes one per paint and keeps the drawing of the last one
// for as long as shouldRepaint says it still holds.
class AttendanceChartPainter {
public:
    // The vertical range of the plot in minutes after midnight.
    struct Range {
        int bottom = 0;
        int top = 0;
        int span = 1;
        friend bool operator==(const Range&, const Range&) = default;
    };

    AttendanceChartPainter(QList<WindowsAttendanceTrend> attendanceTrend, QColor checkInColor,
                           QColor checkOutColor, QColor gridColor, QColor labelColor);

    const QList<WindowsAttendanceTrend>& attendanceTrend() const { return attendanceTrend_; }
    QColor checkInColor() const { return checkInColor_; }
    QColor checkOutColor() const { return checkOutColor_; }
    QColor gridColor() const { return gridColor_; }
    QColor labelColor() const { return labelColor_; }

    // Draws the chart on a canvas of `size` logical pixels. Hairlines snap to the canvas's
    // device pixels, so the grid stays sharp at any device pixel ratio.
    void paint(QPainter& canvas, const QSizeF& size) const;
    // Whether the chart must be drawn again after `oldPainter`: another list object (a new
    // load) or any other colour (a change of appearance).
    bool shouldRepaint(const AttendanceChartPainter& oldPainter) const;

    // The range the values call for; absent when no day has a time.
    static std::optional<Range> rangeOf(const QList<WindowsAttendanceTrend>& attendanceTrend);
    // The five clock labels of the grid, top to bottom.
    static QStringList gridLabels(const Range& range);

    // Whether anything is drawn on a canvas of `size`.
    bool drawsAt(const QSizeF& size) const;
    // Horizontal distance between two days; 0 for a single day.
    qreal stepAt(const QSizeF& size) const;
    // Where day `index` stands horizontally.
    qreal dayX(int index, const QSizeF& size) const;
    // The day whose column is nearest to `x`; absent when nothing is drawn.
    std::optional<int> dayNearest(qreal x, const QSizeF& size) const;
    // The point of a value of day `index`; absent when nothing is drawn.
    std::optional<QPointF> pointAt(int index, int minutes, const QSizeF& size) const;

    // Marks day `index` over a drawn chart: a thin vertical guide in `guideColor` across the
    // plot and the day's dots enlarged, ringed in `ringColor` (the surface under the chart).
    void paintMark(QPainter& canvas, const QSizeF& size, int index, const QColor& guideColor,
                   const QColor& ringColor) const;

    static constexpr qreal plotLeft = 52;
    static constexpr qreal rightMargin = 14;
    static constexpr qreal plotTop = 12;
    static constexpr qreal bottomMargin = 34;

private:
    using Value = std::optional<int> WindowsAttendanceTrend::*;

    void paintSeries(QPainter& canvas, const QColor& color, int bottom, int span, Value value,
                     qreal plotHeight, qreal step) const;
    // `advance` is the text's width when it has been measured already.
    static void paintLabel(QPainter& canvas, const QString& text, const QPointF& topLeft,
                           const QSizeF& size, Qt::Alignment alignment, qreal canvasWidth,
                           std::optional<qreal> advance = std::nullopt);

    QList<WindowsAttendanceTrend> attendanceTrend_;
    QColor checkInColor_;
    QColor checkOutColor_;
    QColor gridColor_;
    QColor labelColor_;
    std::optional<Range> range_;
};
