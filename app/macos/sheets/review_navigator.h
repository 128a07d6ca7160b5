#pragma once

#include "windows/windows_models.h"

#include <QList>

#include <functional>
#include <optional>

// The logbooks the grading sheet moves through (the page's list as its chip and the search
// narrow it) and the place of the one on screen. The sheet's state keeps one and hands it the
// list again after every load, search or chip.
class ReviewNavigator {
public:
    // `logbook` alone: "1 dari 1".
    static ReviewNavigator alone(const WindowsLogbook& logbook);
    // `logbook` at its place in `list`, found by its id. When the list does not hold it, it
    // goes first, and leaves the list when the sheet moves away from it.
    static ReviewNavigator within(QList<WindowsLogbook> list, const WindowsLogbook& logbook);

    const QList<WindowsLogbook>& list() const { return list_; }
    qsizetype index() const { return index_; }
    qsizetype size() const { return list_.size(); }
    const WindowsLogbook& current() const { return list_.at(index_); }
    // False when the logbook on screen is kept in a list that no longer holds it.
    bool currentIsListed() const { return listed_; }

    bool hasPrevious() const { return index_ > 0; }
    bool hasNext() const { return index_ + 1 < list_.size(); }
    // Whether there is a logbook `step` places away (-1 the previous one, +1 the next one).
    bool canMove(int step) const;
    // Goes `step` places; false (and nothing changes) at an end.
    bool move(int step);
    // The first logbook after the one on screen for which `wanted` holds, by its place.
    std::optional<qsizetype>
    nextWhere(const std::function<bool(const WindowsLogbook&)>& wanted) const;
    // Goes to the logbook at `index`, a place of the list as it is now; false (and nothing
    // changes) when there is none there.
    bool moveTo(qsizetype index);
    // "i dari j": the place of the logbook on screen, counted from 1, and the list's size.
    QString positionText() const;

    // The list after a load, a search or a chip. The logbook on screen keeps its place by its
    // id; one that is no longer listed stays after the nearest of its earlier neighbours that
    // still is (first when none is), so that the previous and the next logbook are still its
    // neighbours, until the sheet moves away from it.
    void rebase(QList<WindowsLogbook> list);

private:
    ReviewNavigator(QList<WindowsLogbook> list, qsizetype index, bool listed);

    QList<WindowsLogbook> list_;
    qsizetype index_ = 0;
    bool listed_ = true;
};
