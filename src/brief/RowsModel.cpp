#include "brief/RowsModel.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace ph::brief {

RowsModel::RowsModel(QList<QByteArray> roles, QObject *parent)
    : QAbstractListModel(parent)
    , m_roles(std::move(roles))
{
    if (!m_roles.contains("key"))
        m_roles.prepend("key");
}

int RowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int at = role - Qt::UserRole - 1;
    if (at < 0 || at >= m_roles.size())
        return {};
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.at(at)));
}

QHash<int, QByteArray> RowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i));
    return names;
}

namespace {

QVariant keyOf(const QVariantMap &row)
{
    return row.value(QStringLiteral("key"));
}

// The rows' keys, or none when a key repeats (rows then have no identity).
std::optional<QSet<QString>> uniqueKeys(const QList<QVariantMap> &rows)
{
    QSet<QString> keys;
    keys.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        const QString key = keyOf(row).toString();
        if (keys.contains(key))
            return std::nullopt;
        keys.insert(key);
    }
    return keys;
}

// The values of a longest strictly increasing subsequence of `values`.
QSet<qsizetype> longestIncreasingRun(const QList<qsizetype> &values)
{
    QList<qsizetype> tails; // per length, the index of the smallest last value
    QList<qsizetype> previous(values.size(), -1);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto at = std::lower_bound(tails.cbegin(), tails.cend(), values.at(i),
                                         [&](qsizetype tail, qsizetype value) { return values.at(tail) < value; });
        const qsizetype length = at - tails.cbegin();
        if (length > 0)
            previous[i] = tails.at(length - 1);
        if (length == tails.size())
            tails.append(i);
        else
            tails[length] = i;
    }
    QSet<qsizetype> run;
    for (qsizetype i = tails.isEmpty() ? -1 : tails.back(); i >= 0; i = previous.at(i))
        run.insert(values.at(i));
    return run;
}

} // namespace

void RowsModel::setRows(const QList<QVariantMap> &rows)
{
    const std::optional<QSet<QString>> wanted = uniqueKeys(rows);
    const std::optional<QSet<QString>> held = uniqueKeys(m_rows);
    if (!wanted || !held) {
        const bool countChanges = rows.size() != m_rows.size();
        beginResetModel();
        m_rows = rows;
        endResetModel();
        if (countChanges)
            emit countChanged();
        return;
    }
    const qsizetype countBefore = m_rows.size();
    // Rows whose keys are gone leave, a run of neighbours at a time.
    for (qsizetype last = m_rows.size() - 1; last >= 0;) {
        if (wanted->contains(keyOf(m_rows.at(last)).toString())) {
            --last;
            continue;
        }
        qsizetype first = last;
        while (first > 0 && !wanted->contains(keyOf(m_rows.at(first - 1)).toString()))
            --first;
        beginRemoveRows({}, int(first), int(last));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
    // The rows that stay keep their order where they can: the longest run of
    // them already in the new order stays put, each other one moves to its
    // place after the nearest row before it that is settled.
    QHash<QString, qsizetype> target;
    target.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        target.insert(keyOf(rows.at(i)).toString(), i);
    QList<qsizetype> order; // the new place of each row held now
    order.reserve(m_rows.size());
    for (const QVariantMap &row : std::as_const(m_rows))
        order.append(target.value(keyOf(row).toString()));
    QSet<qsizetype> settled = longestIncreasingRun(order);
    QList<qsizetype> moving;
    for (qsizetype place : std::as_const(order)) {
        if (!settled.contains(place))
            moving.append(place);
    }
    std::sort(moving.begin(), moving.end());
    for (qsizetype place : std::as_const(moving)) {
        qsizetype from = -1;
        qsizetype to = 0; // before which row it goes, as the rows stand now
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const qsizetype other = target.value(keyOf(m_rows.at(i)).toString());
            if (other == place)
                from = i;
            else if (other < place && settled.contains(other))
                to = i + 1;
        }
        if (from != to && from + 1 != to) {
            beginMoveRows({}, int(from), int(from), {}, int(to));
            m_rows.move(from, from < to ? to - 1 : to);
            endMoveRows();
        }
        settled.insert(place);
    }
    // Then, place by place, a new key comes in and a kept row whose values
    // differ changes.
    for (qsizetype at = 0; at < rows.size(); ++at) {
        if (at < m_rows.size() && keyOf(m_rows.at(at)) == keyOf(rows.at(at))) {
            if (m_rows.at(at) != rows.at(at)) {
                m_rows[at] = rows.at(at);
                emit dataChanged(index(int(at)), index(int(at)));
            }
            continue;
        }
        beginInsertRows({}, int(at), int(at));
        m_rows.insert(at, rows.at(at));
        endInsertRows();
    }
    if (m_rows.size() != countBefore)
        emit countChanged();
}

QVariantMap RowsModel::get(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantMap();
}

} // namespace ph::brief

#include "moc_RowsModel.cpp"
