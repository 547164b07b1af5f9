#include "dashboard/DashboardState.h"

#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "dashboard/NavigationHistory.h"

#include "records/CallEndpoints.h"
#include "records/Wire.h"

#include <QLoggingCategory>
#include <QPointer>

namespace ph::dashboard {
namespace {

Q_LOGGING_CATEGORY(lcDashboard, "com.Tarnwick.Mirel.DashboardState", QtInfoMsg)

template<typename T, typename Signal> void assign(DashboardState *state, T &field, T value, Signal changed)
{
    if (field == value)
        return;
    field = std::move(value);
    emit(state->*changed)();
}

std::optional<qint64> optionalId(const QVariant &value)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    if (!value.isValid() || value.isNull() || !ok)
        return std::nullopt;
    return id;
}

QVariant idValue(std::optional<qint64> id)
{
    return id ? QVariant(*id) : QVariant();
}

template<typename T> void put(QVariantMap &row, const char *key, const std::optional<T> &value)
{
    if (value)
        row.insert(QLatin1String(key), QVariant::fromValue(*value));
}

} // namespace

DashboardState::DashboardState(QObject *parent)
    : QObject(parent)
{ }

DashboardState::~DashboardState() = default;

void DashboardState::setTab(DashboardTab tab)
{
    assign(this, m_tab, tab, &DashboardState::tabChanged);
}

void DashboardState::setSelectedCallId(std::optional<qint64> id)
{
    assign(this, m_selectedCallId, id, &DashboardState::selectedCallIdChanged);
}

void DashboardState::setSelectedBriefCallId(std::optional<qint64> id)
{
    assign(this, m_selectedBriefCallId, id, &DashboardState::selectedBriefCallIdChanged);
}

QVariant DashboardState::selectedCallIdValue() const
{
    return idValue(m_selectedCallId);
}

void DashboardState::setSelectedCallIdValue(const QVariant &value)
{
    setSelectedCallId(optionalId(value));
}

QVariant DashboardState::selectedBriefCallIdValue() const
{
    return idValue(m_selectedBriefCallId);
}

void DashboardState::setSelectedBriefCallIdValue(const QVariant &value)
{
    setSelectedBriefCallId(optionalId(value));
}

void DashboardState::setShowIntegrations(bool show)
{
    assign(this, m_showIntegrations, show, &DashboardState::showIntegrationsChanged);
}

void DashboardState::setShowWidgetSettings(bool show)
{
    assign(this, m_showWidgetSettings, show, &DashboardState::showWidgetSettingsChanged);
}

void DashboardState::setShowDictationSettings(bool show)
{
    assign(this, m_showDictationSettings, show, &DashboardState::showDictationSettingsChanged);
}

void DashboardState::setShowNewCall(bool show)
{
    assign(this, m_showNewCall, show, &DashboardState::showNewCallChanged);
}

void DashboardState::setShowOrvoSettings(bool show)
{
    assign(this, m_showOrvoSettings, show, &DashboardState::showOrvoSettingsChanged);
}

void DashboardState::setShowWorkMemory(bool show)
{
    assign(this, m_showWorkMemory, show, &DashboardState::showWorkMemoryChanged);
}

void DashboardState::setShowSyncSettings(bool show)
{
    assign(this, m_showSyncSettings, show, &DashboardState::showSyncSettingsChanged);
}

void DashboardState::setChatDraft(const QString &draft)
{
    assign(this, m_chatDraft, draft, &DashboardState::chatDraftChanged);
}

bool DashboardState::openSubPage(const QString &key)
{
    if (key == QLatin1String("integrations"))
        setShowIntegrations(true);
    else if (key == QLatin1String("widget"))
        setShowWidgetSettings(true);
    else if (key == QLatin1String("dictation"))
        setShowDictationSettings(true);
    else if (key == QLatin1String("orvo"))
        setShowOrvoSettings(true);
    else if (key == QLatin1String("sync"))
        setShowSyncSettings(true);
    else if (key == QLatin1String("workmemory"))
        setShowWorkMemory(true);
    else
        return false;
    return true;
}

