/*
 * Implements four flat list models on one pattern: setRows hands a complete new list to KeyedRows,
 * and rowCount and data read back what it holds. The key function given in each constructor, idOf
 * or keyOf, tells KeyedRows which field identifies a row. QML reaches the values through the names
 * in roleNames, so a field has to appear in the Role enum, in data and in roleNames to be usable
 * there.
 */
#include "accounts/AccountModels.h"

namespace ph::accounts {

namespace {

// Serves the row types that have an id field; AccountRowData calls its key differently and needs
// keyOf.
template<typename Row> QString idOf(const Row &row)
{
    return row.id;
}

QString keyOf(const AccountRowData &row)
{
    return row.key;
}

// True only for an index that belongs to this model, lies within the current rows and has no
// parent. The data methods test this before at(), which must not be given a row outside the list.
template<typename Model> bool validRow(const Model &model, const QModelIndex &index)
{
    return model.checkIndex(index,
                            QAbstractItemModel::CheckIndexOption::IndexIsValid
                                | QAbstractItemModel::CheckIndexOption::ParentIsInvalid);
}

} // namespace

// ---- accounts

AccountListModel::AccountListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_rows(&keyOf)
{ }

// The list is flat: a valid parent is itself a row and has no children, so it gets 0 and not the
// length of the list.
int AccountListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows().size());
}

// A bad index and an unknown role both give an empty QVariant, which is how Qt expects a model to
// say it has nothing for that role.
QVariant AccountListModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(*this, index))
        return {};
    const AccountRowData &row = m_rows.rows().at(index.row());
    switch (role) {
    case KeyRole: return row.key;
    case NameRole: return row.name;
    // Narrowed from qsizetype, so the role carries a plain int.
    case OpenCountRole: return int(row.openCount);
    case OpenTextRole: return row.openText;
    case LastContactRole: return row.lastContactText;
    case SelectedRole: return row.selected;
    default: return {};
    }
}

// Delegates bind to these strings, not to the enum names. SelectedRole, for example, is read as
// isSelected, and renaming a string here breaks the delegates that use it without a compile error.
QHash<int, QByteArray> AccountListModel::roleNames() const
{
    return {{KeyRole, "accountKey"},          {NameRole, "name"},
            {OpenCountRole, "openCount"},     {OpenTextRole, "openText"},
            {LastContactRole, "lastContact"}, {SelectedRole, "isSelected"}};
}

// Walks the rows from the top and gives the position of the first match, or -1 when the key is not
// listed. The position holds only until the next setRows.
int AccountListModel::indexOf(const QString &key) const
{
    const QList<AccountRowData> &rows = m_rows.rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).key == key)
            return int(i);
    }
    return -1;
}

// Takes the whole list, not a difference; rows missing from it are to disappear. It is passed by
// value and moved on, so a caller can move its list in without a copy.
void AccountListModel::setRows(QList<AccountRowData> rows)
{
    m_rows.update(*this, std::move(rows));
}

// ---- commitments

AccountThreadsModel::AccountThreadsModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_rows(&idOf<ThreadRowData>)
{ }

int AccountThreadsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows().size());
}

QVariant AccountThreadsModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(*this, index))
        return {};
    const ThreadRowData &row = m_rows.rows().at(index.row());
    switch (role) {
    case ThreadIdRole: return row.id;
    case TextRole: return row.text;
    case UpdatedRole: return row.updatedText;
    default: return {};
    }
}

QHash<int, QByteArray> AccountThreadsModel::roleNames() const
{
    return {{ThreadIdRole, "threadId"}, {TextRole, "text"}, {UpdatedRole, "updated"}};
}

void AccountThreadsModel::setRows(QList<ThreadRowData> rows)
{
    m_rows.update(*this, std::move(rows));
}

// ---- people

AccountPeopleModel::AccountPeopleModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_rows(&idOf<PersonRowData>)
{ }

int AccountPeopleModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows().size());
}

QVariant AccountPeopleModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(*this, index))
        return {};
    const PersonRowData &row = m_rows.rows().at(index.row());
    switch (role) {
    case PersonIdRole: return row.id;
    case NameRole: return row.name;
    // An absent role arrives as an empty string, so a delegate tests for emptiness and not for
    // undefined.
    case PersonRoleRole: return row.role;
    case CallsRole: return row.callsText;
    default: return {};
    }
}

QHash<int, QByteArray> AccountPeopleModel::roleNames() const
{
    return {{PersonIdRole, "personId"}, {NameRole, "name"}, {PersonRoleRole, "personRole"}, {CallsRole, "calls"}};
}

void AccountPeopleModel::setRows(QList<PersonRowData> rows)
{
    m_rows.update(*this, std::move(rows));
}

// ---- conversations

AccountMeetingsModel::AccountMeetingsModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_rows(&idOf<MeetingRowData>)
{ }

int AccountMeetingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows().size());
}

QVariant AccountMeetingsModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(*this, index))
        return {};
    const MeetingRowData &row = m_rows.rows().at(index.row());
    switch (role) {
    // AccountDetail fills this with the meeting's UUID written without braces, so code that looks
    // a meeting up by it has to use the same form.
    case MeetingIdRole: return row.id;
    case DateRole: return row.dateText;
    case TitleRole: return row.title;
    default: return {};
    }
}

QHash<int, QByteArray> AccountMeetingsModel::roleNames() const
{
    return {{MeetingIdRole, "meetingId"}, {DateRole, "date"}, {TitleRole, "title"}};
}

void AccountMeetingsModel::setRows(QList<MeetingRowData> rows)
{
    m_rows.update(*this, std::move(rows));
}

} // namespace ph::accounts

#include "moc_AccountModels.cpp"
