#include "core/TelemetryClient.h"

#include "core/APIEndpoint.h"
#include "core/AuthManager.h"
#include "core/Clock.h"
#include "core/NetworkClient.h"

#include <QCoreApplication>

namespace ph {

void to_json(Json &j, const TelemetryEventPayload &event)
{
    j = Json {{"name", event.name}, {"client_ts", event.clientTs}, {"app_version", event.appVersion}};
}

TelemetryClient::TelemetryClient(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{ }

TelemetryClient &TelemetryClient::shared()
{
    static auto *client = new TelemetryClient; // lives for the process
    return *client;
}

QString TelemetryClient::appVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0.0.0") : version;
}

void TelemetryClient::track(const QString &name)
{
    const Clock &clock = m_clock ? *m_clock : Clock::shared();
    m_queue.append({name, clock.now().toUTC().toString(Qt::ISODate), appVersion()});
    trimQueue();
    flush();
}

namespace TelemetryEndpoints {

APIEndpoint events(const QList<TelemetryEventPayload> &batch)
{
    return APIEndpoint::post(QStringLiteral("api/telemetry/events"), Json(batch));
}

} // namespace TelemetryEndpoints

void TelemetryClient::attach(AuthManager *authManager)
{
    if (m_authManager)
        disconnect(m_authManager, nullptr, this, nullptr);
    m_authManager = authManager;
    // Events queued before the session had a token (the launch of a user who
    // is still signed in, whose session is being restored) go out once it has
    // one.
    if (m_authManager) {
        connect(m_authManager, &AuthManager::isAuthenticatedChanged, this, &TelemetryClient::flush);
        connect(m_authManager, &AuthManager::isRestoringSessionChanged, this, &TelemetryClient::flush);
    }
    flush();
}

void TelemetryClient::trimQueue()
{
    if (m_queue.size() > kMaxQueued)
        m_queue.remove(0, m_queue.size() - kMaxQueued);
}

void TelemetryClient::flush()
{
    if (m_flushing || m_queue.isEmpty() || !m_authManager || !m_authManager->accessToken())
        return;
    QList<TelemetryEventPayload> batch = std::exchange(m_queue, {});
    m_flushing = true;
    NetworkClient(*m_authManager)
        .send(TelemetryEndpoints::events(batch), this, [this, batch](const APIResult<void> &sent) {
            if (!sent) {
                m_queue = batch + m_queue;
                trimQueue();
            }
            m_flushing = false;
            emit batchFinished(sent.ok());
        });
}

} // namespace ph

#include "moc_TelemetryClient.cpp"
