#include "workmemoryui/WorkMemoryListModels.h"

#include "workmemoryui/WorkMemoryText.h"

#include <QStringList>

#include <algorithm>
#include <functional>

namespace ph::workmemoryui {

using workmemory::WorkMemoryRecord;
using workmemory::WorkMemoryRefusal;

namespace {

// What syncRows asks of a model: remove row i, insert `item` at i, report
// row i changed, replace every row.
template<typename Item> struct RowEdits
{
    std::function<void(int)> remove;
    std::function<void(int, const Item &)> insert;
    std::function<void(int)> changed;
    std::function<void()> reset;
};

// Brings `rows` (keyed by id, in the list's order) to `wanted` with the
// fewest changes: rows whose id is gone are removed, new ids inserted where
// they stand, kept rows whose value changed updated in place. When the kept
// rows come in another order the list is replaced.
template<typename Rows, typename Items, typename KeyOfRow, typename Same, typename Assign, typename Edits>
void syncRows(Rows &rows, const Items &wanted, KeyOfRow keyOfRow, Same same, Assign assign, const Edits &edits)
{
    QSet<QUuid> wantedIds;
    for (const auto &item : wanted)
        wantedIds.insert(item.id);
    QList<QUuid> kept;
    for (const auto &row : rows) {
        if (wantedIds.contains(keyOfRow(row)))
            kept.append(keyOfRow(row));
    }
    const QSet<QUuid> keptIds(kept.cbegin(), kept.cend());
    QList<QUuid> keptInWanted;
    for (const auto &item : wanted) {
        if (keptIds.contains(item.id))
            keptInWanted.append(item.id);
    }
    if (keptInWanted != kept || wantedIds.size() != qsizetype(wanted.size())) {
        edits.reset();
        return;
    }
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        if (wantedIds.contains(keyOfRow(rows[i])))
            continue;
        edits.remove(i);
    }
    for (int i = 0; i < int(wanted.size()); ++i) {
        const auto &item = wanted[i];
        if (i < int(rows.size()) && keyOfRow(rows[i]) == item.id) {
            if (!same(rows[i], item)) {
                assign(rows[i], item);
                edits.changed(i);
            }
            continue;
        }
        edits.insert(i, item);
    }
}

QStringList chipLabels(const WorkMemoryRecord &record)
{
    QStringList chips;
    for (const auto &redaction : record.redactions)
        chips.append(WorkMemoryText::redactionLabel(redaction));
    return chips;
}

} // namespace

// ---- WorkMemoryCaptureModel

WorkMemoryCaptureModel::WorkMemoryCaptureModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

WorkMemoryCaptureModel::~WorkMemoryCaptureModel() = default;

int WorkMemoryCaptureModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant WorkMemoryCaptureModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    const WorkMemoryRecord &record = row.record;
    switch (role) {
    case RecordIdRole: return record.id.toString(QUuid::WithoutBraces);
    case TitleRole: return record.windowTitle.value_or(record.appName);
    case AppNameRole: return record.appName;
    case CharactersRole: return WorkMemoryText::characterCount(record.text);
    case DomainRole: return record.domain.value_or(QString());
    case TextRole: return record.text;
    case RedactionsRole: return QVariant::fromValue<QObject *>(row.chips.get());
    case TimeRole: return WorkMemoryText::timeOfDay(record.capturedAt);
    case CapturedOnRole: return WorkMemoryText::capturedOn(record.trigger);
    case ExpandedRole: return m_expanded.contains(record.id);
    default: return {};
    }
}

QHash<int, QByteArray> WorkMemoryCaptureModel::roleNames() const
{
    return {{RecordIdRole, "recordId"},     {TitleRole, "title"},   {AppNameRole, "appName"},
            {CharactersRole, "characters"}, {DomainRole, "domain"}, {TextRole, "captureText"},
            {RedactionsRole, "redactions"}, {TimeRole, "time"},     {CapturedOnRole, "capturedOn"},
            {ExpandedRole, "expanded"}};
}

WorkMemoryCaptureModel::Row WorkMemoryCaptureModel::makeRow(const WorkMemoryRecord &record)
{
    Row row {record, std::make_unique<design::TextRowsModel>()};
    row.chips->setTexts(chipLabels(record));
    return row;
}

