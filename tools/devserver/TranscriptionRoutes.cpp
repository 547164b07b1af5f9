/*
 * Plays a scripted transcription service: session() hands out a socket address, accept() admits
 * sockets that carry the right key, and chunk() turns loud audio into lines of the script. The
 * scenario is read at each step, so a change takes effect on the next request or chunk. Counters
 * belong to the object rather than to a socket, so the script continues across reconnections.
 */
#include "devserver/TranscriptionRoutes.h"

#include "devserver/JsonReplies.h"
#include "devserver/LiveCoachService.h"

#include "devserver/Backend.h"

#include <QtEndian>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <nlohmann/json.hpp>

#include <cmath>

namespace ph::devserver {
namespace {

using nlohmann::json;

// Written into the address by session() and compared in accept(), so both ends agree through this
// one constant.
constexpr auto kKey = "dictation-secret";

} // namespace

TranscriptionRoutes::TranscriptionRoutes(DevServer &server, Backend &backend, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_backend(backend)
{
    server.route("POST", QStringLiteral("/api/integration/gladia/websocket/*"),
                 [this](const Request &request) { return session(request); });
    server.onWebSocket(QStringLiteral("/ws/dictation/"),
                       [this](QWebSocket *socket, const QUrl &url) { accept(socket, url); });
}

int TranscriptionRoutes::openSockets() const
{
    int open = 0;
    // Entries stay in the list after a disconnect; the QPointer turns null once its socket is
    // deleted, and the state check leaves out those closed but still alive.
    for (const auto &socket : m_sockets)
        open += socket && socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return open;
}

Reply TranscriptionRoutes::session(const Request &request)
{
    if (!m_backend.bearerEmail(request))
        return Reply::json(401, R"({"detail":"Authentication credentials were not provided."})");
    // Counted after the sign-in check, so a 401 uses up no number; the first accepted request
    // gives "dictation-1" and a path ending in /1.
    ++m_sessionRequests;
    Reply reply;
    reply.delay = m_scenario.sessionDelay;
    reply.status = m_scenario.sessionStatus;
    if (reply.status / 100 != 2) {
        reply.body = R"({"detail":"The transcription service is unavailable."})";
        return reply;
    }
    const QString url = !m_scenario.sessionUrl.isEmpty() ? m_scenario.sessionUrl
                                                         : QStringLiteral("ws://127.0.0.1:%1/ws/dictation/%2?key=%3")
                                                               .arg(m_server.port())
                                                               .arg(m_sessionRequests)
                                                               .arg(QLatin1String(kKey));
    reply.body = QByteArray::fromStdString(
        json {{"id", "dictation-" + std::to_string(m_sessionRequests)}, {"url", url.toStdString()}}.dump());
    return reply;
}

void TranscriptionRoutes::accept(QWebSocket *socket, const QUrl &url)
{
    if (QUrlQuery(url).queryItemValue(QStringLiteral("key")) != QLatin1String(kKey)) {
        // The close waits for the event loop, after this handler has returned; with the socket as
        // context, the call is dropped if the socket is destroyed first.
        QTimer::singleShot(0, socket, [socket] { socket->close(QWebSocketProtocol::CloseCodePolicyViolated); });
        return;
    }
    ++m_connections;
    // Loudness gathered on an earlier connection must not bring the first line forward on this
    // one.
    m_loudSinceLine = 0;
    m_sockets.append(socket);
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray &bytes) { chunk(socket, bytes); });
}

void TranscriptionRoutes::chunk(QWebSocket *socket, const QByteArray &bytes)
{
    ++m_chunks;
    if (bytes.size() != kChunkBytes) {
        ++m_badChunks;
        return;
    }
    const auto *samples = reinterpret_cast<const uchar *>(bytes.constData());
    double squares = 0;
    for (int i = 0; i < bytes.size() / 2; ++i) {
        // Scales samples to -1...1. At the default threshold of 0.01, a chunk of constant value
        // 328 counts as loud (328 / 32768 is about 0.01001), one of 327 does not.
        const double v = double(qFromLittleEndian<qint16>(samples + 2 * i)) / 32768.0;
        squares += v * v;
    }
    const double rms = std::sqrt(squares / double(bytes.size() / 2));
    m_peakRms = std::max(m_peakRms, rms);
    // Zero turns this off. The count includes chunks of the wrong size and those of earlier
    // connections.
    if (m_scenario.closeAfterChunks > 0 && m_chunks >= m_scenario.closeAfterChunks) {
        socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("session over"));
        return;
    }
    if (rms < m_scenario.loudRms)
        return;
    ++m_loudChunks;
    // Quiet chunks do not reset the count, so the loud ones need not be consecutive. The
    // empty-script test also protects the modulo below from dividing by zero.
    if (++m_loudSinceLine < m_scenario.loudChunksPerLine || m_scenario.lines.isEmpty())
        return;
    m_loudSinceLine = 0;
    if (m_linesSent >= m_scenario.lines.size() && !m_scenario.repeatLines)
        return;
    // With two lines and repeatLines on, the third send takes index 2 % 2 = 0, the first line
    // again.
    const QString line = m_scenario.lines.at(m_linesSent % m_scenario.lines.size());
    ++m_linesSent;
    // The partial carries filler text, so the line itself arrives only in the transcript message.
    sendJson(socket, json {{"type", "partial"}, {"data", {{"utterance", {{"text", "ignored"}, {"channel", 0}}}}}});
    sendJson(socket,
             json {{"type", "transcript"}, {"data", {{"utterance", {{"text", line.toStdString()}, {"channel", 0}}}}}});
}

// Forwarded requests go through session() and share its scenario and numbering. The handler holds
// `routes` by reference, so `routes` must outlive its use by the live-coach service.
void answerDictationSessions(LiveCoachService &liveCoach, TranscriptionRoutes &routes)
{
    liveCoach.setMonoSessions([&routes](const Request &request) { return routes.session(request); });
}

} // namespace ph::devserver

#include "moc_TranscriptionRoutes.cpp"
