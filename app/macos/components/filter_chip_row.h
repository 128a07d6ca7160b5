#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <map>

class QButtonGroup;
class ToggleChip;

// The filter chips above a list ("Semua", "Belum dinilai", ...): one ToggleChip per choice,
// 8 apart, wrapping onto a second row when the width runs out, exactly one of them selected.
// Like a group of radio buttons, the keyboard reaches the row once with Tab, on the selected
// chip, and the arrow keys move along the chips and choose. Choosing a chip only asks the
// owner (setOnChoose), which narrows its list and tells the row what is selected; with no
// owner the selection stays as it was.
//
// The choices are the owner's own filter values, given as numbers.
class FilterChipRow : public QWidget {
    Q_OBJECT

public:
    using Choose = std::function<void(int choice)>;

    // The chips of `choices` in that order, without texts yet; the first one selected.
    explicit FilterChipRow(const QList<int>& choices, QWidget* parent = nullptr);
    // The same for an owner's list of filter values (an enumeration).
    template <typename Choice>
    static FilterChipRow* of(const QList<Choice>& choices, QWidget* parent = nullptr) {
        QList<int> numbers;
        numbers.reserve(choices.size());
        for (const Choice choice : choices) {
            numbers.append(static_cast<int>(choice));
        }
        return new FilterChipRow(numbers, parent);
    }

    void setOnChoose(Choose onChoose) { onChoose_ = std::move(onChoose); }
    // Selects the chip of `choice` without asking the owner.
    void setSelected(int choice);
    int selected() const { return selected_; }
    // The chip's text, which is also its accessible name ("Semua (12)").
    void setText(int choice, const QString& text);
    ToggleChip* chip(int choice) const { return chips_.at(choice); }

private:
    QButtonGroup* group_;
    std::map<int, ToggleChip*> chips_;
    int selected_;
    Choose onChoose_;
};
