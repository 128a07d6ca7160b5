#pragma once

#include "windows/windows_models.h"

#include <QList>
#include <QString>

// What assistive technology says about one day: "13 Mei, datang 07:45, pulang 16:30", with
// "tidak ada data" for a missing time.
QString chartDaySemantics(const WindowsAttendanceTrend& day);
// The spoken form of the whole chart: every day as chartDaySemantics, joined with "; ".
QString chartSemantics(const QList<WindowsAttendanceTrend>& attendanceTrend);
