#pragma once

// Which of the user's outside systems the backend has linked, and the flows
// that link and unlink them. The statuses are read on demand and every 30 s
// while the shell polls. Two ways to link, both in the user's browser:
// - the hosted connector: the backend hands out a one-time connector page;
//   the user signs in to the provider there, and the manager learns of the
//   success by reading the statuses every 3 s (for at most 15 minutes);
// - OAuth: the backend hands out the provider's authorization page; its
//   redirect comes back as a parleyhound:// link, and its code is exchanged
//   only for the one flow this manager started, when the link's `state`
//   matches, once, within 10 minutes.
// Main thread only; every pause runs on ph::Clock.

#include "core/NetworkClient.h"
#include "records/Integrations.h"

#include "core/Expected.h"

#include <QHash>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::records {
inline size_t qHash(IntegrationProvider provider, size_t seed = 0) noexcept
{
    return ::qHash(int(provider), seed);
}
} // namespace ph::records

namespace ph::integrations {

// The two calendars the backend reads, in this order; raw values "google"
// and "microsoft".
enum class CalendarProvider { Google, Outlook };

QString rawValue(CalendarProvider provider);
std::optional<CalendarProvider> parseCalendarProvider(QStringView text);
// "Google Calendar", "Outlook Calendar".
QString displayName(CalendarProvider provider);
records::IntegrationProvider integrationProvider(CalendarProvider provider);

// The backend's integration type of a provider ("google_calendar").
QString integrationType(records::IntegrationProvider provider);
// The providers a status row's type stands for; empty for unknown types.
QList<records::IntegrationProvider> providersForIntegrationType(const QString &type);
// The hosted connector's app name of a provider; none for providers that
// link otherwise.
std::optional<QString> connectorAppName(records::IntegrationProvider provider);

class IntegrationManager : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kConnectorPoll {3};
    // A connector flow that has not seen its provider connected by then fails.
    static constexpr std::chrono::minutes kConnectorLimit {15};
    static constexpr std::chrono::seconds kStatusPoll {30};
    // How long an OAuth flow waits for its redirect.
    static constexpr std::chrono::minutes kOAuthLifetime {10};

    enum class ConnectorState { Preparing, Connecting, Connected, Failed };

    // The OAuth flow this manager started and waits to complete.
    struct PendingOAuth
    {
        records::IntegrationProvider provider;
        QString integrationType; // sent with the code ("google_calendar")
        QString state; // the value the redirect must carry back
        std::chrono::milliseconds startedAt; // on the clock's monotonic time
    };

    // Why an OAuth redirect did not link anything.
    struct OAuthError
    {
        enum class Kind {
            Refused, // no pending flow, wrong state, expired, no code: nothing was sent
            ExchangeFailed, // the backend refused the code
            Declined, // the flow's own redirect brought no code (the provider said no)
        };
        Kind kind = Kind::Refused;
        QString description;
    };
    using OAuthDone = std::function<void(const Expected<records::IntegrationProvider, OAuthError> &)>;

    // `clock`: Clock::shared() unless given. `openUrl` opens the connector
    // page (QDesktopServices::openUrl unless given).
    explicit IntegrationManager(Clock *clock = nullptr, QObject *parent = nullptr);
    ~IntegrationManager() override;

    // The application's manager, for the screens that show its statuses;
    // null until the launch made it.
    static IntegrationManager *shared();
    static void setShared(IntegrationManager *manager);

    void configure(const NetworkClient &client);
    bool isConfigured() const { return m_client.has_value(); }
    void setUrlOpener(std::function<void(const QUrl &)> openUrl);
    // An opener that tells whether a browser took the page.
    void setPageOpener(std::function<bool(const QUrl &)> openUrl) { m_openUrl = std::move(openUrl); }

    // Whether a page address may go to the browser: https, or http to this
    // computer itself (the development backend).
    static bool isOpenableAddress(const QUrl &url);

    const QHash<records::IntegrationProvider, records::ConnectedIntegration> &statuses() const { return m_statuses; }
    bool hasLoadedStatuses() const { return m_hasLoadedStatuses; }
    // The providers whose status counts as connected, in catalogue order;
    // empty before the first status load.
    QList<records::IntegrationProvider> connectedProviders() const;
    bool isConnecting(records::IntegrationProvider provider) const { return m_connecting.value(provider); }
    const std::optional<QString> &error() const { return m_error; }
    // Why the last status load failed, in the client's sentence; empty once
    // one succeeds. While set, the statuses are the last ones that came (none
    // before the first), not what the backend holds now.
    const QString &statusLoadError() const { return m_statusLoadError; }
    bool hasConnectedCalendar() const { return connectedCalendarProvider().has_value(); }
    // Google when both are connected.
    std::optional<CalendarProvider> connectedCalendarProvider() const;

    // Reloads the statuses; `done` runs when the reply is handled. Rows that
    // do not decode are left out and counted; the others are used.
    void fetchStatuses(std::function<void()> done = {});
    // Status rows left out of the last reply.
    qint64 droppedStatusRows() const { return m_droppedStatusRows; }

    // The status poll: a fetch 30 s after the start and 30 s after each
    // fetch ended, until stopped. Starting again restarts it.
    void startStatusPolling();
    void stopStatusPolling();
    bool isPolling() const { return m_polling; }

