/*
 * Keeps the insights of a call in lists for the views and shows them newest first without copying
 * them. InsightListModel and GuidanceListModel each hold two parallel lists, the insights and
 * their time keys, which must change together. NewestFirstModel holds only source row numbers in
 * display order; it follows the source's signals to keep those numbers right and reads the data
 * through them. The roleData overloads translate an insight into role values, one overload for
 * each kind.
 */
#include "livecall/InsightModels.h"

#include "livecall/Observable.h"

#include <algorithm>

namespace ph::livecall {

using namespace livecoach;

namespace {

// The roles every insight kind has.
template<typename Response>
std::optional<QVariant> commonData(const Insight<Response> &insight, const char *kind, int role)
{
    // An empty optional means that the role is not a common one, and the caller goes on to its own
    // switch. A QVariant ends the lookup, even if it holds an empty text.
    switch (role) {
    case InsightIdRole: return insight.conversationUUID;
    case KindRole: return QString::fromLatin1(kind);
    case TimestampRole: return insight.timestamp;
    default: return std::nullopt;
    }
}

// InsightListModel::data reaches this overload and the three below through std::visit, so a new
// insight kind needs one of its own. A role the kind lacks falls to the default and gives an
// invalid QVariant.
QVariant roleData(const ObjectionInsight &insight, int role)
{
    if (auto common = commonData(insight, "objection", role))
        return *common;
    const ObjectionResponse &r = insight.data.response;
    switch (role) {
    case TextRole: return variantOf(r.respond);
    case StatementRole: return variantOf(r.statement);
    case IsVisitedRole: return r.isVisited;
    case UseSummaryRole: return variantOf(r.useSummary);
    case ObjectionTypeRole: return variantOf(r.objectionType);
    case ObjectionStageRole: return variantOf(r.objectionStage);
    case ReasonRole: return variantOf(r.reason);
    case HandleNowRole: return variantOf(r.handleNow);
    default: return {};
    }
}

QVariant roleData(const GuidanceInsight &insight, int role)
{
    if (auto common = commonData(insight, "guidance", role))
        return *common;
    const GuidanceResponse &r = insight.data.response;
    switch (role) {
    case TextRole: return variantOf(r.respond);
    case StatementRole: return variantOf(r.statement);
    case IsVisitedRole: return r.isVisited;
    case TermRole: return variantOf(r.term);
    // An updated value wins as soon as it is present, even when it is empty: with summary "a" and
    // updatedSummary "b" the row reads "b".
    case SummaryRole: return variantOf(r.updatedSummary ? r.updatedSummary : r.summary);
    case StrengthRole: return variantOf(r.updatedStrength ? r.updatedStrength : r.strength);
    case FollowUpQuestionsRole: return variantOf(r.followUpQuestions);
    case UseSummaryRole: return variantOf(r.useSummary);
    default: return {};
    }
}

QVariant roleData(const GuidanceCoachInsight &insight, int role)
{
    if (auto common = commonData(insight, "coach", role))
        return *common;
    const GuidanceCoachResponse &r = insight.data.response;
    switch (role) {
    case TextRole: return variantOf(r.guidanceMessage);
    case StatementRole: return variantOf(r.statement);
    // Constant, so marking all entries visited does not change what a coach row reads.
    case IsVisitedRole: return false;
    case CurrentStageRole: return variantOf(r.currentStage);
    case NextStageRole: return variantOf(r.nextStage);
    case OffTopicRole: return variantOf(r.offTopicDetected);
    default: return {};
    }
}

QVariant roleData(const CallOpenerInsight &insight, int role)
{
    if (auto common = commonData(insight, "callOpener", role))
        return *common;
    const CallOpenerResponse &r = insight.data.response;
    switch (role) {
    // The list may be absent or empty, and first() must not be called on an empty one.
    case TextRole: return r.opener && !r.opener->isEmpty() ? QVariant(r.opener->first()) : QVariant();
    case IsVisitedRole: return r.isVisited;
    case OpenersRole: return variantOf(r.opener);
    default: return {};
    }
}

} // namespace

// ---- TimedListModel -----------------------------------------------------------

QHash<int, QByteArray> TimedListModel::roleNames() const
{
    // Views reach a role by these names, so a new InsightRole needs an entry here as well.
    // NewestFirstModel returns the same table through its source.
    return {
        {InsightIdRole, "insightId"},
        {KindRole, "kind"},
        {TimestampRole, "timestamp"},
        {TextRole, "text"},
        {StatementRole, "statement"},
        {IsVisitedRole, "isVisited"},
        {TermRole, "term"},
        {SummaryRole, "summary"},
        {StrengthRole, "strength"},
        {FollowUpQuestionsRole, "followUpQuestions"},
        {UseSummaryRole, "useSummary"},
        {ObjectionTypeRole, "objectionType"},
        {ObjectionStageRole, "objectionStage"},
        {ReasonRole, "reason"},
        {HandleNowRole, "handleNow"},
        {CurrentStageRole, "currentStage"},
        {NextStageRole, "nextStage"},
        {OffTopicRole, "offTopic"},
        {OpenersRole, "openers"},
    };
}

// ---- InsightListModel ---------------------------------------------------------

InsightListModel::InsightListModel(QObject *parent)
    : TimedListModel(parent)
{ }

int InsightListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant InsightListModel::data(const QModelIndex &index, int role) const
{
    if (!isRow(index))
        return {};
    return std::visit([role](const auto &insight) { return roleData(insight, role); }, m_items.at(index.row()).value);
}

void InsightListModel::upsert(AnyInsight insight)
{
    // No two entries share an id, so searching from the back (where the
    // streamed draft usually is) finds the same entry as from the front.
    const QString &id = insight.id();
    // id may refer into insight, so it is used only up to the point where insight is moved from.
    int row = int(m_items.size()) - 1;
    while (row >= 0 && m_items.at(row).id() != id)
        --row;
    // Built while insight still holds its timestamp; both branches below move it away.
    TimestampKey key = TimestampKey::of(insight.timestamp());
    if (row >= 0) {
        // The insight and its key are both in place before the change is announced, because
        // NewestFirstModel compares keys when it hears of it.
        m_items[row] = std::move(insight);
        m_keys[row] = std::move(key);
        rowsChanged(row, row);
        return;
    }
    const int end = int(m_items.size());
    // Both lists grow inside the one callback, so that a listener told of the new row finds its
    // key too.
    insertRowsWith(end, end, [&] {
        m_items.append(std::move(insight));
        m_keys.append(std::move(key));
    });
    // Rows leave from the front, so the oldest by arrival go, whatever their timestamps say. At
    // 101 rows the excess is 1 and row 0 goes.
    keepNewest(kMaxEntries, [this](int excess) {
        m_items.remove(0, excess);
        m_keys.remove(0, excess);
    });
}

int InsightListModel::remove(const QString &id)
{
    return removeRowsWhere([&](int row) { return m_items.at(row).id() == id; },
                           [this](int first, int last) {
                               // The range includes both ends, hence the 1: rows 2 to 4 are three
                               // entries.
                               m_items.remove(first, last - first + 1);
                               m_keys.remove(first, last - first + 1);
                           });
}

void InsightListModel::markAllVisited()
{
    // An empty list would otherwise announce the range 0 to -1.
    if (m_items.isEmpty())
        return;
    for (AnyInsight &insight : m_items)
        insight.markVisited();
    // Naming the one role tells NewestFirstModel that no time changed, so it does not have to
    // place the rows again.
    rowsChanged(0, int(m_items.size()) - 1, {IsVisitedRole});
}

void InsightListModel::clear()
{
    resetWith([this] {
        m_items.clear();
        m_keys.clear();
    });
}

// ---- GuidanceListModel --------------------------------------------------------

GuidanceListModel::GuidanceListModel(QObject *parent)
    : TimedListModel(parent)
{ }

int GuidanceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant GuidanceListModel::data(const QModelIndex &index, int role) const
{
    if (!isRow(index))
        return {};
    return roleData(m_items.at(index.row()), role);
}

// Ids are compared exactly, from the front, so the first match wins if an id is listed twice.
int GuidanceListModel::indexOf(const QString &id) const
{
    const auto it = std::find_if(m_items.cbegin(), m_items.cend(),
                                 [&](const GuidanceInsight &insight) { return insight.conversationUUID == id; });
    return it == m_items.cend() ? -1 : int(it - m_items.cbegin());
}

// Does not look for an entry with the same id. Callers ask indexOf first and use replace for a row
// that exists.
void GuidanceListModel::append(GuidanceInsight insight)
{
    const int end = int(m_items.size());
    TimestampKey key = TimestampKey::of(insight.timestamp);
    insertRowsWith(end, end, [&] {
        m_items.append(std::move(insight));
        m_keys.append(std::move(key));
    });
    keepNewest(kMaxEntries, [this](int excess) {
        m_items.remove(0, excess);
        m_keys.remove(0, excess);
    });
}

// The row must exist, as indexOf returns it. The new insight may carry another id than the one it
// replaces, and the row then answers to the new id.
void GuidanceListModel::replace(int row, GuidanceInsight insight)
{
    // Taken first, because the next line moves the insight away.
    m_keys[row] = TimestampKey::of(insight.timestamp);
    m_items[row] = std::move(insight);
    rowsChanged(row, row);
}

int GuidanceListModel::remove(const QString &id)
{
    return removeRowsWhere([&](int row) { return m_items.at(row).conversationUUID == id; },
                           [this](int first, int last) {
                               m_items.remove(first, last - first + 1);
                               m_keys.remove(first, last - first + 1);
                           });
}

void GuidanceListModel::clear()
{
    resetWith([this] {
        m_items.clear();
        m_keys.clear();
    });
}

// ---- NewestFirstModel ---------------------------------------------------------

NewestFirstModel::NewestFirstModel(TimedListModel *source, QObject *parent)
    : LiveListModel(parent)
    , m_source(source)
{
    // Insertions are handled once the source has the rows. Removals take two steps: the rows leave
    // this list while the source still has them, and the remaining numbers are shifted after they
    // are gone.
    connect(source, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsInserted(first, last); });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsAboutToBeRemoved(first, last); });
    connect(source, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsRemoved(first, last); });
    connect(source, &QAbstractItemModel::dataChanged, this, &NewestFirstModel::sourceDataChanged);
    // Between the two reset signals m_order still names rows that the source may have dropped. The
    // flag makes rowCount answer 0 for that time.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        beginResetModel();
        m_sourceResetting = true;
    });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        m_sourceResetting = false;
        // Kept from before the rebuild, so that countChanged is emitted only when the number of
        // rows differs, and only after the reset has ended.
        const int before = int(m_order.size());
        rebuild();
        endResetModel();
        if (before != m_order.size())
            emit countChanged();
    });
    // The sources only insert, change, remove and reset rows; anything else
    // is taken as a reset.
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
        rebuild();
        endResetModel();
    });
    // The source may already hold rows when this list is made.
    rebuild();
}

