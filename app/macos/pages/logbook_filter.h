#pragma once

#include "windows/windows_models.h"

#include <QList>
#include <QString>

// The filter chips of the page "Review Logbook": every logbook, only those still waiting for a
// grade, or only the graded ones. A logbook is graded when its status, lower-cased, reads
// "dinilai" (the dashboard's rule).
enum class LogbookFilter { all, pending, graded };

// How many of the loaded logbooks there are and how many of them are graded.
struct LogbookCounts {
    qsizetype all = 0;
    qsizetype graded = 0;

    qsizetype pending() const { return all - graded; }
    // Graded out of all, from 0 to 1; 0 for an empty list.
    double gradedShare() const { return all > 0 ? static_cast<double>(graded) / all : 0.0; }

    friend bool operator==(const LogbookCounts&, const LogbookCounts&) = default;
};

LogbookCounts countLogbooks(const QList<WindowsLogbook>& logbooks);

// Whether the chip `filter` lists `logbook`.
bool logbookInFilter(const WindowsLogbook& logbook, LogbookFilter filter);

// The chips in the order the page shows them.
const QList<LogbookFilter>& logbookFilters();
// A chip's text without its count: "Semua", "Belum dinilai", "Dinilai".
QString logbookFilterLabel(LogbookFilter filter);
// A chip's text with its count: "Semua (12)", "Belum dinilai (7)", "Dinilai (5)".
QString logbookFilterText(LogbookFilter filter, const LogbookCounts& counts);
// "5 dari 12 dinilai".
QString gradingProgressText(const LogbookCounts& counts);
