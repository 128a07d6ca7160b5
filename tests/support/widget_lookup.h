#pragma once

#include <QPushButton>
#include <QWidget>

// The visible push button below `root` that reads `text`, for tests that press a dialog's or
// a sheet's buttons by their label.
inline QPushButton* visibleButton(QWidget* root, const QString& text) {
    const auto buttons = root->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->text() == text && button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}
