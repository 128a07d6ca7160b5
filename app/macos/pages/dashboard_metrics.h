#pragma once

#include "macos/style/icons.h"
#include "models/internship_mentor.h"
#include "models/json_value.h"
#include "windows/windows_models.h"

#include <QColor>
#include <QList>
#include <QString>

// One key figure of the dashboard with its look: the caption, the figure, its symbol, and
// the card and icon colours of both appearances (each figure has its own hue).
struct Metric {
    QString label;
    QString value;
    Icon icon = Icon::chart;
    QRgb background = 0;
    QRgb darkBackground = 0;
    QRgb accent = 0;
    QRgb darkAccent = 0;

    friend bool operator==(const Metric&, const Metric&) = default;
};

// The four figures of the dashboard, left to right: the participants (or, for a workspace
// with no participants, logbooks or mentors, the number of members of the summary), the
// logbooks waiting for their grade, the average attendance and the graded logbooks. One pass
// over each list.
QList<Metric> dashboardMetrics(const QList<WindowsParticipant>& participants,
                               const QList<WindowsLogbook>& logbooks,
                               const QList<InternshipMentor>& mentors, const Json& summary);

// The average attendance of the participants in whole percent, cut towards zero; 0 without
// participants. Exact for any values the server may send.
qint64 averageAttendance(const QList<WindowsParticipant>& participants);
