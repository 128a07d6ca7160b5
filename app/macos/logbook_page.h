#pragma once

#include "windows/windows_models.h"

#include <QWidget>

#include <functional>

// The page "Review Logbook": one card per logbook in the given order (already narrowed by the
// search), each opening the review when clicked. Stays smooth with 10,000 logbooks.
class LogbookPage : public QWidget {
    Q_OBJECT
public:
    using Review = std::function<void(const WindowsLogbook&)>;

    LogbookPage(QList<WindowsLogbook> logbooks, Review onReview, QWidget* parent = nullptr);
    // The list after a load or a keystroke in the search field, shown in place.
    void setLogbooks(QList<WindowsLogbook> logbooks);
};
