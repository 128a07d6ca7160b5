#pragma once

#include "models/internship_mentor.h"
#include "models/json_value.h"
#include "windows/windows_models.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One cell of an exported list. `text` is what the page shows (and what CSV, PDF and print
// write); a numeric cell also carries the number a spreadsheet gets, with how to show it.
struct ExportCell {
    enum class Kind { text, integer, decimal, percent, rating, date };

    QString text;
    Kind kind = Kind::text;
    // The spreadsheet's value: the percent as a share (85% is 0.85), a date as the days since
    // 30 December 1899 (the spreadsheets' serial date), the rest as they are.
    double number = 0;

    static ExportCell plain(const QString& text);
    // "-" for an empty text, as the sheets show a missing value.
    static ExportCell orDash(const QString& text);
    static ExportCell orDash(const std::optional<QString>& text);
    static ExportCell integer(qint64 value);
    // A whole percent: "85%", 0.85.
    static ExportCell percent(qint64 percent);
    // A rating with one decimal: "4.5".
    static ExportCell rating(double rating);
    // Any other number, shown in `text` as the server wrote it.
    static ExportCell decimal(const QString& text, double number);
    // A day as the server wrote it: a date cell when it is an ISO 8601 date ("2026-12-01"),
    // otherwise the text as orDash gives it.
    static ExportCell date(const QString& text);
    static ExportCell date(const std::optional<QString>& text);

    friend bool operator==(const ExportCell&, const ExportCell&) = default;
};

// A list as it leaves Kestrel: the page's title, the filter and search in force, the time of
// the data, the column headings and the rows in the page's order. Built on the UI thread
// from the shell's records and then handed whole to a writer, which may run on another
// thread: it holds plain values only.
struct ExportTable {
    QString title;
    // "Filter: Belum dinilai · Pencarian: budi"; empty when neither is in force.
    QString scope;
    std::optional<QDateTime> updatedAt;
    QStringList columns;
    QList<QList<ExportCell>> rows;

    // "Diperbarui 17 Des 2026 09:05" (the day and the time of the data), or empty without a
    // time.
    QString updatedText() const;
};

// The rows of each page that exports, with the page's own texts: absent times "--:--",
// other absent values "-".
ExportTable participantsTable(const QList<WindowsParticipant>& participants);
ExportTable logbooksTable(const QList<WindowsLogbook>& logbooks);
ExportTable mentorsTable(const QList<InternshipMentor>& mentors);
// The summary's label/value pairs in the server's order, as the summary page shows them;
// numbers stay numbers.
ExportTable summaryTable(const Json& summary);

// The scope line: the chip's text without its count (when the page has chips) and the search
// text (when there is one), joined by " · ".
QString exportScopeText(const std::optional<QString>& filter, const QString& search);
