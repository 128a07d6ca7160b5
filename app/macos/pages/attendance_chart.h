#pragma once

#include "macos/common/text_format.h"
#include "macos/components/cards.h"
#include "macos/style/palette.h"
#include "windows/windows_models.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class EmptyState;
class QPainter;
class TextLabel;

// What assistive technology says about one day: "13 Mei, datang 07:45, pulang 16:30", with
// "tidak ada data" for a missing time.
QString chartDaySemantics(const WindowsAttendanceTrend& day);
// The spoken form of the whole chart: every day as chartDaySemantics, joined with "; ".
QString chartSemantics(const QList<WindowsAttendanceTrend>& attendanceTrend);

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

// The series colours of the chart and the legend, each a light/dark pair.
QColor checkInSeriesColor(const QWidget* widget);  // 0xFF1B5FEE / 0xFF8FB2FF
QColor checkOutSeriesColor(const QWidget* widget); // 0xFF6B3FA0 / 0xFFC7A7F5

// The chart as a widget, 250 high: drawn by AttendanceChartPainter in the colours of the
// appearance in force. Pointing at it, or the left and right arrow keys while it has the
// keyboard focus, marks one day, whose spoken text shows as a tooltip and becomes the
// element's accessible description; the element's name is chartSemantics of all days.
class AttendanceChart : public QWidget {
    Q_OBJECT

public:
    explicit AttendanceChart(QList<WindowsAttendanceTrend> attendanceTrend,
                             QWidget* parent = nullptr);

    const QList<WindowsAttendanceTrend>& attendanceTrend() const { return attendanceTrend_; }
    // The next load's days. A marked day stays marked while it still exists.
    void setAttendanceTrend(QList<WindowsAttendanceTrend> attendanceTrend);

    // The painter for the current days and appearance.
    AttendanceChartPainter currentPainter() const;
    // The marked day; absent when none is.
    std::optional<int> markedDay() const { return marked_; }
    void setMarkedDay(std::optional<int> index);
    // How many times the chart itself has been drawn (the mark is drawn over that drawing).
    int drawCount() const { return drawCount_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int chartHeight = 250;

signals:
    void markedDayChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showMarkTip(const QPoint& globalPos);

    QList<WindowsAttendanceTrend> attendanceTrend_;
    std::optional<int> marked_;
    bool keyboardFocus_ = false;
    // The last drawing and the painter that made it.
    QPixmap drawing_;
    std::optional<AttendanceChartPainter> drawn_;
    int drawCount_ = 0;
};

// One entry of the chart's legend: a bar 18 × 3 (corners 2) in its colour, a gap of 6 and
// the label (12), no wider than it needs.
class ChartLegend : public QWidget {
    Q_OBJECT

public:
    ChartLegend(ColorRole color, const QString& label, QWidget* parent = nullptr);

    QString label() const;
    QColor color() const { return color_(this); }

private:
    ColorRole color_;
    TextLabel* label_;
};

// The dashboard's section "Rata-rata waktu presensi": the caption, the legend and the chart,
// or a compact empty state while there are no days.
class AttendanceTrendPanel : public SectionCard {
    Q_OBJECT

public:
    explicit AttendanceTrendPanel(QList<WindowsAttendanceTrend> attendanceTrend,
                                  QWidget* parent = nullptr);

    void setAttendanceTrend(QList<WindowsAttendanceTrend> attendanceTrend);

    AttendanceChart* chart() const { return chart_; }
    EmptyState* emptyState() const { return empty_; }
    // Whether the empty state shows instead of the chart.
    bool showsEmptyState() const;
    QList<ChartLegend*> legend() const { return legend_; }

private:
    AttendanceChart* chart_ = nullptr;
    EmptyState* empty_ = nullptr;
    QWidget* chartBox_ = nullptr;
    QList<ChartLegend*> legend_;
};
