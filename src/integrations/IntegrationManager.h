#pragma once

// Which of the user's outside systems the backend has linked, and the hosted
// connector flow that links a calendar: the backend hands out a one-time
// connector page, which opens in the user's browser; the user signs in to the
// provider there, and the manager learns of the success by reading the
// statuses every 3 s until the provider shows connected. Main thread only;
// the poll runs on ph::Clock.

#include "core/NetworkClient.h"
#include "records/Integrations.h"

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

    enum class ConnectorState { Preparing, Connecting, Connected, Failed };

    // `clock`: Clock::shared() unless given. `openUrl` opens the connector
    // page (QDesktopServices::openUrl unless given).
    explicit IntegrationManager(Clock *clock = nullptr, QObject *parent = nullptr);
    ~IntegrationManager() override;

    void configure(const NetworkClient &client);
    bool isConfigured() const { return m_client.has_value(); }
    void setUrlOpener(std::function<void(const QUrl &)> openUrl) { m_openUrl = std::move(openUrl); }

    const QHash<records::IntegrationProvider, records::ConnectedIntegration> &statuses() const { return m_statuses; }
    bool hasLoadedStatuses() const { return m_hasLoadedStatuses; }
    // The providers whose status counts as connected, in catalogue order;
    // empty before the first status load.
    QList<records::IntegrationProvider> connectedProviders() const;
    bool isConnecting(records::IntegrationProvider provider) const { return m_connecting.value(provider); }
    const std::optional<QString> &error() const { return m_error; }
    bool hasConnectedCalendar() const { return connectedCalendarProvider().has_value(); }
    // Google when both are connected.
    std::optional<CalendarProvider> connectedCalendarProvider() const;

    // Reloads the statuses; `done` runs when the reply is handled.
    void fetchStatuses(std::function<void()> done = {});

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

signals:
    void statusesChanged();
    void connectorChanged();
    void errorChanged();

private:
    void finishConnector(ConnectorState state, const QString &message = {});
    void pollConnector();

    Clock &m_clock;
    std::optional<NetworkClient> m_client;
    std::function<void(const QUrl &)> m_openUrl;
    QHash<records::IntegrationProvider, records::ConnectedIntegration> m_statuses;
    QHash<records::IntegrationProvider, bool> m_connecting;
    bool m_hasLoadedStatuses = false;
    std::optional<QString> m_error;

    std::optional<records::IntegrationProvider> m_connectorProvider;
    QUrl m_connectorUrl;
    ConnectorState m_connectorState = ConnectorState::Preparing;
    QString m_connectorMessage;
    int m_connectorPolls = 0;
    // Each flow is numbered; replies of an earlier flow are dropped.
    int m_connectorRun = 0;
    std::unique_ptr<Timer> m_connectorPause;
};

} // namespace ph::integrations