int NewestFirstModel::rowCount(const QModelIndex &parent) const
{
    // While the source resets, its rows are gone before this list is rebuilt.
    return parent.isValid() || m_sourceResetting ? 0 : int(m_order.size());
}

QVariant NewestFirstModel::data(const QModelIndex &index, int role) const
{
    if (!isRow(index))
        return {};
    // A reader called from a handler of the source's own signal (QML handlers
    // run before this list's connection) may come before this list has
    // caught up: a row the source no longer holds gives nothing.
    const int row = m_order.at(index.row());
    if (row >= m_source->rowCount())
        return {};
    return m_source->data(m_source->index(row), role);
}

// A strict order in which no two different rows are equal, since equal keys fall back to the row
// number. With row 0 at 10:00 and rows 1 and 2 at 10:05, the order is 1, 2, 0.
bool NewestFirstModel::before(int a, int b) const
{
    const TimestampKey &keyA = m_source->timestampKey(a);
    const TimestampKey &keyB = m_source->timestampKey(b);
    if (keyA.isNewerThan(keyB))
        return true;
    if (keyB.isNewerThan(keyA))
        return false;
    return a < b;
}

// A binary search, so m_order must already be sorted by before(). If 10:05 and 10:01 are shown, a
// row of 10:03 belongs at place 1.
int NewestFirstModel::placeOf(int row) const
{
    const auto at
        = std::partition_point(m_order.cbegin(), m_order.cend(), [&](int shown) { return before(shown, row); });
    return int(at - m_order.cbegin());
}