    // OAuth: asks for the provider's authorization page and opens it in the
    // browser; the flow then waits for its redirect (one flow at a time: a
    // new one replaces the old). Refused without a client.
    void startOAuth(records::IntegrationProvider provider);
    // Exchanges a redirect's code for the pending flow's integration type,
    // only when `state` is the flow's; the flow is used up by the attempt.
    // Without a pending flow, with another state, after 10 minutes or
    // without a code nothing is sent. `done` runs once either way.
    void completeOAuth(const QString &code, const QString &state, OAuthDone done = {});
    // A parleyhound://oauth redirect as it reached the application. Only
    // one that carries the pending flow's `state` does anything: its first
    // "code" is exchanged (completeOAuth); else its "error_description" or
    // "error", or "No authorization code in callback", becomes the flow's
    // failure and the flow stays open for another try. `done` runs once.
    void handleOAuthRedirect(const QUrl &url, OAuthDone done = {});
    // Drops the pending flow (the user gave up).
    void clearOAuthFlow();
    // Holds an OAuth flow for `provider` waiting for its redirect from `page`,
    // with nothing asked of the backend and the page not opened (a preview's
    // sheet in its waiting state).
    void holdOAuthFlow(records::IntegrationProvider provider, const QUrl &page);
    // Another try of the open flow: its page again while it still waits for
    // its redirect, else (code used up, flow lapsed) a new flow.
    void retryOAuth();
    const std::optional<records::IntegrationProvider> &oauthProvider() const { return m_oauthProvider; }
    const QUrl &oauthURL() const { return m_oauthURL; }
    const std::optional<PendingOAuth> &pendingOAuth() const { return m_pendingOAuth; }
    // Why the open flow did not link (the provider's answer, a failed
    // exchange); empty while it has not failed. The flow stays open.
    const QString &oauthFailure() const { return m_oauthFailure; }

    // Removes the provider's integration at the backend, then reloads the
    // statuses. Google Workspace and Microsoft 365 share the calendars'
    // integration types, so removing them is refused (logged, nothing sent).
    using QObject::disconnect;
    void disconnect(records::IntegrationProvider provider, std::function<void()> done = {});

    // The hosted connector flow: asks for the provider's connector page,
    // opens it, then reads the statuses every 3 s until the provider is
    // connected or the flow is cancelled. Refused (logged, nothing changes)
    // without a client or for a provider without a connector.
    void startConnector(records::IntegrationProvider provider);
    void cancelConnector();
    // Opens the connector page again (the user closed the browser tab).
    void reopenConnectorPage();
    const std::optional<records::IntegrationProvider> &connectorProvider() const { return m_connectorProvider; }
    const QUrl &connectorUrl() const { return m_connectorUrl; }
    ConnectorState connectorState() const { return m_connectorState; }
    // The failed flow's sentence; empty otherwise.
    const QString &connectorMessage() const { return m_connectorMessage; }
    // Status reads of the running flow.
    int connectorPolls() const { return m_connectorPolls; }
    // No browser took the connector page when it was last opened.
    bool connectorPageUnopened() const { return m_connectorPageUnopened; }

signals:
    void statusesChanged();
    void connectorChanged();
    void errorChanged();
    void connectingChanged();
    void pollingChanged();
    void oauthChanged();

private:
    void finishConnector(ConnectorState state, const QString &message = {});
    void pollConnector();
    // Fails the connector flow once it ran for 15 minutes; true when it did.
    bool connectorTimedOut();
    void pollStatuses();
    void setConnecting(records::IntegrationProvider provider, bool connecting);
    void setError(const QString &error);
    void setOAuthFailure(const QString &failure);
    void openConnectorPage();
    // Whether the statuses show `provider` linked; the suites count as linked
    // when the calendar whose integration they share is.
    bool isLinked(records::IntegrationProvider provider) const;

    Clock &m_clock;
    std::optional<NetworkClient> m_client;
    std::function<bool(const QUrl &)> m_openUrl;
    QHash<records::IntegrationProvider, records::ConnectedIntegration> m_statuses;
    QHash<records::IntegrationProvider, bool> m_connecting;
    bool m_hasLoadedStatuses = false;
    std::optional<QString> m_error;
    QString m_statusLoadError;

    std::optional<records::IntegrationProvider> m_connectorProvider;
    QUrl m_connectorUrl;
    ConnectorState m_connectorState = ConnectorState::Preparing;
    QString m_connectorMessage;
    int m_connectorPolls = 0;
    // Each flow is numbered; replies of an earlier flow are dropped.
    int m_connectorRun = 0;
    std::chrono::milliseconds m_connectorStartedAt {0};
    std::unique_ptr<Timer> m_connectorPause;
    bool m_connectorPageUnopened = false;

    qint64 m_droppedStatusRows = 0;
    bool m_polling = false;
    std::unique_ptr<Timer> m_statusPause;

    std::optional<records::IntegrationProvider> m_oauthProvider;
    QUrl m_oauthURL;
    std::optional<PendingOAuth> m_pendingOAuth;
    QString m_oauthFailure;
    int m_oauthRun = 0;
};

} // namespace ph::integrations
