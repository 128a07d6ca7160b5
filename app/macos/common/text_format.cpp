/*
 * Holds small formatting helpers shared by several screens: placeholders for missing values, clock
 * and Indonesian date texts, grade labels, tooltips and search empty states. Both date readers
 * take digits from the fixed positions 0–3, 5–6 and 8–9 and hand them to QDate, so an impossible
 * date such as 2024-02-30 is rejected rather than rolled over. shortDate checks everything after
 * the date, while calendarDate looks only at the first two characters that follow it. The only
 * state kept is in function-local static tables and a regular expression.
 */
#include "macos/common/text_format.h"

#include <QDate>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>
#include <array>

namespace {

constexpr int minutesPerDay = 1440;

// Pads to two digits with zeros: 5 gives "05".
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString orDash(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("-");
}

QString orNoTime(const std::optional<QString>& time) {
    return time.value_or(QStringLiteral("--:--"));
}

QString clockFromMinutes(int minutes) {
    const int value = std::clamp(minutes, 0, minutesPerDay - 1);
    // Integer division and remainder split the clamped value: 605 gives 10 and 5, so "10:05".
    return twoDigits(value / 60) + QLatin1Char(':') + twoDigits(value % 60);
}

QString shortDate(const QString& text) {
    const auto digits = [&text](qsizetype from, qsizetype count) {
        // Reads `count` decimal digits starting at `from` and gives -1 as soon as one is not an
        // ASCII digit. The caller checks the length first, so every index is in range.
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9') {
                return -1;
            }
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    // Year-month-day, then optionally a time ("T" or a blank, hours, minutes, seconds with a
    // fraction, and a zone), as an ISO 8601 reader takes it.
    static const QRegularExpression timePart(QStringLiteral(
        R"(^[T ]\d{2}(?::?\d{2}(?::?\d{2}(?:[.,]\d+)?)?)?(?:\s*(?:Z|[+-]\d{2}(?::?\d{2})?))?$)"));
    // The length and dash checks come before any digit is read, so a text shorter than ten
    // characters is returned as it is. Anything after the tenth character must match timePart in
    // full, so "2024-05-13abc" also comes back unchanged.
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-' ||
        (text.size() > 10 && !timePart.match(QStringView(text).mid(10)).hasMatch())) {
        return text;
    }
    const int year = digits(0, 4);
    const int month = digits(5, 2);
    const int day = digits(8, 2);
    // Non-digits give -1 and skip QDate entirely. An impossible day such as "2024-04-31" yields an
    // invalid QDate, so both cases return the text.
    const QDate date = year < 0 || month < 0 || day < 0 ? QDate() : QDate(year, month, day);
    if (!date.isValid()) {
        return text;
    }
    static const std::array<QString, 12> months{
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("Mei"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Agu"),
        QStringLiteral("Sep"), QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Des")};
    return QString::number(date.day()) + QLatin1Char(' ') +
           months[static_cast<std::size_t>(date.month() - 1)];
}

std::optional<QDate> calendarDate(const QString& text) {
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-') {
        return std::nullopt;
    }
    // Only the separator and the one digit after it are checked, and the rest of the time is not
    // read, so "2026-12-17T08xyz" still gives the date.
    if (text.size() > 10) {
        const QChar separator = text.at(10);
        if ((separator != u'T' && separator != u' ') || text.size() < 12 ||
            !text.at(11).isDigit()) {
            return std::nullopt;
        }
    }
    int parts[3] = {0, 0, 0};
    const std::pair<qsizetype, qsizetype> fields[3] = {{0, 4}, {5, 2}, {8, 2}};
    for (int part = 0; part < 3; ++part) {
        for (qsizetype i = fields[part].first; i < fields[part].first + fields[part].second; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9') {
                return std::nullopt;
            }
            parts[part] = parts[part] * 10 + (c - u'0');
        }
    }
    const QDate date(parts[0], parts[1], parts[2]);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QString longDate(const QDate& date) {
    static const std::array<QString, 12> months{
        QStringLiteral("Januari"), QStringLiteral("Februari"), QStringLiteral("Maret"),
        QStringLiteral("April"),   QStringLiteral("Mei"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("Agustus"),  QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Desember")};
    if (!date.isValid()) {
        return QStringLiteral("-");
    }
    return QString::number(date.day()) + QLatin1Char(' ') +
           months[static_cast<std::size_t>(date.month() - 1)] + QLatin1Char(' ') +
           QString::number(date.year());
}

QString longDateText(const QString& text) {
    const std::optional<QDate> date = calendarDate(text);
    return date ? longDate(*date) : text;
}

QString dayMonthClock(const QDateTime& moment) {
    // The moment is converted to local time before its date is taken, so it can land on a
    // different day than in its own zone. The date then goes through shortDate as an ISO text.
    const QDateTime local = moment.toLocalTime();
    return shortDate(local.date().toString(Qt::ISODate)) + QLatin1Char(' ') +
           local.toString(QStringLiteral("HH:mm"));
}

QString gradeLabel(const QString& code) {
    if (code == u"A") {
        return QStringLiteral("Baik Sekali");
    }
    if (code == u"B") {
        return QStringLiteral("Baik");
    }
    if (code == u"C") {
        return QStringLiteral("Cukup");
    }
    if (code == u"D") {
        return QStringLiteral("Kurang");
    }
    if (code == u"E") {
        return QStringLiteral("Tidak mengirim logbook");
    }
    return code;
}

QString ratingText(double rating) {
    return QString::number(rating, 'f', 1);
}

QString plainToolTip(const QString& text) {
    // An empty text stays empty instead of becoming an empty paragraph.
    if (text.isEmpty()) {
        return text;
    }
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

QString noSearchResultTitle(const QString& search) {
    constexpr qsizetype longest = 60;
    // simplified() trims the ends and collapses inner runs of whitespace to one blank before the
    // length is measured.
    QString shown = search.simplified();
    if (shown.size() > longest) {
        // A text over 60 characters keeps its first 59, loses trailing blanks and gets the
        // ellipsis, so the shown part is at most 60 characters long.
        shown = shown.left(longest - 1).trimmed() + QStringLiteral("…");
    }
    return QStringLiteral("Tidak ada hasil untuk “") + shown + QStringLiteral("”");
}

QString noSearchResultMessage() {
    return QStringLiteral("Coba kata kunci lain atau periksa ejaannya.");
}