void NewestFirstModel::rebuild()
{
    // Starts from the source's own order, 0 to n - 1, and sorts that.
    m_order.resize(m_source->rowCount());
    for (int row = 0; row < m_order.size(); ++row)
        m_order[row] = row;
    std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) { return before(a, b); });
}

void NewestFirstModel::sourceRowsInserted(int first, int last)
{
    const int inserted = last - first + 1;
    // The old numbers are shifted before anything is placed, since placeOf reads keys by source
    // row. Two rows inserted at 1 turn the entries 0, 1, 2 into 0, 3, 4; then rows 1 and 2 are put
    // in.
    for (int &row : m_order) {
        if (row >= first)
            row += inserted;
    }
    for (int row = first; row <= last; ++row) {
        const int place = placeOf(row);
        insertRowsWith(place, place, [&] { m_order.insert(place, row); });
    }
}

void NewestFirstModel::sourceRowsAboutToBeRemoved(int first, int last)
{
    // The source still holds the rows: they leave this list one by one while
    // every other row still reads its data.
    for (int row = first; row <= last; ++row) {
        // Neighbours in the source may be far apart here, so the rows are removed singly.
        const int place = int(m_order.indexOf(row));
        removeRowsWith(place, place, [&] { m_order.remove(place); });
    }
}