qsizetype WorkMemoryCaptureModel::rowOf(const QUuid &id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].record.id == id)
            return qsizetype(i);
    }
    return -1;
}

void WorkMemoryCaptureModel::setRecords(const QList<WorkMemoryRecord> &records)
{
    const int before = count();
    RowEdits<WorkMemoryRecord> edits;
    edits.remove = [this](int i) {
        beginRemoveRows({}, i, i);
        m_rows.erase(m_rows.begin() + i);
        endRemoveRows();
    };
    edits.insert = [this](int i, const WorkMemoryRecord &record) {
        beginInsertRows({}, i, i);
        m_rows.insert(m_rows.begin() + i, makeRow(record));
        endInsertRows();
    };
    edits.changed = [this](int i) {
        emit dataChanged(index(i), index(i));
    };
    edits.reset = [&] {
        beginResetModel();
        m_rows.clear();
        for (const WorkMemoryRecord &record : records)
            m_rows.push_back(makeRow(record));
        endResetModel();
    };
    syncRows(
        m_rows, records, [](const Row &row) { return row.record.id; },
        [](const Row &row, const WorkMemoryRecord &record) { return row.record == record; },
        [](Row &row, const WorkMemoryRecord &record) {
            row.record = record;
            row.chips->setTexts(chipLabels(record));
        },
        edits);
    if (count() != before)
        emit countChanged();
}

QList<WorkMemoryRecord> WorkMemoryCaptureModel::records() const
{
    QList<WorkMemoryRecord> records;
    records.reserve(qsizetype(m_rows.size()));
    for (const Row &row : m_rows)
        records.append(row.record);
    return records;
}

void WorkMemoryCaptureModel::setExpanded(const QSet<QUuid> &ids)
{
    if (ids == m_expanded)
        return;
    const QSet<QUuid> before = m_expanded;
    m_expanded = ids;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const QUuid &id = m_rows[i].record.id;
        if (before.contains(id) != ids.contains(id))
            emit dataChanged(index(int(i)), index(int(i)), {ExpandedRole});
    }
}

// ---- WorkMemoryRefusalModel

WorkMemoryRefusalModel::WorkMemoryRefusalModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

int WorkMemoryRefusalModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant WorkMemoryRefusalModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WorkMemoryRefusal &item = m_items.at(index.row());
    switch (role) {
    case AppNameRole: return item.appName;
    case ExplanationRole: return item.explanation;
    case TimeRole: return WorkMemoryText::timeOfDay(item.at);
    default: return {};
    }
}

QHash<int, QByteArray> WorkMemoryRefusalModel::roleNames() const
{
    return {{AppNameRole, "appName"}, {ExplanationRole, "explanation"}, {TimeRole, "time"}};
}

void WorkMemoryRefusalModel::setItems(const QList<WorkMemoryRefusal> &items)
{
    const QList<WorkMemoryRefusal> shown = items.first(std::min(items.size(), kShown));
    if (shown == m_items)
        return;
    const int before = count();
    RowEdits<WorkMemoryRefusal> edits;
    edits.remove = [this](int i) {
        beginRemoveRows({}, i, i);
        m_items.removeAt(i);
        endRemoveRows();
    };
    edits.insert = [this](int i, const WorkMemoryRefusal &item) {
        beginInsertRows({}, i, i);
        m_items.insert(i, item);
        endInsertRows();
    };
    edits.changed = [this](int i) {
        emit dataChanged(index(i), index(i));
    };
    edits.reset = [&] {
        beginResetModel();
        m_items = shown;
        endResetModel();
    };
    syncRows(
        m_items, shown, [](const WorkMemoryRefusal &row) { return row.id; },
        [](const WorkMemoryRefusal &row, const WorkMemoryRefusal &item) { return row == item; },
        [](WorkMemoryRefusal &row, const WorkMemoryRefusal &item) { row = item; }, edits);
    if (count() != before)
        emit countChanged();
}

} // namespace ph::workmemoryui

#include "moc_WorkMemoryListModels.cpp"
