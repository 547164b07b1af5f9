/*
 * Keeps one growing list of calls, fetched page by page through a replaceable fetcher, and offers
 * it to views as a Qt list model. loadMore(), search(), retry() and refreshIfStale() each set
 * m_page, the page to ask for, and then go through load(), which does nothing until configure()
 * has set a fetcher. Each load takes a new serial, and an answer with an older serial is dropped,
 * so overlapping loads cannot mix their pages. applyPage() then replaces or extends the rows and
 * moves m_loadedPages, the last page the list holds.
 */
#include "dashboard/CallListModel.h"

#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "records/Wire.h"

#include "records/BackendServices.h"

#include <QLoggingCategory>
#include <QPointer>

namespace ph::dashboard {
namespace {

Q_LOGGING_CATEGORY(lcCalls, "com.Tarnwick.Mirel.dashboard.CallListModel", QtInfoMsg)

template<typename T, typename Signal> void assign(CallListModel *model, T &field, T value, Signal changed)
{
    // An equal value emits nothing, which spares bindings a needless update. The field is written
    // before the signal, so a slot already reads the new value.
    if (field == value)
        return;
    field = std::move(value);
    emit(model->*changed)();
}

// A missing value becomes an invalid QVariant, by which get() knows to leave the key out.
template<typename T> QVariant valueOf(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

QVariant roleValue(const records::CallListItem &call, int role)
{
    using Role = CallListModel::Role;
    // The switch has no default, so a compiler can warn when a new role is not handled. A role
    // from outside the enum, such as Qt::DisplayRole, falls through to the empty value below.
    switch (Role(role)) {
    case Role::IdRole: return call.id;
    case Role::TitleRole: return valueOf(call.callTitle);
    case Role::TimestampRole: return valueOf(call.timestamp);
    case Role::AccountNameRole: return valueOf(call.accountName);
    case Role::AccountWebsiteRole: return valueOf(call.accountWebsite);
    case Role::CallTypeRole: return valueOf(call.callType);
    case Role::HealthRatingRole: return valueOf(call.callHealthRating);
    case Role::HealthOverviewRole: return valueOf(call.callHealthOverview);
    case Role::StageRole: return valueOf(call.callStage);
    case Role::ScheduleRole: return valueOf(call.callSchedule);
    case Role::StartedAtRole: return valueOf(call.startedAt);
    case Role::EndedAtRole: return valueOf(call.endedAt);
    case Role::SummaryRole: return valueOf(call.callSummary);
    case Role::PreparationStatusRole: return valueOf(call.callPreparationStatus);
    case Role::PainPointsRole: return valueOf(call.prospectPainPoints);
    case Role::ObjectivesRole: return valueOf(call.callObjectives);
    case Role::FollowUpRole: return valueOf(call.followUp);
    // The duration is unwrapped to its plain count, a number QML can use; a call without one
    // yields no value rather than 0.
    case Role::DurationMinutesRole:
        return valueOf(call.duration() ? std::optional<qint64>(call.duration()->count()) : std::nullopt);
    case Role::ScoreRole: return valueOf(call.callScore());
    }
    return {};
}

// Gives "description (underlying)", or the description alone when there is no underlying text. It
// serves the log; loadError gets only the description.
QString describe(const APIError &error)
{
    return error.underlying().isEmpty()
        ? error.description()
        : error.description() + QStringLiteral(" (") + error.underlying() + QLatin1Char(')');
}

} // namespace

CallListModel::CallListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

CallListModel::~CallListModel() = default;

int CallListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invalid root index has rows, as Qt expects of a list model.
    return parent.isValid() ? 0 : count();
}

QVariant CallListModel::data(const QModelIndex &index, int role) const
{
    // Rejects a row past the end as well, which m_items.at() below must not be given.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return roleValue(m_items.at(index.row()), role);
}

QHash<int, QByteArray> CallListModel::roleNames() const
{
    // Built once and shared by all models of this class. get() uses the same names as its keys, so
    // a role missing here is missing there too.
    static const QHash<int, QByteArray> names {
        {IdRole, "id"},
        {TitleRole, "title"},
        {TimestampRole, "timestamp"},
        {AccountNameRole, "accountName"},
        {AccountWebsiteRole, "accountWebsite"},
        {CallTypeRole, "callType"},
        {HealthRatingRole, "healthRating"},
        {HealthOverviewRole, "healthOverview"},
        {StageRole, "stage"},
        {ScheduleRole, "schedule"},
        {StartedAtRole, "startedAt"},
        {EndedAtRole, "endedAt"},
        {SummaryRole, "summary"},
        {PreparationStatusRole, "preparationStatus"},
        {PainPointsRole, "painPoints"},
        {ObjectivesRole, "objectives"},
        {FollowUpRole, "followUp"},
        {DurationMinutesRole, "durationMinutes"},
        {ScoreRole, "score"},
    };
    return names;
}

bool CallListModel::canFetchMore(const QModelIndex &parent) const
{
    // Not before the first page: the list's owner asks for that one (and
    // decides whether it shows the loading flag).
    return !parent.isValid() && m_fetcher && m_loadedPages > 0 && m_hasMore && !m_isLoading;
}

void CallListModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        loadMore();
}

