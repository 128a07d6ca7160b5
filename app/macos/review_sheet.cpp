#include "macos/review_sheet.h"

// First cut: the sheet arrives with the logbook review's own work.
QCoro::Task<bool> runReviewSheet(QWidget*, WindowsLogbook, ApiService&, QString) {
    co_return false;
}
