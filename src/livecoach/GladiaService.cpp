/*
 * Runs one transcription stream: the backend is asked for a session, the socket is opened on the
 * URL it returns, audio goes out and transcript segments come back as signals. connect() and the
 * socket's own retries share createSession(), so each dial gets a new URL. A generation number
 * cancels answers that arrive after a later connect() or disconnect(). Connection state flows from
 * the socket through handleState() into an atomic flag, which sendAudio() checks from the capture
 * thread.
 */
#include "livecoach/GladiaService.h"

#include "core/Clock.h"
#include "livecoach/SocketURLs.h"
#include "records/LiveCallEndpoints.h"
#include "records/TranscriptionService.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGladia, "com.Tarnwick.Mirel.livecoach.Gladia", QtInfoMsg)

namespace ph::livecoach {

// The initialisers depend on the order of the member declarations: the socket takes the clock, and
// the link watch takes the socket.
GladiaService::GladiaService(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
    , m_webSocket(std::make_unique<WebSocketClient>(&m_clock))
    , m_link(std::make_unique<LiveLinkWatch>(QStringLiteral("Gladia audio chunks"), *m_webSocket))
{
    // The client retries every connection that ends by itself, a normal
    // close and a silent server included, each time with a fresh session.
    m_webSocket->reconnectAfterNormalClose = true;
    m_webSocket->watchSilence = true;
    m_webSocket->maxLiveBacklogBytes = kLiveBacklog;
    QObject::connect(m_link.get(), &LiveLinkWatch::tooSlowChanged, this, &GladiaService::isTooSlowChanged);
    // The socket asks here for the URL of every retry instead of reusing the last one.
    m_webSocket->retryURL = [this](const WebSocketClient::Dial &dial) {
        freshSession(dial);
    };
    QObject::connect(m_webSocket.get(), &WebSocketClient::stateChanged, this,
                     [this](const WebSocketClient::State &state) { handleState(state); });
    QObject::connect(m_webSocket.get(), &WebSocketClient::messageReceived, this,
                     [this](const WebSocketClient::Message &message) {
                         if (const auto bytes = frameBytes(message))
                             handleMessage(bytes.value());
                         else
                             qCWarning(lcGladia).noquote() << "Gladia WS receive error:" << bytes.error();
                     });
}

GladiaService::~GladiaService()
{
    // The members are destroyed after this body, m_link before m_webSocket. A state signal sent
    // while the socket is torn down would otherwise reach handleState() and use the link watch
    // that is already gone.
    QObject::disconnect(m_webSocket.get(), nullptr, this, nullptr);
}

void GladiaService::setConnected(bool connected)
{
    // The exchange yields the previous value, so the signal goes out only on a real change, and
    // calling this twice with the same value is harmless.
    if (m_isConnected.exchange(connected) != connected)
        emit isConnectedChanged(connected);
}

// Reports through done either a checked URL or a sentence to show. Without a network client, done
// runs before this function returns; otherwise it runs when the answer arrives.
void GladiaService::createSession(std::function<void(const SessionResult &result)> done)
{
    if (!m_networkClient)
        return done(APIError::noTokenAvailable().description());
    m_networkClient->requestBody(
        records::LiveCallEndpoints::gladiaSession(records::GladiaSessionRequest::forLiveCall()), this,
        [done = std::move(done)](const APIResult<QByteArray> &body) {
            if (!body)
                return done(body.error().description());
            std::optional<records::GladiaSessionResponse> session;
            // Malformed JSON and JSON that does not fit the record both leave session empty, so
            // one check below covers them.
            try {
                if (const auto parsed = ph::json::parse(body.value()))
                    session = records::GladiaSessionResponse::fromJson(*parsed);
            } catch (const std::exception &) { }
            if (!session)
                return done(APIError::decodingError(QStringLiteral("session answer")).description());
            const QUrl url(session->url, QUrl::StrictMode);
            qCInfo(lcGladia) << "Gladia session created";
            // The session URL may carry the service's credentials: logged without them.
            qCDebug(lcGladia).noquote() << "Gladia WebSocket URL:"
                                        << url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
            if (!url.isValid() || url.host().isEmpty()
                || !QStringList {QStringLiteral("ws"), QStringLiteral("wss")}.contains(url.scheme().toLower())) {
                qCWarning(lcGladia) << "Invalid Gladia WebSocket URL";
                return done(GladiaError::invalidWebSocketURL());
            }
            done(url);
        });
}

void GladiaService::connect(const NetworkClient &client, std::function<void(const SessionResult &)> done)
{
    m_networkClient = client;
    m_webSocket->disconnect(); // and any retry it had pending
    // Two quick calls take generations 1 and 2. When the first answer arrives, 1 no longer equals
    // m_generation, so its caller is told of the cancellation and its URL is not dialled.
    const quint64 generation = ++m_generation;
    qCInfo(lcGladia) << "Creating Gladia session...";
    createSession([this, generation, done = std::move(done)](const SessionResult &url) {
        if (generation != m_generation) {
            done(QStringLiteral("The transcription session was cancelled."));
            return;
        }
        if (!url)
            return done(url);
        m_chunksSent = 0;
        m_link->restart();
        // Set before dialling, because freshSession() refuses a retry while no session is active.
        m_sessionActive = true;
        m_webSocket->connectTo(url.value());
        qCInfo(lcGladia) << "Connecting to Gladia WebSocket...";
        done(url);
    });
}

int GladiaService::reconnectAttempt() const
{
    const WebSocketClient::State state = m_webSocket->state();
    return state.kind == WebSocketClient::State::Reconnecting ? state.attempt : 0;
}

void GladiaService::setJitter(std::function<std::chrono::milliseconds()> jitter)
{
    m_webSocket->setJitter(std::move(jitter));
}

// Runs on every state change of the socket, retries included, and is where its state becomes
// isConnected and its signal.
void GladiaService::handleState(const WebSocketClient::State &state)
{
    switch (state.kind) {
    case WebSocketClient::State::Connecting: qCDebug(lcGladia) << "Gladia WebSocket connecting..."; break;
    case WebSocketClient::State::Connected:
        qCInfo(lcGladia) << "Gladia WebSocket connected";
        // The count starts over with each connection, so it does not include chunks sent before a
        // retry.
        m_chunksSent = 0;
        break;
    case WebSocketClient::State::Disconnected: qCInfo(lcGladia) << "Gladia WebSocket disconnected"; break;
    case WebSocketClient::State::Reconnecting:
        qCInfo(lcGladia).noquote() << QStringLiteral("Gladia reconnect: attempt %1/%2 (creating fresh session)")
                                          .arg(state.attempt)
                                          .arg(WebSocketClient::kMaxReconnectAttempts);
        break;
    }
    // Comes before the link watch is told, so that sendAudio() is already turning chunks away by
    // then.
    setConnected(state.kind == WebSocketClient::State::Connected);
    // A new connection starts with nothing let go.
    if (state.kind != WebSocketClient::State::Connected)
        m_link->connectionEnded();
}

// A retry of the socket's: the service hands out one socket URL per session.
void GladiaService::freshSession(const WebSocketClient::Dial &dial)
{
    // The dial is answered even when there is nothing to connect to; no URL tells the socket so.
    if (!m_sessionActive || !m_networkClient)
        return dial(std::nullopt);
    // A disconnect meanwhile leaves the socket dialling nothing: it drops
    // the fresh session's URL itself.
    createSession([dial](const SessionResult &url) {
        if (!url) {
            qCWarning(lcGladia).noquote() << "Gladia reconnect: session creation failed —" << url.error();
            return dial(std::nullopt);
        }
        qCInfo(lcGladia) << "Gladia reconnect: connecting to fresh WebSocket URL";
        dial(url.value());
    });
}

void GladiaService::sendAudio(const QByteArray &chunk)
{
    // This may run on the capture thread, so the function touches only the two atomics and the
    // socket's sendLiveData(). Reading other members here would race with the main thread.
    if (!m_isConnected)
        return;
    m_webSocket->sendLiveData(chunk);
    // The new value is kept in a local so that the test and the log use the same number. At 120 ms
    // a chunk, every 50th means one line in about 6 seconds.
    const int sent = ++m_chunksSent;
    if (sent % 50 == 0)
        qCDebug(lcGladia) << "Audio chunks sent:" << sent << "(" << chunk.size() << "bytes each)";
}

void GladiaService::handleMessage(const QByteArray &bytes)
{
    std::optional<records::GladiaTranscriptMessage> message;
    // Messages of other kinds are expected on this socket. Whatever fails to parse or decode is
    // logged by size alone and dropped, without ending the connection.
    try {
        if (const auto parsed = ph::json::parse(bytes))
            message = records::GladiaTranscriptMessage::fromJson(*parsed);
    } catch (const std::exception &) { }
    if (!message) {
        qCDebug(lcGladia) << "Gladia non-transcript message:" << bytes.size() << "bytes";
        return;
    }
    const std::optional<records::TranscriptionSegment> segment = message->segment(m_clock.now());
    if (!segment)
        return;
    // Logs the length of the text, never the words spoken.
    qCDebug(lcGladia) << "Transcript segment on channel" << segment->channel << "(" << segment->text.size() << "chars)";
    emit transcriptReceived(*segment);
}

void GladiaService::disconnect()
{
    // Logged first, because the count of sent chunks is reset below.
    qCInfo(lcGladia) << "Disconnecting Gladia (sent" << m_chunksSent.load() << "chunks total," << m_link->letGo()
                     << "let go)";
    // The flag and the generation change before the socket closes: a retry asking for a URL then
    // gets none, and a session answer still on its way to connect() is treated as cancelled.
    m_sessionActive = false;
    ++m_generation;
    m_webSocket->disconnect();
    m_chunksSent = 0;
    // Does nothing if the socket has already reported the end through handleState().
    setConnected(false);
    m_link->connectionEnded();
}

} // namespace ph::livecoach

#include "moc_GladiaService.cpp"
