#pragma once

#include "windows/windows_models.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class ApiService;

// The shell's `reviewLogbook` up to its result: opens the grading sheet for `logbook` over
// `context`, saves through ApiService::gradeLogbook with `token`, and completes with true when
// the grade was stored (the shell then shows the toast and reloads) and false when the sheet
// was closed without saving.
QCoro::Task<bool> runReviewSheet(QWidget* context, WindowsLogbook logbook, ApiService& api,
                                 QString token);
