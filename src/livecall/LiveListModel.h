#pragma once

// The base of the live-call state's list models: a flat list of rows that the
// call panels' views bind to, with its row count as a property. Rows change
// one at a time, as the frames arrive: an insert, a dataChanged on the rows a
// change touched, a removal. A model resets only when a call's data is
// cleared, so a view keeps its delegates (and what the user expanded) while
// the call runs.

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace ph::livecall {

class LiveListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }

signals:
    void countChanged();

protected:
    // Each runs `change` (which edits the rows) inside the notifications of
    // that change.
    template<typename Change> void insertRowsWith(int first, int last, Change change)
    {
        beginInsertRows({}, first, last);
        change();
        endInsertRows();
        emit countChanged();
    }
    template<typename Change> void removeRowsWith(int first, int last, Change change)
    {
        beginRemoveRows({}, first, last);
        change();
        endRemoveRows();
        emit countChanged();
    }
    template<typename Change> void resetWith(Change change)
    {
        const int before = count();
        beginResetModel();
        change();
        endResetModel();
        if (count() != before)
            emit countChanged();
    }
    // A row of this list (valid, top level, in range).
    bool isRow(const QModelIndex &index) const
    {
        return checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid);
    }
    void rowsChanged(int first, int last, const QList<int> &roles = {})
    {
        emit dataChanged(index(first), index(last), roles);
    }

    // Removes the oldest rows (the first ones) past `limit`, in one
    // notification, `erase(count)` removing them from the front.
    template<typename Erase> void keepNewest(int limit, Erase erase)
    {
        const int excess = count() - limit;
        if (excess > 0)
            removeRowsWith(0, excess - 1, [&] { erase(excess); });
    }

    // Removes the rows `isRemoved(row)` picks, one notification per run of
    // neighbouring rows, `erase(first, last)` removing each run. Returns the
    // number removed.
    template<typename Picks, typename Erase> int removeRowsWhere(Picks isRemoved, Erase erase)
    {
        int removed = 0;
        for (int last = count() - 1; last >= 0; --last) {
            if (!isRemoved(last))
                continue;
            int first = last;
            while (first > 0 && isRemoved(first - 1))
                --first;
            removeRowsWith(first, last, [&] { erase(first, last); });
            removed += last - first + 1;
            last = first;
        }
        return removed;
    }
};

} // namespace ph::livecall