// One row as a map for script code. A row out of range gives an empty map, and a role without a
// value has no key at all.
QVariantMap CallListModel::get(int row) const
{
    if (row < 0 || row >= count())
        return {};
    QVariantMap out;
    const records::CallListItem &call = m_items.at(row);
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.begin(); it != names.end(); ++it) {
        QVariant value = roleValue(call, it.key());
        if (value.isValid())
            out.insert(QString::fromLatin1(it.value()), std::move(value));
    }
    return out;
}

int CallListModel::indexOfId(qint64 id) const
{
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).id == id)
            return int(row);
    }
    return -1;
}

// A score of 0 counts as no score: with scores of none, 0 and 72 the third call is picked. When no
// call has a score the first one stands in, so only an empty list gives nothing.
std::optional<qint64> CallListModel::firstScoredCallId() const
{
    for (const records::CallListItem &call : m_items) {
        if (call.callScore().value_or(0) > 0)
            return call.id;
    }
    if (m_items.isEmpty())
        return std::nullopt;
    return m_items.first().id;
}

void CallListModel::setPage(qint64 page)
{
    assign(this, m_page, page, &CallListModel::pageChanged);
}

void CallListModel::setHasMore(bool hasMore)
{
    assign(this, m_hasMore, hasMore, &CallListModel::hasMoreChanged);
}

void CallListModel::setIsLoading(bool loading)
{
    assign(this, m_isLoading, loading, &CallListModel::isLoadingChanged);
}

void CallListModel::setLoadedAt(std::optional<QDateTime> at)
{
    assign(this, m_loadedAt, std::move(at), &CallListModel::loadedAtChanged);
}

void CallListModel::setLoadError(const QString &error)
{
    assign(this, m_loadError, error, &CallListModel::loadErrorChanged);
}

void CallListModel::setLoadedPages(qint64 pages)
{
    // The signal goes out only when the answer of hasLoaded() flips, not for each further page.
    const bool had = hasLoaded();
    m_loadedPages = pages;
    if (had != hasLoaded())
        emit hasLoadedChanged();
}

void CallListModel::configure(CallPageFetcher fetcher)
{
    m_fetcher = std::move(fetcher);
}

void CallListModel::configure(const NetworkClient &client)
{
    // The client is captured by value, because the caller's reference may end before the next
    // load. The model itself can be captured as a plain pointer, since the fetcher is kept in its
    // own member and called from load().
    configure([this, client](const CallPageRequest &request, std::function<void(CallPageResult)> done) {
        records::CallService(client).fetchCalls(int(request.page), int(request.limit), request.search, this,
                                                std::move(done));
    });
}

void CallListModel::load(bool showsLoading)
{
    if (!m_fetcher)
        return;
    // A newer load overtakes any load still running: its answer will be dropped.
    const quint64 serial = ++m_loadSerial;
    // Kept apart from m_page, which a search or refresh may change before the answer comes.
    const qint64 page = m_page;
    // A load that does not show itself leaves the flag down, so a false m_isLoading does not mean
    // that no fetch is running.
    setIsLoading(showsLoading);

    CallPageRequest request;
    request.limit = kPageSize;
    request.page = page;
    // An empty query is sent as no search at all, not as a search for an empty text.
    if (!m_searchQuery.isEmpty())
        request.search = m_searchQuery;

    // The answer may come after the model is destroyed; the QPointer is then null and the callback
    // returns before touching anything.
    QPointer<CallListModel> self(this);
    m_fetcher(request, [self, serial, page](CallPageResult result) {
        if (!self || serial != self->m_loadSerial)
            return;
        // Lowered before the rows arrive: loadMore() refuses while the flag is up, so a view
        // asking for more on their arrival would get nothing.
        self->setIsLoading(false);
        if (!result) {
            qCCritical(lcCalls, "Failed to load all calls page %lld: %s", page, qPrintable(describe(result.error())));
            // Remembered for retry(). The rows and m_loadedPages stay as they were, so a failure
            // takes nothing off the screen.
            self->m_failedPage = page;
            self->setLoadError(result.error().description());
            emit self->loadFinished(false);
            return;
        }
        self->m_failedPage.reset();
        self->setLoadError(QString());
        self->applyPage(page, std::move(result.value()));
        // Emitted last, when rows and paging state are settled, so a listener can pick from the
        // list at once. An overtaken load emits no loadFinished.
        emit self->loadFinished(true);
    });
}

