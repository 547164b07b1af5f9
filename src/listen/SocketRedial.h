#pragma once

#include "core/WebSocketClient.h"

#include <QObject>

#include <functional>
#include <memory>

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::listen {

// Dials one of the call's sockets again when its connection ended by itself
// (WebSocketClient::dialAgain: the transcription socket's client asks for a
// fresh session): once its client's own retries are spent (the legacy and
// transcription sockets' clients make six), or at once for a client that
// makes none, after the live-coach socket's pauses (1 s growing to 15 s),
// for as long as it is armed. Says when the connection is lost and when it
// is back. A connection that broke one of the client's bounds before it
// worked (a message too large, a flood, a server that does not read) counts
// as a failed dial, as the client's own retries count it; any other, and one
// that worked (WebSocketClient::kWorkedAfter), starts the pauses again from
// the first.
class SocketRedial final : public QObject
{
public:
    // `name` names the socket in the log.
    SocketRedial(QString name, WebSocketClient &socket, Clock &clock, QObject *parent = nullptr);
    ~SocketRedial() override;

    // Watches the socket's connection; call it once the socket has been
    // dialled.
    void arm();
    // Stops watching and dialling (before the owner closes the socket).
    void disarm();
    bool isLost() const { return m_lost; }

    // The connection was lost (true) or is back (false).
    std::function<void(bool lost)> onLostChanged;

private:
    void stateChanged(const WebSocketClient::State &state);
    void setLost(bool lost);

    const QString m_name;
    WebSocketClient &m_socket;
    std::unique_ptr<Timer> m_timer;
    bool m_armed = false;
    int m_attempt = 0;
    int m_attemptsBeforeOpen = 0; // m_attempt when the current connection opened
    bool m_lost = false;
};

} // namespace ph::listen
