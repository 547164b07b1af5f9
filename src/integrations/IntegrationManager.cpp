#include "integrations/IntegrationManager.h"

#include "core/Clock.h"
#include "records/IntegrationEndpoints.h"
#include "records/IntegrationStatus.h"

#include <QDesktopServices>
#include <QLoggingCategory>

namespace ph::integrations {

Q_LOGGING_CATEGORY(lcIntegrationManager, "com.Tarnwick.Mirel.integrations.IntegrationManager", QtInfoMsg)

using records::IntegrationProvider;

QString rawValue(CalendarProvider provider)
{
    return provider == CalendarProvider::Google ? QStringLiteral("google") : QStringLiteral("microsoft");
}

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

IntegrationManager::IntegrationManager(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
    , m_openUrl([](const QUrl &url) { QDesktopServices::openUrl(url); })
    , m_connectorPause(m_clock.createTimer())
{
    m_connectorPause->setSingleShot(true);
    connect(m_connectorPause.get(), &Timer::timeout, this, &IntegrationManager::pollConnector);
}

IntegrationManager::~IntegrationManager() = default;

void IntegrationManager::configure(const NetworkClient &client)
{
    m_client = client;
}

std::optional<CalendarProvider> IntegrationManager::connectedCalendarProvider() const
{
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
                m_error = QStringLiteral("Failed to load integration statuses");
                emit errorChanged();
            } else {
                QHash<IntegrationProvider, records::ConnectedIntegration> statuses;
                for (const records::IntegrationStatusItem &row : reply.value().items) {
                    for (const IntegrationProvider provider : providersForIntegrationType(row.integrationType)) {
                        records::ConnectedIntegration entry;
                        entry.provider = provider;
                        entry.displayName = records::displayName(provider);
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
            m_hasLoadedStatuses = true;
            emit statusesChanged();
            if (done)
                done();
        });
}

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
    const int run = ++m_connectorRun;
    m_connecting.insert(provider, true);
    m_connectorProvider = provider;
    m_connectorUrl = QUrl();
    m_connectorState = ConnectorState::Preparing;
    m_connectorMessage.clear();
    m_connectorPolls = 0;
    emit connectorChanged();
    m_client->request<Json>(
        records::IntegrationEndpoints::pipedreamConnectURL(Json {{"app_name", app->toStdString()}}), this,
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
            const auto link = body.is_object() ? body.find("connect_link_url") : body.end();
            if (link == body.end() || !link->is_string())
                return finishConnector(ConnectorState::Failed, QStringLiteral("Failed to connect %1.").arg(name));
            const QUrl url(QString::fromStdString(link->get<std::string>()), QUrl::StrictMode);
            // Only a web page opens in the browser.
            if (!url.isValid() || url.host().isEmpty()
                || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
                return finishConnector(ConnectorState::Failed, QStringLiteral("Invalid connect URL"));
            m_connectorUrl = url;
            m_connectorState = ConnectorState::Connecting;
            qCInfo(lcIntegrationManager, "Loaded Pipedream connect URL for %s", qUtf8Printable(name));
            emit connectorChanged();
            m_openUrl(url);
            m_connectorPause->start(kConnectorPoll);
        });
}

void IntegrationManager::pollConnector()
{
    if (!m_connectorProvider || m_connectorState != ConnectorState::Connecting)
        return;
    const int run = m_connectorRun;
    ++m_connectorPolls;
    fetchStatuses([this, run] {
        if (run != m_connectorRun || !m_connectorProvider)
            return;
        const auto it = m_statuses.constFind(*m_connectorProvider);
        if (it != m_statuses.constEnd() && it->status == records::IntegrationConnectionStatus::Connected) {
            qCInfo(lcIntegrationManager, "Connected after %d polls: %s", m_connectorPolls,
                   qUtf8Printable(records::displayName(*m_connectorProvider)));
            return finishConnector(ConnectorState::Connected);
        }
        m_connectorPause->start(kConnectorPoll);
    });
}

void IntegrationManager::finishConnector(ConnectorState state, const QString &message)
{
    m_connectorPause->stop();
    if (m_connectorProvider)
        m_connecting.insert(*m_connectorProvider, false);
    m_connectorState = state;
    m_connectorMessage = message;
    emit connectorChanged();
}

void IntegrationManager::cancelConnector()
{
    ++m_connectorRun;
    m_connectorPause->stop();
    if (m_connectorProvider)
        m_connecting.insert(*m_connectorProvider, false);
    m_connectorProvider.reset();
    m_connectorUrl = QUrl();
    m_connectorState = ConnectorState::Preparing;
    m_connectorMessage.clear();
    emit connectorChanged();
}

void IntegrationManager::reopenConnectorPage()
{
    if (m_connectorUrl.isValid() && m_connectorState == ConnectorState::Connecting)
        m_openUrl(m_connectorUrl);
}

} // namespace ph::integrations