void NewestFirstModel::sourceRowsRemoved(int first, int last)
{
    const int removed = last - first + 1;
    // The removed rows have already left m_order. Taking rows 0 and 1 from a source of four leaves
    // the entries 2 and 3, which become 0 and 1.
    for (int &row : m_order) {
        if (row > last)
            row -= removed;
    }
}

void NewestFirstModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                         const QList<int> &roles)
{
    // In Qt an empty role list means that anything may have changed, the time included.
    if (!roles.isEmpty() && !roles.contains(TimestampRole)) {
        // No row moves: one notification over the rows shown.
        int firstShown = int(m_order.size());
        int lastShown = -1;
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            const int place = int(m_order.indexOf(row));
            firstShown = std::min(firstShown, place);
            lastShown = std::max(lastShown, place);
        }
        // The span can take in rows that did not change: if two changed rows are shown at 0 and 3,
        // rows 0 to 3 are announced, which costs views a reread.
        if (lastShown >= 0)
            rowsChanged(firstShown, lastShown, roles);
        return;
    }
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const int place = int(m_order.indexOf(row));
        // placeOf needs a list without the row, so it is taken out to ask and then put back:
        // beginMoveRows must be called while the old order still stands.
        m_order.remove(place);
        const int target = placeOf(row);
        m_order.insert(place, row);
        // Moving from 1 to 3 passes 4 as the destination, moving from 3 to 1 passes 1. QList::move
        // below takes the final place in both cases.
        if (target != place) {
            // The destination counts the rows as they stand before the move.
            beginMoveRows({}, place, place, {}, target > place ? target + 1 : target);
            m_order.move(place, target);
            endMoveRows();
        }
        // Reported at the new place, after the move, so that views reread the right row.
        rowsChanged(target, target, roles);
    }
}

} // namespace ph::livecall

#include "moc_InsightModels.cpp"
