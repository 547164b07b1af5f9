#include "livecoach/GladiaService.h"

#include "core/Clock.h"
#include "core/WebSocketClient.h"
#include "livecoach/SocketURLs.h"
#include "records/LiveCallEndpoints.h"
#include "records/TranscriptionService.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>

Q_LOGGING_CATEGORY(lcGladia, "com.Tarnwick.Mirel.livecoach.Gladia", QtInfoMsg)

namespace ph::livecoach {

using namespace std::chrono;

GladiaService::GladiaService(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
    , m_webSocket(std::make_unique<WebSocketClient>(&m_clock))
    , m_reconnectTimer(m_clock.createTimer())
    , m_jitter([] { return milliseconds(QRandomGenerator::global()->bounded(int(kJitter.count()) + 1)); })
{
    m_webSocket->autoReconnect = false;
    m_reconnectTimer->setSingleShot(true);
    QObject::connect(m_reconnectTimer.get(), &Timer::timeout, this, [this] { runReconnect(); });
    QObject::connect(m_webSocket.get(), &WebSocketClient::stateChanged, this,
                     [this](const WebSocketClient::State &state) { handleState(state.kind); });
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
    QObject::disconnect(m_webSocket.get(), nullptr, this, nullptr);
}

void GladiaService::setConnected(bool connected)
{
    if (m_isConnected.exchange(connected) != connected)
        emit isConnectedChanged(connected);
}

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
    m_manualDisconnect = false;
    m_reconnectAttempt = 0;
    m_reconnectTimer->stop();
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
        m_sessionActive = true;
        m_webSocket->connectTo(url.value());
        qCInfo(lcGladia) << "Connecting to Gladia WebSocket...";
        done(url);
    });
}

void GladiaService::handleState(int kind)
{
    switch (WebSocketClient::State::Kind(kind)) {
    case WebSocketClient::State::Connecting: qCDebug(lcGladia) << "Gladia WebSocket connecting..."; break;
    case WebSocketClient::State::Connected:
        qCInfo(lcGladia) << "Gladia WebSocket connected";
        m_reconnectAttempt = 0;
        m_chunksSent = 0;
        setConnected(true);
        break;
    case WebSocketClient::State::Disconnected:
        qCInfo(lcGladia) << "Gladia WebSocket disconnected";
        setConnected(false);
        if (!m_manualDisconnect && m_sessionActive)
            scheduleReconnect();
        break;
    case WebSocketClient::State::Reconnecting: break;
    }
}

void GladiaService::scheduleReconnect()
{
    if (m_manualDisconnect || !m_sessionActive)
        return;
    if (m_reconnectAttempt >= kMaxReconnectAttempts) {
        qCWarning(lcGladia).noquote()
            << QStringLiteral("Gladia reconnect: max attempts (%1) reached — giving up").arg(kMaxReconnectAttempts);
        return;
    }
    const int k = m_reconnectAttempt++;
    const milliseconds delay = std::min<milliseconds>(kBaseDelay * (1LL << k), kMaxDelay) + m_jitter();
    qCInfo(lcGladia).noquote() << QStringLiteral("Gladia reconnect: attempt %1/%2 in %3s (creating fresh session)")
                                      .arg(m_reconnectAttempt)
                                      .arg(kMaxReconnectAttempts)
                                      .arg(double(delay.count()) / 1000.0, 0, 'f', 1);
    m_reconnectTimer->start(delay);
}

void GladiaService::runReconnect()
{
    if (m_manualDisconnect || !m_sessionActive)
        return;
    if (!m_networkClient) {
        qCWarning(lcGladia) << "Gladia reconnect: networkClient is nil — cannot create new session";
        return;
    }
    const quint64 generation = m_generation;
    createSession([this, generation](const SessionResult &url) {
        if (generation != m_generation || m_manualDisconnect || !m_sessionActive)
            return; // a disconnect came first: the fresh session is dropped
        if (!url) {
            qCWarning(lcGladia).noquote() << "Gladia reconnect: session creation failed —" << url.error();
            scheduleReconnect();
            return;
        }
        m_webSocket->connectTo(url.value());
        qCInfo(lcGladia) << "Gladia reconnect: connecting to fresh WebSocket URL";
    });
}

void GladiaService::sendAudio(const QByteArray &chunk)
{
    if (!m_isConnected)
        return;
    m_webSocket->sendData(chunk);
    const int sent = ++m_chunksSent;
    if (sent % 50 == 0)
        qCDebug(lcGladia) << "Audio chunks sent:" << sent << "(" << chunk.size() << "bytes each)";
}

void GladiaService::handleMessage(const QByteArray &bytes)
{
    std::optional<records::GladiaTranscriptMessage> message;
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
    qCDebug(lcGladia) << "Transcript segment on channel" << segment->channel << "(" << segment->text.size() << "chars)";
    emit transcriptReceived(*segment);
}

void GladiaService::disconnect()
{
    qCInfo(lcGladia) << "Disconnecting Gladia (sent" << m_chunksSent.load() << "chunks total)";
    m_manualDisconnect = true;
    m_sessionActive = false;
    ++m_generation;
    m_reconnectTimer->stop();
    m_webSocket->disconnect();
    m_chunksSent = 0;
    setConnected(false);
}

} // namespace ph::livecoach
