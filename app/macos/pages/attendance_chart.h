#pragma once

#include "macos/components/cards.h"
#include "macos/pages/attendance_chart_painter.h"
#include "macos/pages/attendance_chart_text.h"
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
