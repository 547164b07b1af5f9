#include "listen/SocketRedial.h"

#include "core/Clock.h"
#include "livecoach/LiveCoachWebSocketService.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRedial, "com.Tarnwick.Mirel.listen.SocketRedial", QtInfoMsg)

namespace ph::listen {

SocketRedial::SocketRedial(QString name, WebSocketClient &socket, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_socket(socket)
    , m_timer(clock.createTimer())
{
    m_timer->setSingleShot(true);
    connect(m_timer.get(), &Timer::timeout, this, [this] {
        if (!m_armed)
            return;
        const auto waited = livecoach::LiveCoachWebSocketService::redialDelay(m_attempt++);
        qCInfo(lcRedial).noquote() << QStringLiteral("%1 still lost after %2 ms; dialling again (attempt %3)")
                                          .arg(m_name)
                                          .arg(waited.count())
                                          .arg(m_attempt);
        m_socket.dialAgain();
    });
    connect(&m_socket, &WebSocketClient::stateChanged, this, &SocketRedial::stateChanged);
    // A connection that broke a bound before it worked (a too large
    // message, a flood of frames, a server that does not read) was no better
    // than a failed dial: the pauses go on growing. (The error comes before
    // the state that follows it.)
    connect(&m_socket, &WebSocketClient::messageReceived, this, [this](const WebSocketClient::Message &message) {
        if (const auto *error = std::get_if<WebSocketClient::Error>(&message); error && error->failedDial())
            m_attempt = m_attemptsBeforeOpen;
    });
}

SocketRedial::~SocketRedial() = default;

void SocketRedial::arm()
{
    m_armed = true;
    m_attempt = 0;
    m_attemptsBeforeOpen = 0;
    m_timer->stop();
    setLost(false);
}

void SocketRedial::disarm()
{
    m_armed = false;
    m_timer->stop();
    setLost(false);
}

void SocketRedial::stateChanged(const WebSocketClient::State &state)
{
    if (!m_armed)
        return;
    switch (state.kind) {
    case WebSocketClient::State::Connected:
        m_attemptsBeforeOpen = std::exchange(m_attempt, 0);
        m_timer->stop();
        setLost(false);
        break;
    case WebSocketClient::State::Connecting:
        // A dial of the client's own or of ours is under way.
        m_timer->stop();
        break;
    case WebSocketClient::State::Reconnecting: setLost(true); break;
    case WebSocketClient::State::Disconnected:
        // The client gave up (or never retries): dial again after a pause.
        // Every dial, the client's own retries included, passes through
        // Disconnected on its way to Connecting, which stops the pause again.
        setLost(true);
        m_timer->start(livecoach::LiveCoachWebSocketService::redialDelay(m_attempt));
        break;
    }
}

void SocketRedial::setLost(bool lost)
{
    if (m_lost == lost)
        return;
    m_lost = lost;
    if (onLostChanged)
        onLostChanged(lost);
}

} // namespace ph::listen
