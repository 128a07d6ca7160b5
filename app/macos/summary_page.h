#pragma once

#include "models/json_value.h"

#include <QWidget>

// The administrator's "Ringkasan Sistem": one card per number or text of the summary.
class SummaryPage : public QWidget {
    Q_OBJECT
public:
    explicit SummaryPage(const Json& summary, QWidget* parent = nullptr);
    // The next load's summary, shown in place.
    void setSummary(const Json& summary);
};
