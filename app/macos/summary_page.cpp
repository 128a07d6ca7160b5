#include "macos/summary_page.h"

// First cut: the cards arrive with the summary page's own work.
SummaryPage::SummaryPage(const Json&, QWidget* parent) : QWidget(parent) {}

void SummaryPage::setSummary(const Json&) {}
