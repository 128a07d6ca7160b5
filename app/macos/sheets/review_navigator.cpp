/*
 * Keeps the logbooks the grading sheet moves through and the place of the one on screen, with a
 * flag for whether that logbook belongs to the list or was only put in to keep it visible.
 * `within` and `rebase` put an unlisted logbook in. `moveTo` takes it out again on the first move
 * away and shifts the target place to match. `move` goes one place by the sign of its step, and
 * `nextWhere` only looks forward from the current place.
 */
#include "macos/sheets/review_navigator.h"

#include <QHash>

ReviewNavigator::ReviewNavigator(QList<WindowsLogbook> list, qsizetype index, bool listed)
    : list_(std::move(list)), index_(index), listed_(listed) {}

ReviewNavigator ReviewNavigator::alone(const WindowsLogbook& logbook) {
    return ReviewNavigator({logbook}, 0, true);
}

ReviewNavigator ReviewNavigator::within(QList<WindowsLogbook> list, const WindowsLogbook& logbook) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id == logbook.id) {
            return ReviewNavigator(std::move(list), i, true);
        }
    }
    // Not found by id: the logbook goes to place 0, marked unlisted, so that `moveTo` drops it
    // when the sheet leaves it.
    list.prepend(logbook);
    return ReviewNavigator(std::move(list), 0, false);
}

bool ReviewNavigator::canMove(int step) const {
    return (step < 0 && hasPrevious()) || (step > 0 && hasNext());
}

bool ReviewNavigator::move(int step) {
    if (step == 0 || !canMove(step)) {
        return false;
    }
    // Only the sign of `step` counts: a step of 3 still moves one place.
    return moveTo(index_ + (step < 0 ? -1 : 1));
}

std::optional<qsizetype>
ReviewNavigator::nextWhere(const std::function<bool(const WindowsLogbook&)>& wanted) const {
    for (qsizetype i = index_ + 1; i < list_.size(); ++i) {
        if (wanted(list_.at(i))) {
            return i;
        }
    }
    return std::nullopt;
}

bool ReviewNavigator::moveTo(qsizetype index) {
    if (index < 0 || index >= list_.size() || index == index_) {
        return false;
    }
    if (listed_) {
        index_ = index;
        return true;
    }
    // The logbook that was kept only because it was on screen leaves the list.
    list_.removeAt(index_);
    // Removing the unlisted entry shifts later places down by one. Example: unlisted at 2, moving
    // to 4, gives index 3; moving to 1 keeps 1.
    index_ = index > index_ ? index - 1 : index;
    listed_ = true;
    return true;
}

QString ReviewNavigator::positionText() const {
    return QString::number(index_ + 1) + QStringLiteral(" dari ") + QString::number(list_.size());
}

void ReviewNavigator::rebase(QList<WindowsLogbook> list) {
    QHash<qint64, qsizetype> places;
    places.reserve(list.size());
    // Walked from the end, so an earlier place of a repeated id overwrites a later one.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        places.insert(list.at(i).id, i); // the first of equal ids wins
    }
    // Copied, because `current()` refers into `list_`, which is replaced below.
    const WindowsLogbook shown = current();
    if (const auto found = places.constFind(shown.id); found != places.cend()) {
        list_ = std::move(list);
        index_ = *found;
        listed_ = true;
        return;
    }
    // Searches the old list backwards for the nearest earlier neighbour still present. Example:
    // old [A,B,C] showing C, new [B,D]: B is found at 0, so C goes to 1, giving [B,C,D].
    qsizetype at = 0;
    for (qsizetype i = index_ - 1; i >= 0; --i) {
        if (const auto found = places.constFind(list_.at(i).id); found != places.cend()) {
            at = *found + 1;
            break;
        }
    }
    list.insert(at, shown);
    list_ = std::move(list);
    index_ = at;
    listed_ = false;
}
