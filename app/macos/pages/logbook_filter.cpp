#include "macos/pages/logbook_filter.h"

#include "macos/style/card_style.h"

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
    return true;
}

const QList<LogbookFilter>& logbookFilters() {
    static const QList<LogbookFilter> filters{LogbookFilter::all, LogbookFilter::pending,
                                              LogbookFilter::graded};
    return filters;
}

QString logbookFilterText(LogbookFilter filter, const LogbookCounts& counts) {
    const auto withCount = [](const QString& label, qsizetype count) {
        return label + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")");
    };
    switch (filter) {
    case LogbookFilter::all:
        return withCount(QStringLiteral("Semua"), counts.all);
    case LogbookFilter::pending:
        return withCount(QStringLiteral("Belum dinilai"), counts.pending());
    case LogbookFilter::graded:
        return withCount(QStringLiteral("Dinilai"), counts.graded);
    }
    return {};
}

QString gradingProgressText(const LogbookCounts& counts) {
    return QString::number(counts.graded) + QStringLiteral(" dari ") + QString::number(counts.all) +
           QStringLiteral(" dinilai");
}
