#include "macos/logbook_page.h"

// First cut: the cards arrive with the logbook review's own work.
LogbookPage::LogbookPage(QList<WindowsLogbook>, Review, QWidget* parent) : QWidget(parent) {}

void LogbookPage::setLogbooks(QList<WindowsLogbook>) {}
