#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The small text rules that several screens share, each written once.

// "-" for an empty text, the text otherwise.
QString orDash(const QString& text);
// "-" for a missing text, the text as it is otherwise.
QString orDash(const std::optional<QString>& text);

// A time of day as given, "--:--" when there is none.
QString orNoTime(const std::optional<QString>& time);

// "HH:mm" of a time given in minutes after midnight, held between 00:00 and 23:59 (1440
// reads 23:59, negative values 00:00).
QString clockFromMinutes(int minutes);

// A date text as the chart writes it under a day: the day of the month and the Indonesian
// month's abbreviation ("2024-05-13" reads "13 Mei"). A text that is not an ISO 8601 date
// (year-month-day, optionally followed by a time) comes back unchanged.
QString shortDate(const QString& text);

// The calendar date a text begins with: year-month-day, alone or followed by a time after "T"
// or a blank ("2026-12-17", "2026-12-17T08:00:00Z"); none for any other text or an impossible
// date. Safe to call off the UI thread.
std::optional<QDate> calendarDate(const QString& text);

// A date written out in Indonesian: "17 Desember 2026".
QString longDate(const QDate& date);
// A date text written out as longDate when it is a calendar date (calendarDate), unchanged
// otherwise.
QString longDateText(const QString& text);

// A moment as the day, the short month and the clock: "17 Des 10:30" (local time).
QString dayMonthClock(const QDateTime& moment);

// The label of a grade code: "A" gives "Baik Sekali", "B" "Baik", "C" "Cukup", "D" "Kurang",
// "E" "Tidak mengirim logbook"; any other text is returned unchanged.

QString gradeLabel(const QString& code);

// The empty state of a list whose search finds nothing: "Tidak ada hasil untuk “budi”" (the
// search text trimmed, a long one cut with an ellipsis) over "Coba kata kunci lain atau
// periksa ejaannya.".
QString noSearchResultTitle(const QString& search);
QString noSearchResultMessage();

// A tooltip that shows `text` exactly as it reads. Qt takes a tooltip that looks like markup
// for rich text, so outside text (a file's name, a logbook's title) goes in as an escaped
// paragraph that keeps its blanks and lines: "<b>x</b>" shows as those characters.
QString plainToolTip(const QString& text);

// A rating with one decimal: "4.5", "4.0".
QString ratingText(double rating);