void DashboardState::apply(const NavigationEntry &entry)
{
    setTab(entry.tab);
    setSelectedCallId(entry.callId);
    setSelectedBriefCallId(entry.briefCallId);
    const QString key = entry.subPage.value_or(QString());
    setShowIntegrations(key == QLatin1String("integrations"));
    setShowWidgetSettings(key == QLatin1String("widget"));
    setShowDictationSettings(key == QLatin1String("dictation"));
    setShowOrvoSettings(key == QLatin1String("orvo"));
    setShowSyncSettings(key == QLatin1String("sync"));
    setShowWorkMemory(key == QLatin1String("workmemory"));
}

void DashboardState::clearSelection()
{
    apply(NavigationEntry {m_tab, {}, {}, {}});
}

QVariantMap DashboardState::callRow(const records::CallListItem &call)
{
    QVariantMap row {{QStringLiteral("id"), call.id}};
    put(row, "callTitle", call.callTitle);
    put(row, "timestamp", call.timestamp);
    put(row, "accountName", call.accountName);
    put(row, "accountWebsite", call.accountWebsite);
    put(row, "callType", call.callType);
    put(row, "callHealthRating", call.callHealthRating);
    put(row, "callHealthOverview", call.callHealthOverview);
    put(row, "callStage", call.callStage);
    put(row, "callSchedule", call.callSchedule);
    put(row, "startedAt", call.startedAt);
    put(row, "endedAt", call.endedAt);
    put(row, "callSummary", call.callSummary);
    put(row, "callPreparationStatus", call.callPreparationStatus);
    put(row, "prospectPainPoints", call.prospectPainPoints);
    put(row, "callObjectives", call.callObjectives);
    put(row, "followUp", call.followUp);
    const auto duration = call.duration();
    put(row, "durationMinutes", duration ? std::optional<qint64>(duration->count()) : std::nullopt);
    put(row, "callScore", call.callScore());
    return row;
}

std::optional<qint64> DashboardState::firstScoredCallId() const
{
    for (const records::CallListItem &call : m_allCalls) {
        if (call.callScore().value_or(0) > 0)
            return call.id;
    }
    if (m_allCalls.isEmpty())
        return std::nullopt;
    return m_allCalls.first().id;
}

void DashboardState::setAllCalls(QList<records::CallListItem> calls)
{
    // A list has no cheap equality: every assignment notifies. The views'
    // rows are built here, once per change, not on every read.
    m_allCalls = std::move(calls);
    m_allCallRows.clear();
    m_allCallRows.reserve(m_allCalls.size());
    for (const records::CallListItem &call : m_allCalls)
        m_allCallRows.append(callRow(call));
    emit allCallsChanged();
}

void DashboardState::setAllCallsPage(qint64 page)
{
    assign(this, m_allCallsPage, page, &DashboardState::allCallsPageChanged);
}

void DashboardState::setHasMoreAllCalls(bool hasMore)
{
    assign(this, m_hasMoreAllCalls, hasMore, &DashboardState::hasMoreAllCallsChanged);
}

void DashboardState::setIsLoadingAllCalls(bool loading)
{
    assign(this, m_isLoadingAllCalls, loading, &DashboardState::isLoadingAllCallsChanged);
}

void DashboardState::setAllCallsLoadedAt(std::optional<QDateTime> at)
{
    assign(this, m_allCallsLoadedAt, std::move(at), &DashboardState::allCallsLoadedAtChanged);
}

void DashboardState::configure(CallPageFetcher fetcher)
{
    m_fetcher = std::move(fetcher);
}

