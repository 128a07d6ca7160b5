/*
 * Builds the spoken text of the attendance chart: chartSemantics walks the days in order and joins
 * each day's chartDaySemantics text.
 */
#include "macos/pages/attendance_chart_text.h"

#include "macos/common/text_format.h"

QString chartDaySemantics(const WindowsAttendanceTrend& day) {
    const auto time = [](const std::optional<int>& minutes) {
        return minutes ? clockFromMinutes(*minutes) : QStringLiteral("tidak ada data");
    };
    return shortDate(day.date) + QStringLiteral(", datang ") + time(day.checkInMinutes) +
           QStringLiteral(", pulang ") + time(day.checkOutMinutes);
}

QString chartSemantics(const QList<WindowsAttendanceTrend>& attendanceTrend) {
    QString text;
    for (const WindowsAttendanceTrend& day : attendanceTrend) {
        // The separator goes before every day but the first, so an empty list gives an empty text.
        if (!text.isEmpty()) {
            text += QStringLiteral("; ");
        }
        text += chartDaySemantics(day);
    }
    return text;
}
