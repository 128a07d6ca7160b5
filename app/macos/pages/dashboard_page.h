#pragma once

#include "macos/components/cards.h"
#include "macos/pages/dashboard_metrics.h"
#include "models/app_user.h"
#include "models/internship_mentor.h"
#include "models/json_value.h"
#include "windows/windows_models.h"

#include <QList>
#include <QRect>
#include <QWidget>

class AttendanceTrendPanel;
class DataRow;
class ElidedLabel;
class MetricTile;
class QVBoxLayout;
class TextLabel;
class TitleLabel;

// "Selamat datang, " and the first word of the name (the text before the first blank, the
// whole name without one, nothing for a name that begins with a blank).
QString dashboardGreeting(const QString& name);

// The card of one key figure: on the figure's own tint, a 40 × 40 tile (corners 8) of its
// accent holding the icon, then the figure in titleStyle 20 above its caption (12,
// textSecondary, at most 2 lines). Both colours follow the appearance.
class MetricCard : public SolidCard {
    Q_OBJECT

public:
    explicit MetricCard(Metric metric, QWidget* parent = nullptr);

    const Metric& metric() const { return metric_; }
    // Shows another figure in place.
    void setMetric(Metric metric);
    // The accent and the card colour of the appearance in force.
    QColor accentColor() const;

    QString valueText() const;
    QString labelText() const;

private:
    Metric metric_;
    MetricTile* tile_;
    TitleLabel* value_;
    ElidedLabel* label_;
};

// The metric cards in 4, 2 or 1 columns (from a width of 980, of 620, below), 14 apart both
// ways; laid out again whenever the width changes. A card's rectangle is the card as seen;
// its shadow reaches a little beyond.
class MetricGrid : public QWidget {
    Q_OBJECT

public:
    explicit MetricGrid(QWidget* parent = nullptr);

    // Shows these figures, updating the cards in place.
    void setMetrics(const QList<Metric>& metrics);
    const QList<MetricCard*>& cards() const { return cards_; }

    static int columnsFor(int width);
    // Where each card stands at a width.
    QList<QRectF> cardRectsFor(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr int gap = 14;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCards();

    QList<MetricCard*> cards_;
};

// One participant's attendance today: the avatar (radius 18), the name (semi-bold) above the
// school (11, textSecondary, "-" without one), and at the right the chips "Datang" and
// "Pulang" with the times as the server sent them ("--:--" without one). A click anywhere on
// the row, or Return or Space while it has the focus, opens the participant's details.
class AttendanceRow : public PressableWidget {
    Q_OBJECT

public:
    explicit AttendanceRow(WindowsParticipant participant, QWidget* parent = nullptr);

    const WindowsParticipant& participant() const { return participant_; }
    // Opens the participant's detail sheet over the window (what a click does).
    void open();

    static QString shownTime(const std::optional<QString>& time);

protected:
    void activate() override { open(); }
    void paintEvent(QPaintEvent* event) override;

private:
    WindowsParticipant participant_;
};

// The first page of the shell: the greeting, the key figures, the attendance trend, today's
// attendance of the first 8 participants and the latest 5 logbooks (or, without either, a
// note about the desktop version). A view without state of its own: the shell hands it its
// data after every load with setData, and it ignores the search text.
class DashboardPage : public QWidget {
    Q_OBJECT

public:
    DashboardPage(const AppUser& user, const QList<WindowsParticipant>& participants,
                  const QList<WindowsLogbook>& logbooks, const QList<InternshipMentor>& mentors,
                  const Json& summary, const QList<WindowsAttendanceTrend>& attendanceTrend,
                  QWidget* parent = nullptr);

    // The shell's data after a load. Only what changed is built again; the summary is read,
    // not kept.
    void setData(const AppUser& user, const QList<WindowsParticipant>& participants,
                 const QList<WindowsLogbook>& logbooks, const QList<InternshipMentor>& mentors,
                 const Json& summary, const QList<WindowsAttendanceTrend>& attendanceTrend);

    QString greeting() const;
    MetricGrid* metricGrid() const { return metrics_; }
    AttendanceTrendPanel* trendPanel() const { return trend_; }
    // The sections; null while not shown.
    SectionCard* attendanceSection() const;
    SectionCard* desktopInfoSection() const;
    SectionCard* logbookSection() const;
    QList<AttendanceRow*> attendanceRows() const;
    QList<DataRow*> logbookRows() const;

    static constexpr int attendanceRowLimit = 8;
    static constexpr int logbookRowLimit = 5;

private:
    void showAttendance(const QList<WindowsParticipant>& participants);
    void showLogbooks(const QList<WindowsLogbook>& logbooks);

    TitleLabel* greeting_;
    MetricGrid* metrics_;
    AttendanceTrendPanel* trend_;
    // Each section in a slot that keeps the space above it, hidden with it.
    QWidget* attendanceSlot_;
    QWidget* infoSlot_;
    QWidget* logbookSlot_;
    SectionCard* attendance_ = nullptr;
    SectionCard* info_ = nullptr;
    SectionCard* logbook_ = nullptr;
    QList<WindowsParticipant> shownParticipants_;
    QList<WindowsLogbook> shownLogbooks_;
};
