/*
 * Holds two flat list models, one for the rows of the calls list and one for a set of options with
 * a check mark. Both take a complete new list in update(), leave storing it to KeyedRows, and
 * answer reads from that stored list. The option model also skips updates that change nothing, and
 * offers its rows as maps and plain strings for callers that do not go through roles.
 */
#include "calls/CallsListModel.h"

namespace ph::calls {

CallsListModel::CallsListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // rowCount() does not announce changes by itself, so each signal that can alter the number of
    // rows is passed on as countChanged.
    connect(this, &QAbstractItemModel::rowsInserted, this, &CallsListModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &CallsListModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &CallsListModel::countChanged);
}

int CallsListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a view is asking for the children of a row, and rows in a flat list
    // have none.
    return parent.isValid() ? 0 : int(m_rows.rows().size());
}

QVariant CallsListModel::data(const QModelIndex &index, int role) const
{
    // Lets only top-level indexes of this model with an existing row through, which the at() below
    // depends on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ListRow &row = m_rows.rows().at(index.row());
    switch (role) {
    case RowIdRole: return row.id;
    case SectionRole: return row.section;
    case Qt::DisplayRole:
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case SymbolRole: return row.symbol;
    case BadgeRole: return row.badge;
    case LocalRole: return row.local;
    case CallIdRole: return row.callId;
    case MeetingIdRole: return row.meetingId;
    case HasSummaryRole: return row.hasSummary;
    default: return {};
    }
}

QHash<int, QByteArray> CallsListModel::roleNames() const
{
    return {{RowIdRole, "rowId"},          {SectionRole, "section"}, {TitleRole, "title"},
            {SubtitleRole, "subtitle"},    {SymbolRole, "symbol"},   {BadgeRole, "badge"},
            {LocalRole, "local"},          {CallIdRole, "callId"},   {MeetingIdRole, "meetingId"},
            {HasSummaryRole, "hasSummary"}};
}

void CallsListModel::update(QList<ListRow> rows)
{
    m_rows.update(*this, std::move(rows));
}

int CallsListModel::indexOf(const QString &rowId) const
{
    const QList<ListRow> &list = m_rows.rows();
    // Returns the first row with this id, or -1 when there is none, so callers must test the
    // result before using it as a row.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id == rowId)
            return int(i);
    }
    return -1;
}

OptionListModel::OptionListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &OptionListModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &OptionListModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &OptionListModel::countChanged);
}

int OptionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows().size());
}

QVariant OptionListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Option &option = m_rows.rows().at(index.row());
    if (role == TextRole || role == Qt::DisplayRole)
        return option.text;
    if (role == CheckedRole)
        return option.checked;
    return {};
}

QHash<int, QByteArray> OptionListModel::roleNames() const
{
    return {{TextRole, "text"}, {CheckedRole, "checked"}};
}

void OptionListModel::update(const QStringList &options, const std::optional<QString> &chosen)
{
    QList<Option> rows;
    rows.reserve(options.size());
    for (const QString &text : options)
        rows.append({text, chosen == text});
    // Setting the same options and choice again ends here, so optionsChanged is not emitted and
    // listeners do no needless work.
    if (rows == m_rows.rows())
        return;
    m_rows.update(*this, std::move(rows));
    // Emitted after the rows are replaced, so a listener that calls options() or texts() gets the
    // new ones.
    emit optionsChanged();
}

QVariantMap OptionListModel::get(int row) const
{
    // The row is a plain number from the caller, not a checked index; a negative or too large one
    // gives an empty map.
    if (row < 0 || row >= m_rows.rows().size())
        return {};
    const Option &option = m_rows.rows().at(row);
    return {{QStringLiteral("text"), option.text}, {QStringLiteral("checked"), option.checked}};
}

QVariantList OptionListModel::options() const
{
    // Built anew on each call through get(), so the maps are copies and changing them leaves the
    // model as it is.
    QVariantList list;
    for (int row = 0; row < rowCount(); ++row)
        list << get(row);
    return list;
}

QStringList OptionListModel::texts() const
{
    QStringList list;
    for (const Option &option : m_rows.rows())
        list << option.text;
    return list;
}

} // namespace ph::calls

#include "moc_CallsListModel.cpp"