// Page 1 is accepted at any time, as a restart; any other page must directly follow the last one
// held. With two pages loaded, pages 1 and 3 are taken and page 4 is dropped. When the calls end
// exactly on a full page, one more page is asked for; it comes back empty and clears hasMore.
void CallListModel::applyPage(qint64 page, records::PaginatedCallResponse calls)
{
    if (calls.droppedCount > 0)
        qCWarning(lcCalls, "Left out %lld calls of page %lld that did not decode", calls.droppedCount, page);
    if (page != 1 && page != m_loadedPages + 1) {
        // The list moved on (it was restarted) since this page was asked for;
        // appending it would repeat or skip calls.
        qCInfo(lcCalls, "Dropped calls page %lld that no longer follows the list", page);
        return;
    }
    // The paging state is settled before the rows arrive, so a view that asks
    // for more on their arrival sees where the list stands.
    setLoadedPages(page);
    // A full page, counting the calls left out, means another may follow.
    setHasMore(calls.receivedCount() == kPageSize);
    // Every accepted page renews the time, so paging further down also puts off the next refresh.
    setLoadedAt(Clock::shared().now());

    // Read before the rows change: it gives the insert position and tells at the end whether the
    // count moved.
    const int before = count();
    // A first page for an empty list takes the insert path below instead of a reset.
    if (page == 1 && before > 0) {
        // A fresh first page replaces the list.
        beginResetModel();
        m_items = std::move(calls.calls);
        endResetModel();
    } else if (!calls.calls.isEmpty()) {
        // Qt wants the last row inclusive: 20 calls added to 40 are rows 40 to 59. An empty page
        // is kept out by the condition above, since its last row would lie before its first.
        beginInsertRows({}, before, before + int(calls.calls.size()) - 1);
        m_items.append(std::move(calls.calls));
        endInsertRows();
    }
    // A replaced list of the same length emits no countChanged; the model reset has already told
    // the views.
    if (count() != before)
        emit countChanged();
}

void CallListModel::clear()
{
    if (m_items.isEmpty())
        return;
    beginResetModel();
    m_items.clear();
    endResetModel();
    emit countChanged();
}

void CallListModel::loadMore()
{
    // Checked here as well as in canFetchMore(), since this can be called without going through
    // fetchMore().
    if (!m_hasMore || m_isLoading)
        return;
    // The page after the last one in the list: after a failure, the failed page.
    setPage(m_loadedPages + 1);
    load(true);
}

void CallListModel::search(const QString &text)
{
    assign(this, m_searchQuery, text, &CallListModel::searchQueryChanged);
    setPage(1);
    // With no page counted, canFetchMore() refuses, so a view that reacts to the reset below
    // cannot fetch ahead of the load that ends this method. That load also takes a new serial,
    // which drops any answer still due for the old query.
    setLoadedPages(0);
    // The old list's failure does not speak for the new search.
    m_failedPage.reset();
    setLoadError(QString());
    clear();
    setHasMore(true);
    load(true);
}

// Returns true only when it asked for page 1. A list never loaded counts as stale, as does an age
// exactly at the limit or a negative one, which arises when the clock was set back.
bool CallListModel::refreshIfStale(const QDateTime &now)
{
    if (m_isLoading || !m_fetcher)
        return false;
    if (m_loadedAt) {
        const qint64 age = m_loadedAt->msecsTo(now);
        if (age >= 0 && age < kStaleAfterSeconds * 1000)
            return false;
    }
    setPage(1);
    // The loading flag is shown only when there are no rows; otherwise the old rows stay until the
    // fresh page replaces them.
    load(m_items.isEmpty());
    return true;
}

void CallListModel::retry()
{
    if (!m_fetcher)
        return;
    // The failed page need not be the next one: if a refresh of page 1 fails with three pages in
    // the list, this asks for page 1, not 4. Without a recorded failure it asks for the next page.
    setPage(m_failedPage.value_or(m_loadedPages + 1));
    load(true);
}

bool CallListModel::refreshIfStale()
{
    // This is the clock that stamps m_loadedAt, so both ends of the age come from the same source.
    return refreshIfStale(Clock::shared().now());
}

} // namespace ph::dashboard

#include "moc_CallListModel.cpp"
