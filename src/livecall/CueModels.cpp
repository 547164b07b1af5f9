/*
 * Implements two list models that share the cue roles through cueData() and cueRoleNames() and add
 * their own roles on top. The history appends every cue and trims itself, while the card list also
 * changes rows in place and leaves it to its owner to call removeOldest(). Rows change inside the
 * LiveListModel helpers or are reported right after.
 */
#include "livecall/CueModels.h"

#include "livecall/Observable.h"

#include <algorithm>

namespace ph::livecall {

using namespace livecoach;

namespace {

QVariant cueData(const CueFrame &cue, int role)
{
    switch (role) {
    case CueIdRole: return cue.id;
    case CueTypeRole: return variantOf(cue.cueType);
    case PillRole: return variantOf(cue.pill);
    case DetailRole: return variantOf(cue.detail);
    case EvidenceRole: return variantOf(cue.evidence);
    case SeverityRole: return variantOf(cue.severity);
    case CueTextRole: return variantOf(cue.text);
    case IsUrgentRole: return cue.isUrgent();
    default: return {};
    }
}

QHash<int, QByteArray> cueRoleNames()
{
    return {
        {CueIdRole, "cueId"},       {CueTypeRole, "cueType"},   {PillRole, "pill"},    {DetailRole, "detail"},
        {EvidenceRole, "evidence"}, {SeverityRole, "severity"}, {CueTextRole, "text"}, {IsUrgentRole, "isUrgent"},
    };
}

} // namespace

// ---- CueHistoryModel ----------------------------------------------------------

CueHistoryModel::CueHistoryModel(QObject *parent)
    : LiveListModel(parent)
{ }

int CueHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant CueHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!isRow(index))
        return {};
    // The key comes from the arrival number, not the row, so it stays the same when older entries
    // leave and rows shift.
    if (role == KeyRole)
        return QStringLiteral("h%1").arg(m_keys.at(index.row()));
    return cueData(m_items.at(index.row()), role);
}

QHash<int, QByteArray> CueHistoryModel::roleNames() const
{
    QHash<int, QByteArray> names = cueRoleNames();
    names.insert(KeyRole, "key");
    return names;
}

void CueHistoryModel::append(const CueFrame &cue)
{
    const int end = int(m_items.size());
    insertRowsWith(end, end, [&] {
        // m_items and m_keys run in parallel, so each insertion, trim and clear has to touch both.
        // The first cue ever appended gets the key "h1".
        m_items.append(cue);
        m_keys.append(++m_arrivals);
    });
    // Trimming follows the insertion, so the list briefly holds 51 entries before the oldest one
    // goes.
    keepNewest(kMaxEntries, [this](int excess) {
        m_items.remove(0, excess);
        m_keys.remove(0, excess);
    });
}

void CueHistoryModel::clear()
{
    // m_arrivals is left alone: after 12 cues and a clear, the next key is "h13".
    resetWith([this] {
        m_items.clear();
        m_keys.clear();
    });
}

// ---- CueCardListModel ---------------------------------------------------------

CueCardListModel::CueCardListModel(QObject *parent)
    : LiveListModel(parent)
{ }

int CueCardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant CueCardListModel::data(const QModelIndex &index, int role) const
{
    if (!isRow(index))
        return {};
    const CueCard &card = m_items.at(index.row());
    switch (role) {
    case CardIdRole: return card.id;
    case TileIdRole: return card.tileId;
    // Roles that are not the card's own are answered from its latest cue.
    default: return cueData(card.frame, role);
    }
}

QHash<int, QByteArray> CueCardListModel::roleNames() const
{
    QHash<int, QByteArray> names = cueRoleNames();
    names.insert(CardIdRole, "cardId");
    names.insert(TileIdRole, "tileId");
    return names;
}

void CueCardListModel::append(CueCard card)
{
    const int end = int(m_items.size());
    insertRowsWith(end, end, [&] { m_items.append(std::move(card)); });
}

void CueCardListModel::update(int row, const CueFrame &cue)
{
    // Only the frame is replaced, so the card keeps its ids. The row is not checked here and must
    // exist; the change is announced once the new cue is in place.
    m_items[row].frame = cue;
    rowsChanged(row, row);
}

void CueCardListModel::removeOldest(int count)
{
    // Turns the number to remove into the number to keep: removing 3 of 50 keeps 47. A count above
    // the size keeps 0 rather than a negative number.
    keepNewest(std::max(0, int(m_items.size()) - count), [this](int excess) { m_items.remove(0, excess); });
}

void CueCardListModel::clear()
{
    resetWith([this] { m_items.clear(); });
}

} // namespace ph::livecall

#include "moc_CueModels.cpp"
