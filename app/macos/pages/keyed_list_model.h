#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <algorithm>
#include <utility>

// A list model whose rows are records with an id, replaced by a newer list now and then (a
// reload). It tells its views only what the new list changed: the rows that left, the rows
// that came and the rows whose record differs; the rows that stayed keep their identity, so a
// view keeps its current row, its selection and its place, and assistive technology keeps
// what it learnt of them. A new list that reorders the rows, or holds one id twice, is taken
// in one reset.
class KeyedListModel : public QAbstractListModel {
protected:
    using QAbstractListModel::QAbstractListModel;

    // Replaces `rows` (this model's rows) with `next`; `keyOf` gives a record's id. `rows`
    // ends up sharing `next`.
    template <typename Record, typename KeyOf>
    void replaceRows(QList<Record>& rows, QList<Record> next, KeyOf keyOf) {
        using Key = decltype(keyOf(std::declval<const Record&>()));
        if (rows.isEmpty() || next.isEmpty()) {
            resetRows(rows, std::move(next));
            return;
        }
        // Where each id stands in the new list; an id twice cannot be followed.
        QHash<Key, qsizetype> nextRow;
        nextRow.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (nextRow.contains(keyOf(next.at(i)))) {
                resetRows(rows, std::move(next));
                return;
            }
            nextRow.insert(keyOf(next.at(i)), i);
        }
        // The rows that stay must keep their order; which of the old ones leave.
        QList<bool> leaves(rows.size(), false);
        QHash<Key, qsizetype> oldRow;
        oldRow.reserve(rows.size());
        qsizetype lastKept = -1;
        qsizetype kept = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const Key key = keyOf(rows.at(i));
            const auto found = nextRow.constFind(key);
            if (oldRow.contains(key) || (found != nextRow.constEnd() && *found < lastKept)) {
                resetRows(rows, std::move(next));
                return;
            }
            oldRow.insert(key, i);
            if (found == nextRow.constEnd()) {
                leaves[i] = true;
            } else {
                lastKept = *found;
                ++kept;
            }
        }
        // Where most rows are new, one reset is cheaper than following each.
        if (kept < std::min(rows.size(), next.size()) / 2) {
            resetRows(rows, std::move(next));
            return;
        }
        // The rows that left, from the end, one run at a time.
        for (qsizetype end = rows.size(); end > 0;) {
            if (!leaves.at(end - 1)) {
                --end;
                continue;
            }
            qsizetype first = end - 1;
            while (first > 0 && leaves.at(first - 1)) {
                --first;
            }
            beginRemoveRows({}, static_cast<int>(first), static_cast<int>(end - 1));
            rows.remove(first, end - first);
            endRemoveRows();
            end = first;
        }
        // The rows that came, from the start: the rows before each run are the new list's.
        for (qsizetype first = 0; first < next.size();) {
            if (oldRow.contains(keyOf(next.at(first)))) {
                ++first;
                continue;
            }
            qsizetype end = first + 1;
            while (end < next.size() && !oldRow.contains(keyOf(next.at(end)))) {
                ++end;
            }
            beginInsertRows({}, static_cast<int>(first), static_cast<int>(end - 1));
            rows.insert(first, end - first, Record{});
            std::copy(next.cbegin() + first, next.cbegin() + end, rows.begin() + first);
            endInsertRows();
            first = end;
        }
        // The same ids in the same order now: the new records in, and each run of rows whose
        // records changed told.
        QList<std::pair<int, int>> changed;
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (rows.at(i) == next.at(i)) {
                continue;
            }
            const int row = static_cast<int>(i);
            if (!changed.isEmpty() && changed.last().second == row - 1) {
                changed.last().second = row;
            } else {
                changed.append({row, row});
            }
        }
        rows = std::move(next);
        for (const auto& [first, last] : std::as_const(changed)) {
            emit dataChanged(index(first, 0), index(last, 0));
        }
    }

private:
    template <typename Record> void resetRows(QList<Record>& rows, QList<Record> next) {
        beginResetModel();
        rows = std::move(next);
        endResetModel();
    }
};
