/*
 * Serves the detail's rows to a view as a flat list model. Each update() hands the complete new
 * list to KeyedRows, which holds the rows and is given this model along with them. Reads through
 * data() and indexOfKey() then look only at that stored list.
 */
#include "calls/CallDetailRowsModel.h"

namespace ph::calls {

CallDetailRowsModel::CallDetailRowsModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // The count property reads rowCount(), so a binding to it is refreshed only when one of these
    // three signals is passed on.
    connect(this, &QAbstractItemModel::rowsInserted, this, &CallDetailRowsModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &CallDetailRowsModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &CallDetailRowsModel::countChanged);
}

int CallDetailRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows().size());
}

QVariant CallDetailRowsModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes that are invalid, out of range, nested or from another model, so at() below
    // gets an existing row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DetailRow &row = m_rows.rows().at(index.row());
    switch (role) {
    case KeyRole: return row.key;
    case KindRole: return row.kind;
    case TitleRole: return row.title;
    case Qt::DisplayRole:
    case TextRole: return row.text;
    case ItemsRole: return row.items;
    case SpeakerRole: return row.speaker;
    case StartsTurnRole: return row.startsTurn;
    case IsUserRole: return row.isUser;
    case HighlightedRole: return row.highlighted;
    case LineIdRole: return row.lineId;
    default: return {};
    }
}

QHash<int, QByteArray> CallDetailRowsModel::roleNames() const
{
    return {{KeyRole, "key"},
            {KindRole, "kind"},
            {TitleRole, "title"},
            {TextRole, "text"},
            {ItemsRole, "items"},
            {SpeakerRole, "speaker"},
            {StartsTurnRole, "startsTurn"},
            {IsUserRole, "isUser"},
            {HighlightedRole, "highlighted"},
            {LineIdRole, "lineId"}};
}

void CallDetailRowsModel::update(QList<DetailRow> rows)
{
    m_rows.update(*this, std::move(rows));
}

int CallDetailRowsModel::indexOfKey(const QString &key) const
{
    const QList<DetailRow> &list = m_rows.rows();
    // Searching from the end finds rows near the bottom soonest; if a key occurred twice, the last
    // row would win.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).key == key)
            return int(i);
    }
    return -1;
}

} // namespace ph::calls

#include "moc_CallDetailRowsModel.cpp"
