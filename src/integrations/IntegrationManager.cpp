/*
 * Keeps a table of which outside services are linked, and runs the flows that link and unlink
 * them. Requests go through the one client given by configure, and without it no request is sent.
 * fetchStatuses rebuilds the table from the backend; the 30 s poll, the connector flow and the end
 * of a sign-in or removal all go through it. The connector flow opens a web page and polls the
 * table until the service shows up, while the OAuth flow opens a page and waits for a redirect
 * that carries the same state. Run counters let late replies of a replaced connector or page
 * request fall away.
 */
#include "integrations/IntegrationManager.h"

#include "core/Clock.h"
#include "core/Loopback.h"
#include "records/IntegrationEndpoints.h"
#include "records/IntegrationStatus.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <utility>

namespace ph::integrations {

Q_LOGGING_CATEGORY(lcIntegrationManager, "com.Tarnwick.Mirel.integrations.IntegrationManager", QtInfoMsg)

using records::IntegrationProvider;

QString rawValue(CalendarProvider provider)
{
    return provider == CalendarProvider::Google ? QStringLiteral("google") : QStringLiteral("microsoft");
}

// The inverse of rawValue, so "microsoft" gives Outlook. The match is exact: "Google" or an empty
// text gives nullopt.
std::optional<CalendarProvider> parseCalendarProvider(QStringView text)
{
    if (text == u"google")
        return CalendarProvider::Google;
    if (text == u"microsoft")
        return CalendarProvider::Outlook;
    return std::nullopt;
}

QString displayName(CalendarProvider provider)
{
    return provider == CalendarProvider::Google ? QStringLiteral("Google Calendar")
                                                : QStringLiteral("Outlook Calendar");
}

IntegrationProvider integrationProvider(CalendarProvider provider)
{
    return provider == CalendarProvider::Google ? IntegrationProvider::GoogleCalendar
                                                : IntegrationProvider::OutlookCalendar;
}

// Not one to one: each suite shares its type with the matching calendar, which is why the way back
// and disconnect treat the suites apart.
QString integrationType(IntegrationProvider provider)
{
    switch (provider) {
    case IntegrationProvider::GoogleCalendar:
    case IntegrationProvider::GoogleWorkspace: return QStringLiteral("google_calendar");
    case IntegrationProvider::OutlookCalendar:
    case IntegrationProvider::Microsoft365: return QStringLiteral("outlook_calendar");
    case IntegrationProvider::Salesforce: return QStringLiteral("salesforce");
    case IntegrationProvider::Hubspot: return QStringLiteral("hubspot");
    case IntegrationProvider::Pipedrive: return QStringLiteral("pipedrive");
    case IntegrationProvider::GotoConnect: return QStringLiteral("goto_connect");
    case IntegrationProvider::Zoom: return QStringLiteral("zoom");
    case IntegrationProvider::Ringcentral: return QStringLiteral("ringcentral");
    case IntegrationProvider::Dialpad: return QStringLiteral("dialpad");
    case IntegrationProvider::Outreach: return QStringLiteral("outreach");
    case IntegrationProvider::Salesloft: return QStringLiteral("salesloft");
    case IntegrationProvider::LinkedinSalesNav: return QStringLiteral("linkedin_sales_nav");
    case IntegrationProvider::Zoominfo: return QStringLiteral("zoominfo");
    case IntegrationProvider::Apollo: return QStringLiteral("apollo");
    case IntegrationProvider::Slack: return QStringLiteral("slack");
    }
    return {};
}

// Holds one provider at most. An unknown type gives an empty list, so fetchStatuses passes over
// such a row without an entry.
QList<IntegrationProvider> providersForIntegrationType(const QString &type)
{
    for (const IntegrationProvider provider : records::kAllIntegrationProviders) {
        // The suites send the calendars' types; a status row stands for the calendar.
        if (provider == IntegrationProvider::GoogleWorkspace || provider == IntegrationProvider::Microsoft365)
            continue;
        if (integrationType(provider) == type)
            return {provider};
    }
    return {};
}

// These names differ from the integration types: Outlook is "outlook_calendar" there and
// "microsoft_outlook_calendar" here. A provider without a name cannot use the connector flow, and
// startConnector turns it away before touching any state.
std::optional<QString> connectorAppName(IntegrationProvider provider)
{
    switch (provider) {
    case IntegrationProvider::GoogleCalendar:
    case IntegrationProvider::GoogleWorkspace: return QStringLiteral("google_calendar");
    case IntegrationProvider::OutlookCalendar:
    case IntegrationProvider::Microsoft365: return QStringLiteral("microsoft_outlook_calendar");
    case IntegrationProvider::Hubspot: return QStringLiteral("hubspot");
    default: return std::nullopt;
    }
}

namespace {
// Not owned: whoever sets it keeps the manager alive, and the manager's destructor takes the
// pointer back.
IntegrationManager *g_shared = nullptr;
} // namespace

IntegrationManager::IntegrationManager(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
    , m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
    , m_connectorPause(m_clock.createTimer())
    , m_statusPause(m_clock.createTimer())
{
    // Both pauses fire once and are armed again only after the status reply has come, so a slow
    // reply delays the next poll instead of letting two overlap.
    m_connectorPause->setSingleShot(true);
    connect(m_connectorPause.get(), &Timer::timeout, this, &IntegrationManager::pollConnector);
    m_statusPause->setSingleShot(true);
    connect(m_statusPause.get(), &Timer::timeout, this, &IntegrationManager::pollStatuses);
}

IntegrationManager::~IntegrationManager()
{
    // Another manager may have been set as shared since; its registration must survive this one's
    // end.
    if (g_shared == this)
        g_shared = nullptr;
}

IntegrationManager *IntegrationManager::shared()
{
    return g_shared;
}

void IntegrationManager::setShared(IntegrationManager *manager)
{
    g_shared = manager;
}

void IntegrationManager::configure(const NetworkClient &client)
{
    m_client = client;
}

void IntegrationManager::setUrlOpener(std::function<void(const QUrl &)> openUrl)
{
    // An opener given here has no result to report, so each call counts as opened and the
    // connector page is not marked unopened through it. It is called without a check and must not
    // be empty.
    m_openUrl = [openUrl = std::move(openUrl)](const QUrl &url) {
        openUrl(url);
        return true;
    };
}

bool IntegrationManager::isOpenableAddress(const QUrl &url)
{
    return isAllowedWebAddress(url);
}

std::optional<CalendarProvider> IntegrationManager::connectedCalendarProvider() const
{
    // The order decides when both calendars are connected: Google is returned and Outlook is not
    // looked at.
    for (const CalendarProvider provider : {CalendarProvider::Google, CalendarProvider::Outlook}) {
        const auto it = m_statuses.constFind(integrationProvider(provider));
        if (it != m_statuses.constEnd() && it->status == records::IntegrationConnectionStatus::Connected)
            return provider;
    }
    return std::nullopt;
}

QList<IntegrationProvider> IntegrationManager::connectedProviders() const
{
    QList<IntegrationProvider> connected;
    for (const IntegrationProvider provider : records::kAllIntegrationProviders) {
        const auto it = m_statuses.constFind(provider);
        if (it != m_statuses.constEnd() && it->status == records::IntegrationConnectionStatus::Connected)
            connected.append(provider);
    }
    return connected;
}

// `done` runs on success, on failure and, at once, without a client, so pollers can arm their next
// pause in it. It doesn't tell the outcomes apart; callers look at the table.
void IntegrationManager::fetchStatuses(std::function<void()> done)
{
    if (!m_client) {
        qCCritical(lcIntegrationManager, "IntegrationManager not configured — no NetworkClient");
        if (done)
            done();
        return;
    }
    m_client->request<records::IntegrationStatusList>(
        records::IntegrationEndpoints::integrationStatus(), this,
        [this, done = std::move(done)](const APIResult<records::IntegrationStatusList> &reply) {
            if (!reply) {
                qCCritical(lcIntegrationManager, "Failed to fetch integration statuses: %s",
                           qUtf8Printable(reply.error().description()));
                // The table is left as it was: a failed request doesn't make linked services look
                // unlinked.
                setError(QStringLiteral("Failed to load integration statuses"));
            } else {
                m_droppedStatusRows = reply.value().droppedRows;
                if (m_droppedStatusRows > 0)
                    qCWarning(lcIntegrationManager, "Integration status reply: %lld row(s) did not decode",
                              static_cast<long long>(m_droppedStatusRows));
                // Filled aside and then swapped in whole, so a provider whose row is gone loses
                // its entry, and readers never see a half-built table. If two rows name the same
                // type, the later one stands.
                QHash<IntegrationProvider, records::ConnectedIntegration> statuses;
                for (const records::IntegrationStatusItem &row : reply.value().items) {
                    for (const IntegrationProvider provider : providersForIntegrationType(row.integrationType)) {
                        records::ConnectedIntegration entry;
                        entry.provider = provider;
                        entry.displayName = records::displayName(provider);
                        // Expiry outranks the connected flag: a row that is both becomes Error,
                        // and then neither connectedCalendarProvider nor isLinked counts it.
                        if (row.isExpired) {
                            entry.status = records::IntegrationConnectionStatus::Error;
                            entry.errorMessage = QStringLiteral("Token expired - reconnect");
                        } else {
                            entry.status = row.isConnected ? records::IntegrationConnectionStatus::Connected
                                                           : records::IntegrationConnectionStatus::NotConnected;
                        }
                        statuses.insert(provider, entry);
                    }
                }
                m_statuses = statuses;
            }
            // Set after a failed reply too: it tells that an answer came, not that the table was
            // refreshed.
            m_hasLoadedStatuses = true;
            emit statusesChanged();
            if (done)
                done();
        });
}

// Starts a connector run in place of any earlier one. The state goes from Preparing, while the
// link is asked for, to Connecting, once the page is known and polled for, and ends in Connected
// or Failed.
void IntegrationManager::startConnector(IntegrationProvider provider)
{
    const QString raw = records::rawValue(provider);
    if (!m_client) {
        qCCritical(lcIntegrationManager,
                   "startPipedreamConnect(%s) ignored: this IntegrationManager has no networkClient. Whoever presents "
                   "this surface must call configure(networkClient:) first.",
                   qUtf8Printable(raw));
        return;
    }
    const std::optional<QString> app = connectorAppName(provider);
    if (!app) {
        qCCritical(lcIntegrationManager, "startPipedreamConnect ignored: %s has no pipedreamAppName",
                   qUtf8Printable(raw));
        return;
    }
    m_connectorPause->stop();
    // Replies of the earlier run compare their own number with this one and drop out, so they
    // can't change the new run's state.
    const int run = ++m_connectorRun;
    // Only a different provider needs its mark removed; for the same one, the call below keeps it
    // set without a needless signal.
    if (m_connectorProvider && *m_connectorProvider != provider)
        setConnecting(*m_connectorProvider, false);
    setConnecting(provider, true);
    m_connectorProvider = provider;
    m_connectorUrl = QUrl();
    m_connectorState = ConnectorState::Preparing;
    m_connectorMessage.clear();
    m_connectorPageUnopened = false;
    m_connectorPolls = 0;
    // The time limit counts from here, so the wait for the link is part of it.
    m_connectorStartedAt = m_clock.elapsed();
    emit connectorChanged();
    m_client->request<Json>(
        records::IntegrationEndpoints::pipedreamConnectURL({*app}), this,
        [this, run, provider](const APIResult<Json> &reply) {
            if (run != m_connectorRun)
                return;
            const QString name = records::displayName(provider);
            if (!reply) {
                qCCritical(lcIntegrationManager, "Pipedream connect failed for %s: %s",
                           qUtf8Printable(records::rawValue(provider)), qUtf8Printable(reply.error().description()));
                return finishConnector(ConnectorState::Failed, QStringLiteral("Failed to connect %1.").arg(name));
            }
            const Json &body = reply.value();
            // A body that is no object, a missing link and a link that is no text all end in the
            // same failure.
            const auto link = body.is_object() ? body.find("connect_link_url") : body.end();
            if (link == body.end() || !link->is_string())
                return finishConnector(ConnectorState::Failed, QStringLiteral("Failed to connect %1.").arg(name));
            // StrictMode turns a malformed address into an invalid QUrl, where the default mode
            // would try to repair it.
            const QUrl url(QString::fromStdString(link->get<std::string>()), QUrl::StrictMode);
            // Only a secure web page opens in the browser.
            if (!isOpenableAddress(url))
                return finishConnector(ConnectorState::Failed, QStringLiteral("Invalid connect URL"));
            m_connectorUrl = url;
            m_connectorState = ConnectorState::Connecting;
            qCInfo(lcIntegrationManager, "Loaded Pipedream connect URL for %s", qUtf8Printable(name));
            emit connectorChanged();
            openConnectorPage();
            // The polls start even if no browser took the page, because reopenConnectorPage can
            // still open it during the run.
            m_connectorPause->start(kConnectorPoll);
        });
}

// More than a question: once the limit is reached, it also ends the run as Failed. It reads
// m_connectorProvider unchecked, so callers must make sure that one is set.
bool IntegrationManager::connectorTimedOut()
{
    if (m_clock.elapsed() - m_connectorStartedAt < kConnectorLimit)
        return false;
    const QString name = records::displayName(*m_connectorProvider);
    qCWarning(lcIntegrationManager, "Pipedream connect for %s gave up after %d polls",
              qUtf8Printable(records::rawValue(*m_connectorProvider)), m_connectorPolls);
    finishConnector(ConnectorState::Failed, QStringLiteral("Failed to connect %1.").arg(name));
    return true;
}

void IntegrationManager::pollConnector()
{
    // The order matters: connectorTimedOut comes last because it needs a provider and would turn a
    // run that has already ended into a failure.
    if (!m_connectorProvider || m_connectorState != ConnectorState::Connecting || connectorTimedOut())
        return;
    const int run = m_connectorRun;
    ++m_connectorPolls;
    fetchStatuses([this, run] {
        // The run may have been cancelled or replaced during the request, or by a slot of
        // statusesChanged, which fetchStatuses emits just before this callback.
        if (run != m_connectorRun || !m_connectorProvider)
            return;
        if (isLinked(*m_connectorProvider)) {
            qCInfo(lcIntegrationManager, "Connected after %d polls: %s", m_connectorPolls,
                   qUtf8Printable(records::displayName(*m_connectorProvider)));
            return finishConnector(ConnectorState::Connected);
        }
        // Checked again because the request itself takes time. After a failed request the old
        // table is still in place, so the run simply waits for its next poll until the limit.
        if (!connectorTimedOut())
            m_connectorPause->start(kConnectorPoll);
    });
}

// Ends a run either way. Provider and address stay set, so the result can still be shown with its
// service; cancelConnector is what clears them.
void IntegrationManager::finishConnector(ConnectorState state, const QString &message)
{
    m_connectorPause->stop();
    if (m_connectorProvider)
        setConnecting(*m_connectorProvider, false);
    m_connectorState = state;
    m_connectorMessage = message;
    emit connectorChanged();
}

void IntegrationManager::cancelConnector()
{
    // Makes both the link reply and a status poll on its way stale, so neither can bring the
    // cancelled run back.
    ++m_connectorRun;
    m_connectorPause->stop();
    if (m_connectorProvider)
        setConnecting(*m_connectorProvider, false);
    m_connectorProvider.reset();
    m_connectorUrl = QUrl();
    m_connectorState = ConnectorState::Preparing;
    m_connectorMessage.clear();
    m_connectorPageUnopened = false;
    emit connectorChanged();
}

void IntegrationManager::reopenConnectorPage()
{
    // During Preparing there is no address yet, and after the end the page has no poll waiting for
    // it, so both cases do nothing.
    if (m_connectorUrl.isValid() && m_connectorState == ConnectorState::Connecting)
        openConnectorPage();
}

void IntegrationManager::openConnectorPage()
{
    const bool unopened = !m_openUrl(m_connectorUrl);
    if (unopened)
        qCWarning(lcIntegrationManager, "No browser took the connector page");
    // Signals only when the outcome flips. As each run starts with the mark off, a first page that
    // opens gives no signal here, a failed one does, and a later successful reopening gives
    // another.
    if (unopened == m_connectorPageUnopened)
        return;
    m_connectorPageUnopened = unopened;
    emit connectorChanged();
}

// For example, a connector run for GoogleWorkspace ends when the "google_calendar" row reports
// connected, though the table then holds only a GoogleCalendar entry.
bool IntegrationManager::isLinked(IntegrationProvider provider) const
{
    const auto linked = [this](IntegrationProvider which) {
        const auto it = m_statuses.constFind(which);
        return it != m_statuses.constEnd() && it->status == records::IntegrationConnectionStatus::Connected;
    };
    if (linked(provider))
        return true;
    // No status row names the suites: they link the calendars' integrations.
    if (provider == IntegrationProvider::GoogleWorkspace)
        return linked(IntegrationProvider::GoogleCalendar);
    if (provider == IntegrationProvider::Microsoft365)
        return linked(IntegrationProvider::OutlookCalendar);
    return false;
}

void IntegrationManager::setConnecting(IntegrationProvider provider, bool connecting)
{
    // A provider without an entry is stored and signalled even for false; after that, only a
    // change is.
    const auto it = m_connecting.constFind(provider);
    if (it != m_connecting.constEnd() && *it == connecting)
        return;
    m_connecting.insert(provider, connecting);
    emit connectingChanged();
}

void IntegrationManager::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

// ---- The 30 s status poll ---------------------------------------------------

void IntegrationManager::startStatusPolling()
{
    // A repeated start puts the next poll a full pause away. The first poll also comes only after
    // that pause, so whoever needs statuses at once calls fetchStatuses.
    m_statusPause->stop();
    const bool was = m_polling;
    m_polling = true;
    qCInfo(lcIntegrationManager, "Integration status polling started (30s interval)");
    m_statusPause->start(kStatusPoll);
    if (!was)
        emit pollingChanged();
}

void IntegrationManager::stopStatusPolling()
{
    m_statusPause->stop();
    if (!m_polling)
        return;
    m_polling = false;
    emit pollingChanged();
}

// A failed request doesn't end the polling: the callback runs regardless and arms the pause again.
// The isActive check keeps a stop and restart during a request from resetting the pause that the
// restart has armed.
void IntegrationManager::pollStatuses()
{
    if (!m_polling)
        return;
    fetchStatuses([this] {
        // Stopped (or restarted, which armed the pause anew) meanwhile.
        if (m_polling && !m_statusPause->isActive())
            m_statusPause->start(kStatusPoll);
    });
}

// ---- OAuth ------------------------------------------------------------------

namespace {

// A value the authorization page carries back: 32 random bytes, base64url.
QString newOAuthState()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // fillRange counts 32-bit words, so 32 bytes are 8 of them. The text has 43 characters, all of
    // which can stand in a query without escaping.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// Asks the backend for the authorization page, then arms the pending flow and opens the page. The
// linking itself happens later, in completeOAuth, when the redirect comes back.
void IntegrationManager::startOAuth(IntegrationProvider provider)
{
    if (!m_client)
        return;
    const int run = ++m_oauthRun;
    // A new flow replaces the one before: its redirect no longer links.
    m_pendingOAuth.reset();
    setOAuthFailure({});
    setConnecting(provider, true);
    const QString type = integrationType(provider);
    m_client->request<Json>(
        records::IntegrationEndpoints::oauthURL(type), this, [this, run, provider, type](const APIResult<Json> &reply) {
            // A newer start, a held flow or a clear has taken over; this page must neither open
            // nor replace the pending state.
            if (run != m_oauthRun)
                return;
            const QString raw = records::rawValue(provider);
            // A failed reply is read as a null body, so the lookup below works on it without
            // touching a value that isn't there.
            const Json &body = reply ? reply.value() : Json();
            const auto link = body.is_object() ? body.find("auth_url") : body.end();
            if (!reply || link == body.end() || !link->is_string()) {
                setError(QStringLiteral("Failed to start OAuth for ") + records::displayName(provider));
                qCCritical(lcIntegrationManager, "OAuth URL fetch failed for %s: %s", qUtf8Printable(raw),
                           reply ? "no auth_url in the reply" : qUtf8Printable(reply.error().description()));
                setConnecting(provider, false);
                return;
            }
            QUrl url(QString::fromStdString(link->get<std::string>()), QUrl::StrictMode);
            // Anything but a secure web page counts as no page at all.
            const bool web = isOpenableAddress(url);
            if (!web)
                url = QUrl();
            // The redirect must bring back the state of this flow: the one
            // the backend put in the page's address, else one of our own.
            QString state;
            if (web) {
                QUrlQuery query(url);
                // Decoded fully because firstValue decodes the redirect's state in the same way;
                // compared in encoded form, equal values could differ.
                state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
                if (state.isEmpty()) {
                    state = newOAuthState();
                    query.addQueryItem(QStringLiteral("state"), state);
                    url.setQuery(query);
                }
                // Its lifetime counts from the arrival of the page, not from the request. It is
                // set before oauthChanged and before the browser opens, so the redirect finds it
                // ready.
                m_pendingOAuth = PendingOAuth {provider, type, state, m_clock.elapsed()};
            }
            m_oauthURL = url;
            // Kept even if the address was refused. With no flow pending, retryOAuth then asks the
            // backend for a new page.
            m_oauthProvider = provider;
            setConnecting(provider, false);
            emit oauthChanged();
            if (web)
                m_openUrl(url);
        });
}

// Runs the checks from the client to the code and sends the code only if all of them pass. A wrong
// state or an empty code leaves the pending flow in place, so a stray redirect doesn't end a
// sign-in still under way.
void IntegrationManager::completeOAuth(const QString &code, const QString &state, OAuthDone done)
{
    // Holds `done` by reference, so it may be used only before `done` is moved into the request's
    // callback below.
    const auto refuse = [&done](const char *why) {
        qCWarning(lcIntegrationManager, "OAuth callback ignored: %s; nothing sent", why);
        if (done)
            done(OAuthError {OAuthError::Kind::Refused, QString::fromLatin1(why)});
    };
    if (!m_client)
        return refuse("no network client");
    if (!m_pendingOAuth)
        return refuse("no sign-in flow is pending");
    // The test for empty is needed on its own: holdOAuthFlow can store an empty state, and two
    // empty ones must not count as a match.
    if (state.isEmpty() || state != m_pendingOAuth->state)
        return refuse("its state is not the pending flow's");
    // A redirect at exactly kOAuthLifetime still passes; retryOAuth draws the line at the same
    // point.
    if (m_clock.elapsed() - m_pendingOAuth->startedAt > kOAuthLifetime) {
        // The sheet stays on the flow and offers a new one.
        m_pendingOAuth.reset();
        setOAuthFailure(QStringLiteral("The sign-in took too long. Try again."));
        return refuse("the sign-in flow expired");
    }
    if (code.isEmpty())
        return refuse("it carries no code");
    // Used up now: a second delivery of the same redirect finds no flow.
    const PendingOAuth flow = *std::exchange(m_pendingOAuth, std::nullopt);
    const IntegrationProvider provider = flow.provider;
    setConnecting(provider, true);
    m_client->send(
        records::IntegrationEndpoints::oauthToken({flow.integrationType, code}), this,
        [this, provider, done = std::move(done)](const APIResult<void> &reply) {
            const QString raw = records::rawValue(provider);
            if (!reply) {
                const QString description = reply.error().description();
                setError(QStringLiteral("OAuth failed for %1: %2").arg(records::displayName(provider), description));
                qCCritical(lcIntegrationManager, "OAuth callback failed for %s: %s", qUtf8Printable(raw),
                           qUtf8Printable(description));
                setConnecting(provider, false);
                // The flow stays open on its failure: the sheet shows why.
                setOAuthFailure(
                    QStringLiteral("OAuth failed for %1: %2").arg(records::displayName(provider), description));
                if (done)
                    done(OAuthError {OAuthError::Kind::ExchangeFailed, description});
                return;
            }
            records::ConnectedIntegration entry;
            entry.provider = provider;
            entry.status = records::IntegrationConnectionStatus::Connected;
            entry.displayName = records::displayName(provider);
            // Shows the link at once, without waiting for the refresh below. If the refresh
            // succeeds, its table replaces this entry; if it fails, the entry stays.
            m_statuses.insert(provider, entry);
            emit statusesChanged();
            qCInfo(lcIntegrationManager, "OAuth callback handled for %s", qUtf8Printable(raw));
            setConnecting(provider, false);
            clearOAuthFlow();
            // `done` gets the provider after the refresh has ended, whether or not it succeeded,
            // so its receiver finds the newest table there is.
            fetchStatuses([provider, done] {
                if (done)
                    done(provider);
            });
        });
}

// Sets up a pending flow for a page that is already known, with no request and no browser. Raising
// the run number keeps a page request on its way from overwriting it.
void IntegrationManager::holdOAuthFlow(IntegrationProvider provider, const QUrl &page)
{
    ++m_oauthRun;
    setOAuthFailure({});
    const QString state = QUrlQuery(page).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    m_pendingOAuth = PendingOAuth {provider, integrationType(provider), state, m_clock.elapsed()};
    m_oauthURL = page;
    m_oauthProvider = provider;
    emit oauthChanged();
}

void IntegrationManager::clearOAuthFlow()
{
    ++m_oauthRun;
    if (m_oauthProvider)
        setConnecting(*m_oauthProvider, false);
    // Worked out before the fields are emptied; afterwards there would be nothing left to compare,
    // and the signal would not be sent.
    const bool changed = m_oauthProvider || !m_oauthURL.isEmpty() || m_pendingOAuth || !m_oauthFailure.isEmpty();
    m_oauthProvider.reset();
    m_oauthURL = QUrl();
    m_pendingOAuth.reset();
    m_oauthFailure.clear();
    if (changed)
        emit oauthChanged();
}

void IntegrationManager::setOAuthFailure(const QString &failure)
{
    if (m_oauthFailure == failure)
        return;
    m_oauthFailure = failure;
    emit oauthChanged();
}

namespace {

// The first item of a query named `name` that has a value ("name=..."; an
// item written without "=" has none), percent-decoded.
std::optional<QString> firstValue(const QUrl &url, QLatin1String name)
{
    // Split while still encoded, so an escaped "&" or "=" stays inside its value:
    // "code=a%26b&state=x" gives "a&b" for code.
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return std::nullopt;
    for (const QStringView item : QStringView(query).split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QStringView key = equals < 0 ? item : item.left(equals);
        if (QUrl::fromPercentEncoding(key.toUtf8()) != name)
            continue;
        // The first item of that name decides, even without a value: "code&code=2" gives nullopt,
        // and "code=1&code=2" gives "1".
        if (equals < 0)
            return std::nullopt;
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}

} // namespace

// Sorts a redirect by its code: one with a code goes on to completeOAuth, which does its own
// checks, and one without can only set the failure text of the flow it belongs to.
void IntegrationManager::handleOAuthRedirect(const QUrl &url, OAuthDone done)
{
    const QString state = firstValue(url, QLatin1String("state")).value_or(QString());
    const std::optional<QString> code = firstValue(url, QLatin1String("code"));
    if (code && !code->isEmpty())
        return completeOAuth(*code, state, std::move(done));
    // No code: only the pending flow's own redirect may say why.
    if (!m_pendingOAuth || state.isEmpty() || state != m_pendingOAuth->state) {
        qCWarning(lcIntegrationManager, "OAuth callback ignored: its state is not the pending flow's; nothing sent");
        if (done)
            done(OAuthError {OAuthError::Kind::Refused, QStringLiteral("its state is not the pending flow's")});
        return;
    }
    QString failure = QStringLiteral("No authorization code in callback");
    if (const std::optional<QString> error = firstValue(url, QLatin1String("error")); error && !error->isEmpty()) {
        const std::optional<QString> description = firstValue(url, QLatin1String("error_description"));
        // The description is preferred to the bare error: "error=access_denied" alone shows
        // "access_denied", and with a filled error_description that text is shown instead.
        failure = description && !description->isEmpty() ? *description : *error;
    }
    qCWarning(lcIntegrationManager, "OAuth callback for %s carried no code; nothing sent",
              qUtf8Printable(records::rawValue(m_pendingOAuth->provider)));
    // The pending flow is kept, so within its lifetime retryOAuth can open the same page again.
    setOAuthFailure(failure);
    if (done)
        done(OAuthError {OAuthError::Kind::Declined, failure});
}

void IntegrationManager::retryOAuth()
{
    if (!m_oauthProvider)
        return;
    // The same page serves again only while its state is still awaited. Reopening doesn't restart
    // the lifetime, which goes on from the page's arrival.
    if (m_pendingOAuth && m_clock.elapsed() - m_pendingOAuth->startedAt <= kOAuthLifetime && m_oauthURL.isValid()) {
        setOAuthFailure({});
        m_openUrl(m_oauthURL);
        return;
    }
    // The code was used up or the flow lapsed: a new page from the backend.
    startOAuth(*m_oauthProvider);
}

// ---- Removal ----------------------------------------------------------------

void IntegrationManager::disconnect(IntegrationProvider provider, std::function<void()> done)
{
    // `done` runs on each way out and carries no result; a failed request shows through the error
    // text, and the two early refusals are only silent or logged.
    const QString raw = records::rawValue(provider);
    if (!m_client) {
        if (done)
            done();
        return;
    }
    // Their integration type is the calendar's: removing it would unlink the
    // user's calendar.
    if (provider == IntegrationProvider::GoogleWorkspace || provider == IntegrationProvider::Microsoft365) {
        qCWarning(lcIntegrationManager, "Disconnect %s refused: it shares the %s integration", qUtf8Printable(raw),
                  qUtf8Printable(integrationType(provider)));
        if (done)
            done();
        return;
    }
    setConnecting(provider, true);
    m_client->send(records::IntegrationEndpoints::disconnectIntegration(integrationType(provider)), this,
                   [this, provider, raw, done = std::move(done)](const APIResult<void> &reply) {
                       if (!reply) {
                           setError(QStringLiteral("Failed to disconnect ") + records::displayName(provider));
                           qCCritical(lcIntegrationManager, "Disconnect %s failed: %s", qUtf8Printable(raw),
                                      qUtf8Printable(reply.error().description()));
                           setConnecting(provider, false);
                           if (done)
                               done();
                           return;
                       }
                       // Taken out before the refresh, so the service counts as unlinked even if
                       // that request fails. A refused removal leaves the entry in place.
                       if (m_statuses.remove(provider) > 0)
                           emit statusesChanged();
                       qCInfo(lcIntegrationManager, "Disconnected %s", qUtf8Printable(raw));
                       setConnecting(provider, false);
                       fetchStatuses(done);
                   });
}

} // namespace ph::integrations

#include "moc_IntegrationManager.cpp"
