/*
 * Builds one checkable chip per choice in a wrapping FlowLayout and joins them in an exclusive
 * QButtonGroup keyed by the choice number. A click is passed to the owner's callback. Afterwards
 * the row re-checks the chip of selected_, which only setSelected changes, so the shown selection
 * follows what the owner confirms.
 */
#include "macos/components/filter_chip_row.h"

#include "macos/components/chips.h"
#include "macos/components/flow_layout.h"

#include <QButtonGroup>
#include <QPointer>

FilterChipRow::FilterChipRow(const QList<int>& choices, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)), selected_(choices.value(0)) {
    auto* layout = new FlowLayout(8, 8, false, this);
    group_->setExclusive(true);
    for (const int choice : choices) {
        auto* chip = new ToggleChip(QString(), this);
        chips_[choice] = chip;
        group_->addButton(chip, choice);
        layout->addWidget(chip);
    }
    if (!chips_.empty()) {
        chips_.at(selected_)->setChecked(true);
    }
    connect(group_, &QButtonGroup::idClicked, this, [this](int choice) {
        // Detects whether the callback deleted this row before the row touches its own members.
        QPointer<FilterChipRow> self(this);
        if (onChoose_) {
            // A copy: the owner may rebuild the page, and this row with it.
            const Choose onChoose = onChoose_;
            onChoose(choice);
        }
        // The owner selects the chip it took up; a choice nobody took up is undone.
        if (self) {
            self->chips_.at(self->selected_)->setChecked(true);
        }
    });
}

// An unknown choice is ignored and leaves the selection as it was.
void FilterChipRow::setSelected(int choice) {
    const auto found = chips_.find(choice);
    if (found == chips_.end()) {
        return;
    }
    selected_ = choice;
    if (!found->second->isChecked()) {
        found->second->setChecked(true);
    }
}

void FilterChipRow::setText(int choice, const QString& text) {
    const auto found = chips_.find(choice);
    if (found != chips_.end()) {
        found->second->setLabel(text);
    }
}
