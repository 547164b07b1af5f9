/*
 * Keeps a private copy of the last rows of a source model and turns source changes into small row
 * changes of its own. setSource(), setLimit() and the source's change signals lead to follow(),
 * which reads the wanted window through tail() and compares it with the shown rows by id. Where
 * the two overlap as one run, it removes, updates and appends rows; otherwise it resets. Views are
 * answered from the copy, so it may change only between the matching begin and end calls.
 */
#include "recorderui/OrvoRecentLines.h"

namespace ph::recorderui {

OrvoRecentLines::OrvoRecentLines(QObject *parent)
    : QAbstractListModel(parent)
{ }

void OrvoRecentLines::setSource(QAbstractItemModel *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    // Role numbers belong to one source, so the old ones are dropped first; a role the new source
    // doesn't name stays at -1.
    m_idRole = m_speakerRole = m_textRole = -1;
    if (m_source) {
        const QHash<int, QByteArray> roles = m_source->roleNames();
        for (auto it = roles.begin(); it != roles.end(); ++it) {
            if (it.value() == "id")
                m_idRole = it.key();
            else if (it.value() == "speaker")
                m_speakerRole = it.key();
            else if (it.value() == "text")
                m_textRole = it.key();
        }
        connect(m_source, &QAbstractItemModel::rowsInserted, this, &OrvoRecentLines::follow);
        connect(m_source, &QAbstractItemModel::rowsRemoved, this, &OrvoRecentLines::follow);
        connect(m_source, &QAbstractItemModel::rowsMoved, this, &OrvoRecentLines::follow);
        connect(m_source, &QAbstractItemModel::modelReset, this, &OrvoRecentLines::follow);
        connect(m_source, &QAbstractItemModel::layoutChanged, this, &OrvoRecentLines::follow);
        connect(m_source, &QAbstractItemModel::dataChanged, this, &OrvoRecentLines::follow);
    }
    // Also runs for a null source: tail() is then empty and the old rows are cleared before
    // sourceChanged goes out.
    follow();
    emit sourceChanged();
}

void OrvoRecentLines::setLimit(int limit)
{
    limit = std::max(0, limit);
    if (m_limit == limit)
        return;
    m_limit = limit;
    follow();
    emit limitChanged();
}

QList<OrvoRecentLines::Row> OrvoRecentLines::tail() const
{
    QList<Row> rows;
    if (!m_source)
        return rows;
    const int count = m_source->rowCount();
    // With 10 source rows and a limit of 4 this reads rows 6 to 9; with 2 rows it starts at 0, and
    // a limit of 0 reads none.
    for (int row = std::max(0, count - m_limit); row < count; ++row) {
        const QModelIndex index = m_source->index(row, 0);
        rows.append({m_source->data(index, m_idRole).toString(), m_source->data(index, m_speakerRole).toString(),
                     m_source->data(index, m_textRole).toString()});
    }
    return rows;
}

void OrvoRecentLines::follow()
{
    const QList<Row> next = tail();
    const int before = int(m_rows.size());
    // Where the new window starts in the shown one: the rows in front of it
    // leave, the rows after the shown ones arrive.
    int shift = -1;
    if (!next.isEmpty()) {
        // Shown a b c d and next b c d e match at i = 1 with three rows kept, so shift becomes 1:
        // a leaves and e arrives at row 3.
        for (int i = 0; i < before; ++i) {
            if (m_rows.at(i).id != next.first().id)
                continue;
            const int kept = before - i;
            // The kept run must fit in the new window. If d is removed from a b c d and next is a
            // b c, four kept rows exceed three, which ends in a reset.
            bool same = kept <= next.size();
            for (int k = 0; same && k < kept; ++k)
                same = m_rows.at(i + k).id == next.at(k).id;
            if (same)
                shift = i;
            break;
        }
    } else if (before == 0) {
        return;
    }
    if (shift < 0 && before > 0) {
        beginResetModel();
        m_rows = next;
        endResetModel();
        emit countChanged();
        return;
    }
    if (shift < 0)
        shift = 0; // nothing shown yet
    if (shift > 0) {
        beginRemoveRows({}, 0, shift - 1);
        m_rows.remove(0, shift);
        endRemoveRows();
    }
    // Here each remaining row has the same id as next at that position, and next is at least as
    // long, so next.at(k) stays in range.
    const int kept = int(m_rows.size());
    for (int k = 0; k < kept; ++k) {
        if (m_rows.at(k).speaker == next.at(k).speaker && m_rows.at(k).text == next.at(k).text)
            continue;
        m_rows[k] = next.at(k);
        emit dataChanged(index(k), index(k), {SpeakerRole, TextRole, MeRole});
    }
    if (next.size() > kept) {
        beginInsertRows({}, kept, int(next.size()) - 1);
        m_rows.append(next.mid(kept));
        endInsertRows();
    }
    // One row out and one in leaves the count as it was, so nothing is signalled.
    if (before != m_rows.size())
        emit countChanged();
}

int OrvoRecentLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OrvoRecentLines::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case LineIdRole: return row.id;
    case SpeakerRole: return row.speaker;
    case Qt::DisplayRole:
    case TextRole: return row.text;
    case MeRole: return row.speaker == u"You";
    default: return {};
    }
}

QHash<int, QByteArray> OrvoRecentLines::roleNames() const
{
    return {{LineIdRole, "lineId"}, {SpeakerRole, "speaker"}, {TextRole, "text"}, {MeRole, "me"}};
}

OrvoTranscriptTail::OrvoTranscriptTail(QObject *parent)
    : QObject(parent)
    , m_rows(new OrvoRecentLines(this))
{
    connect(m_rows, &OrvoRecentLines::sourceChanged, this, &OrvoTranscriptTail::sourceChanged);
    connect(m_rows, &OrvoRecentLines::countChanged, this, &OrvoTranscriptTail::countChanged);
}

void OrvoTranscriptTail::setSource(QObject *source)
{
    // An object that is not an item model casts to null, which clears the source.
    m_rows->setSource(qobject_cast<QAbstractItemModel *>(source));
}

} // namespace ph::recorderui

#include "moc_OrvoRecentLines.cpp"
