/*
 * Holds a list model's rows and replays the step from the old list to the next one as model
 * signals. An update first checks that shared rows kept their order, then removes from the back,
 * then walks forward inserting and replacing, so the stored rows match the signalled state after
 * each step. The macro at the end gives a model the public forwarding methods that update calls,
 * and leaves the class in its private section.
 */
#pragma once

// Brings a list model's rows from an old list to a new one with the fewest
// signals: rows that left are removed, rows that came are inserted in place,
// rows whose content changed get one dataChanged. Rows are keyed by an id;
// when the rows both lists hold are not in the same order the model resets.

#include <QAbstractItemModel>
#include <QHash>
#include <QList>

namespace ph::calls {

// KeyOf must return something usable as a QString, and Row needs operator==. Keys must be unique
// within a list, because a row's place is looked up by key alone.
template<typename Row, typename KeyOf> class KeyedRows
{
public:
    explicit KeyedRows(KeyOf keyOf)
        : m_keyOf(std::move(keyOf))
    { }

    // The model reads its data from here; the reference shows the new content as soon as a step of
    // update has run.
    const QList<Row> &rows() const { return m_rows; }

    // The model's begin/end calls go through these friends of the model.
    template<typename Model> void update(Model &model, QList<Row> next)
    {
        // Maps each key to its position in the new list; the order check and the removals both use
        // it.
        QHash<QString, qsizetype> nextIndex;
        nextIndex.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i)
            nextIndex.insert(m_keyOf(next.at(i)), i);

        // The rows both lists hold must keep their order; else start over.
        qsizetype last = -1;
        // Walks the old rows and follows their new positions, which must rise. Old a, b against
        // new b, a gives 1 and then 0, so the model resets. Rows that are leaving are skipped, as
        // they can't break the order.
        for (const Row &row : m_rows) {
            const auto it = nextIndex.constFind(m_keyOf(row));
            if (it == nextIndex.cend())
                continue;
            if (*it < last) {
                model.beginResetModelFor();
                m_rows = std::move(next);
                model.endResetModelFor();
                return;
            }
            last = *it;
        }

        // Removals, last first, in runs.
        for (qsizetype i = m_rows.size() - 1; i >= 0;) {
            // Going backwards keeps the indexes of rows still to be checked valid after a removal.
            // Old a, b, c, d against new a, d: d stays, c starts a run that grows back to b, rows
            // 1 to 2 go in one signal, and the walk resumes at row 0.
            if (nextIndex.contains(m_keyOf(m_rows.at(i)))) {
                --i;
                continue;
            }
            qsizetype first = i;
            while (first > 0 && !nextIndex.contains(m_keyOf(m_rows.at(first - 1))))
                --first;
            // The model's row bounds are inclusive, while remove takes a count, hence the plus
            // one.
            model.beginRemoveRowsFor(int(first), int(i));
            m_rows.remove(first, i - first + 1);
            model.endRemoveRowsFor();
            i = first - 1;
        }

        // Insertions in runs and changes, front to back.
        qsizetype changedFirst = -1;
        // The pending run of changed rows, both ends included; -1 means none is pending.
        qsizetype changedLast = -1;
        auto flushChanged = [&] {
            if (changedFirst >= 0)
                model.rowsChangedFor(int(changedFirst), int(changedLast));
            changedFirst = changedLast = -1;
        };
        // From here the stored rows are a subsequence of the new list, in the same order.
        // Positions before i already equal the new list, so i serves as an index into both. Stored
        // a, c against new a, x, c: a matches, x goes in at row 1, and c then matches at row 2.
        for (qsizetype i = 0; i < next.size();) {
            if (i < m_rows.size() && m_keyOf(m_rows.at(i)) == m_keyOf(next.at(i))) {
                // The key matches, so the row stays where it is; its content is replaced only if
                // it differs, and the signal is put off so that neighbouring changes share one.
                if (!(m_rows.at(i) == next.at(i))) {
                    m_rows[i] = next.at(i);
                    if (changedFirst < 0)
                        changedFirst = i;
                    changedLast = i;
                } else {
                    // An unchanged row ends the run, which keeps it out of the reported range.
                    flushChanged();
                }
                ++i;
                continue;
            }
            // Sent before the insertion, or the changed run could stretch across the rows about to
            // be added.
            flushChanged();
            // A run of new rows up to the next row the model already holds.
            const QString held = i < m_rows.size() ? m_keyOf(m_rows.at(i)) : QString();
            // With no stored row left, held is null and the run takes in the rest of the new list.
            // Otherwise it stops at the held key. The run has at least one row, since the keys at
            // i were just found to differ.
            qsizetype end = i;
            while (end < next.size() && (held.isNull() || m_keyOf(next.at(end)) != held))
                ++end;
            // The rows go in between the begin and end calls, so views see the count change only
            // inside the announced insertion.
            model.beginInsertRowsFor(int(i), int(end - 1));
            for (qsizetype k = i; k < end; ++k)
                m_rows.insert(k, next.at(k));
            model.endInsertRowsFor();
            i = end;
        }
        // Reports a run that reaches the end of the list, which no later row has closed.
        flushChanged();
    }

    // Replaces the rows without any signal; a model already in use must put its own begin and end
    // reset calls around this.
    void reset(QList<Row> rows) { m_rows = std::move(rows); }

private:
    KeyOf m_keyOf;
    QList<Row> m_rows;
};

// Gives KeyedRows the protected begin/end calls of a QAbstractListModel.
#define PH_KEYED_ROWS_ACCESS                                                                                           \
public:                                                                                                                \
    void beginResetModelFor()                                                                                          \
    {                                                                                                                  \
        beginResetModel();                                                                                             \
    }                                                                                                                  \
    void endResetModelFor()                                                                                            \
    {                                                                                                                  \
        endResetModel();                                                                                               \
    }                                                                                                                  \
    void beginRemoveRowsFor(int first, int last)                                                                       \
    {                                                                                                                  \
        beginRemoveRows({}, first, last);                                                                              \
    }                                                                                                                  \
    void endRemoveRowsFor()                                                                                            \
    {                                                                                                                  \
        endRemoveRows();                                                                                               \
    }                                                                                                                  \
    void beginInsertRowsFor(int first, int last)                                                                       \
    {                                                                                                                  \
        beginInsertRows({}, first, last);                                                                              \
    }                                                                                                                  \
    void endInsertRowsFor()                                                                                            \
    {                                                                                                                  \
        endInsertRows();                                                                                               \
    }                                                                                                                  \
    void rowsChangedFor(int first, int last)                                                                           \
    {                                                                                                                  \
        emit dataChanged(index(first), index(last));                                                                   \
    }                                                                                                                  \
                                                                                                                       \
private:

} // namespace ph::calls