void DashboardState::configure(const NetworkClient &client)
{
    configure([this, client](const CallPageRequest &request, std::function<void(CallPageResult)> done) {
        qCDebug(lcDashboard, "Fetching calls: limit=%lld, page=%lld, search=%s", request.limit, request.page,
                request.search ? qUtf8Printable(*request.search) : "nil");
        const qint64 limit = request.limit;
        client.requestBody(
            records::CallEndpoints::listCalls(int(request.page), int(request.limit), request.search), this,
            [done = std::move(done), limit](const APIResult<QByteArray> &reply) {
                if (!reply)
                    return done({std::nullopt, reply.error().description()});
                auto page = records::decode<records::PaginatedCallResponse>(QByteArrayView(reply.value()));
                if (!page)
                    return done({std::nullopt, page.error()});
                qCDebug(lcDashboard, "Got %lld calls (requested limit=%lld)", qint64(page->calls.size()), limit);
                done({std::move(page.value()), {}});
            });
    });
}

void DashboardState::loadAllCalls(bool showsLoading)
{
    if (!m_fetcher)
        return;
    // A newer load overtakes any load still running: its answer will be dropped.
    const quint64 serial = ++m_loadSerial;
    const qint64 page = m_allCallsPage;
    setIsLoadingAllCalls(showsLoading);

    CallPageRequest request;
    request.limit = kPageSize;
    request.page = page;
    if (!m_searchQuery.isEmpty())
        request.search = m_searchQuery;

    QPointer<DashboardState> self(this);
    m_fetcher(request, [self, serial, page](CallPageResult result) {
        if (!self || serial != self->m_loadSerial)
            return;
        self->setIsLoadingAllCalls(false);
        if (!result.page) {
            qCCritical(lcDashboard, "Failed to load all calls page %lld: %s", page, qPrintable(result.error));
            emit self->allCallsLoadFinished(false);
            return;
        }
        self->applyPage(page, *result.page);
        emit self->allCallsLoadFinished(true);
    });
}

void DashboardState::applyPage(qint64 page, const records::PaginatedCallResponse &calls)
{
    if (calls.droppedCount > 0)
        qCWarning(lcDashboard, "Left out %lld calls of page %lld that did not decode", calls.droppedCount, page);
    if (page == 1) {
        m_loadedPages = 1;
        setAllCalls(calls.calls);
    } else if (page == m_loadedPages + 1) {
        m_loadedPages = page;
        setAllCalls(m_allCalls + calls.calls);
    } else {
        // The list moved on (it was restarted) since this page was asked for;
        // appending it would repeat or skip calls.
        qCInfo(lcDashboard, "Dropped calls page %lld that no longer follows the list", page);
        return;
    }
    // A full page, counting the calls left out, means another may follow.
    setHasMoreAllCalls(calls.receivedCount() == kPageSize);
    setAllCallsLoadedAt(Clock::shared().now());
}

void DashboardState::loadMoreAllCalls()
{
    if (!m_hasMoreAllCalls || m_isLoadingAllCalls)
        return;
    // The page after the last one in the list: after a failure, the failed page.
    setAllCallsPage(m_loadedPages + 1);
    loadAllCalls(true);
}

void DashboardState::searchAllCalls(const QString &text)
{
    assign(this, m_searchQuery, text, &DashboardState::searchQueryChanged);
    setAllCallsPage(1);
    m_loadedPages = 0;
    setAllCalls({});
    setHasMoreAllCalls(true);
    loadAllCalls(true);
}

bool DashboardState::refreshAllCallsIfStale(const QDateTime &now)
{
    if (m_isLoadingAllCalls || !m_fetcher)
        return false;
    if (m_allCallsLoadedAt) {
        const qint64 age = m_allCallsLoadedAt->msecsTo(now);
        if (age >= 0 && age < kStaleAfterSeconds * 1000)
            return false;
    }
    setAllCallsPage(1);
    loadAllCalls(m_allCalls.isEmpty());
    return true;
}

bool DashboardState::refreshAllCallsIfStale()
{
    return refreshAllCallsIfStale(Clock::shared().now());
}

} // namespace ph::dashboard
