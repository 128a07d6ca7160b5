/*
 * Counts, filters and labels the logbooks of the review page. All three chips rest on
 * isGradedStatus, so "pending" is exactly the complement of "graded", and pending() = all − graded
 * holds.
 */
#include "macos/pages/logbook_filter.h"

#include "macos/style/card_style.h"

// The count takes one pass: all is the list size and graded counts the statuses isGradedStatus
// accepts. Pending is derived from those two, so the chip counts always add up.
LogbookCounts countLogbooks(const QList<WindowsLogbook>& logbooks) {
    LogbookCounts counts;
    counts.all = logbooks.size();
    for (const WindowsLogbook& logbook : logbooks) {
        if (isGradedStatus(logbook.status)) {
            ++counts.graded;
        }
    }
    return counts;
}

bool logbookInFilter(const WindowsLogbook& logbook, LogbookFilter filter) {
    switch (filter) {
    case LogbookFilter::all:
        return true;
    case LogbookFilter::pending:
        return !isGradedStatus(logbook.status);
    case LogbookFilter::graded:
        return isGradedStatus(logbook.status);
    }
    // This is reached only for a value outside the enum, which is then treated as all.
    return true;
}

const QList<LogbookFilter>& logbookFilters() {
    // The list is built once. Its order all, pending, graded matches the enum values 0, 1, 2 that
    // chip indices are cast to and from.
    static const QList<LogbookFilter> filters{LogbookFilter::all, LogbookFilter::pending,
                                              LogbookFilter::graded};
    return filters;
}

QString logbookFilterLabel(LogbookFilter filter) {
    switch (filter) {
    case LogbookFilter::all:
        return QStringLiteral("Semua");
    case LogbookFilter::pending:
        return QStringLiteral("Belum dinilai");
    case LogbookFilter::graded:
        return QStringLiteral("Dinilai");
    }
    return {};
}

QString logbookFilterText(LogbookFilter filter, const LogbookCounts& counts) {
    // Example: all 12 and graded 5 give pending 12 − 5 = 7, so the text reads "Belum dinilai (7)".
    const qsizetype count = filter == LogbookFilter::all       ? counts.all
                            : filter == LogbookFilter::pending ? counts.pending()
                                                               : counts.graded;
    return logbookFilterLabel(filter) + QStringLiteral(" (") + QString::number(count) +
           QLatin1Char(')');
}

QString gradingProgressText(const LogbookCounts& counts) {
    return QString::number(counts.graded) + QStringLiteral(" dari ") + QString::number(counts.all) +
           QStringLiteral(" dinilai");
}
