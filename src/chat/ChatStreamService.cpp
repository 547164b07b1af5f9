#include "chat/ChatStreamService.h"

#include "core/AppConfig.h"
#include "core/Clock.h"
#include "intelligence/CleanupRules.h"
#include "livecoach/SocketURLs.h"

#include <QLoggingCategory>
#include <QTextBoundaryFinder>
#include <QTimeZone>

Q_LOGGING_CATEGORY(lcChatStream, "com.Tarnwick.Mirel.chat.ChatStreamService", QtInfoMsg)

namespace ph::chat {

using records::ChatStreamFrame;

namespace {

// The code units of the first `count` characters of `text`; reads a window
// about as long as those characters, never the whole text.
qsizetype graphemePrefix(QStringView text, qsizetype count)
{
    qsizetype window = count * 4 + 16;
    for (;;) {
        const QStringView part = text.first(std::min(window, text.size()));
        const bool whole = part.size() == text.size();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part.data(), part.size());
        qsizetype taken = 0;
        qsizetype position = 0;
        while (taken < count) {
            const qsizetype next = finder.toNextBoundary();
            if (next <= 0)
                break;
            position = next;
            ++taken;
        }
        // The window's end is no boundary of the text unless it is the text's end.
        if (whole || (taken == count && position < part.size()))
            return position;
        window *= 2;
    }
}

} // namespace

bool ChatStreamAccumulator::release()
{
    if (pendingText.size() == committedText.size())
        return false;
    if (m_countedUnits > pendingText.size() || m_committedCount > m_pendingCount
        || committedText.size() > pendingText.size()) {
        // Set from outside: count afresh.
        m_countedUnits = 0;
        m_pendingCount = 0;
        m_committedCount = intelligence::graphemeLength(committedText);
    }
    if (m_countedUnits < pendingText.size()) {
        m_pendingCount += intelligence::graphemeLength(pendingText.mid(m_countedUnits));
        m_countedUnits = pendingText.size();
    }
    const qsizetype backlog = m_pendingCount - m_committedCount;
    if (backlog < 1) {
        committedText = pendingText;
        m_committedCount = m_pendingCount;
        return true;
    }
    const qsizetype step = std::min(backlog, backlog / 8 + 12);
    const QStringView rest = QStringView(pendingText).mid(committedText.size());
    committedText += rest.first(graphemePrefix(rest, step));
    m_committedCount += step;
    return true;
}

bool ChatStreamAccumulator::flush()
{
    if (committedText.size() == pendingText.size())
        return false;
    committedText = pendingText;
    m_committedCount
        = m_countedUnits == pendingText.size() ? m_pendingCount : intelligence::graphemeLength(committedText);
    return true;
}

ChatStreamService::ChatStreamService(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
    , m_socket(std::make_unique<WebSocketClient>(&m_clock))
    , m_releaseTimer(m_clock.createTimer())
    , m_silenceTimer(m_clock.createTimer())
{
    m_socket->autoReconnect = false;
    m_silenceTimer->setSingleShot(true);
    connect(m_socket.get(), &WebSocketClient::messageReceived, this, &ChatStreamService::received);
    connect(m_socket.get(), &WebSocketClient::stateChanged, this, &ChatStreamService::stateChanged);
    // Every close we did not ask for (ours never reach here: the client
    // forgets a connection it closes) ends a stream that had no terminal frame.
    connect(m_socket.get(), &WebSocketClient::closed, this, [this](int code, const std::optional<QString> &) {
        qCInfo(lcChatStream) << "chat socket closed, code" << code;
        handleDrop("closed");
    });
    connect(m_releaseTimer.get(), &Timer::timeout, this, &ChatStreamService::tick);
    connect(m_silenceTimer.get(), &Timer::timeout, this, [this] { handleDrop("silent"); });
}

ChatStreamService::~ChatStreamService() = default;

template<typename Emit> void ChatStreamService::post(Emit emitter)
{
    QMetaObject::invokeMethod(
        this,
        [this, stream = m_stream, emitter] {
            if (stream == m_stream)
                emitter();
        },
        Qt::QueuedConnection);
}

void ChatStreamService::start(const records::ChatRequest &request, const QString &accessToken)
{
    ++m_stream; // queued signals of the stream before are dropped
    m_started = true;
    m_manualStop = false;
    m_ended = false;
    m_ignoredFrames = 0;
    m_accumulator = {};
    // The stream before may still be paced or waiting: its timers end here.
    m_releaseTimer->stop();
    m_silenceTimer->stop();
    m_pendingStart.reset();

    const std::optional<QUrl> url = AppConfig::chatSocketURL(accessToken);
    if (!url) {
        qCWarning(lcChatStream) << "chat socket: the backend address has no host";
        m_ended = true;
        emit dropped();
        return;
    }
    m_pendingStart = request;
    qCInfo(lcChatStream).noquote() << "chat socket connecting to" << livecoach::redactedURL(*url);
    m_silenceTimer->start(kSilenceLimit);
    m_socket->connectTo(*url);
}

void ChatStreamService::stop()
{
    if (!m_started)
        return;
    m_manualStop = true;
    m_releaseTimer->stop();
    m_silenceTimer->stop();
    m_pendingStart.reset();
    flush();
    m_socket->sendString(QString::fromUtf8(json::dump(Json {{"type", "stop"}})));
    m_socket->disconnect();
}

void ChatStreamService::stateChanged(const WebSocketClient::State &state)
{
    if (state.kind != WebSocketClient::State::Connected || !m_pendingStart)
        return;
    const records::ChatRequest request = *std::exchange(m_pendingStart, std::nullopt);
    m_socket->sendString(QString::fromUtf8(json::dump(request.askFrame())));
    m_releaseTimer->start(kReleaseInterval);
}

void ChatStreamService::received(const WebSocketClient::Message &message)
{
    if (const auto *error = std::get_if<WebSocketClient::Error>(&message)) {
        Q_UNUSED(error)
        handleDrop("failed");
        return;
    }
    const QString *text = std::get_if<QString>(&message);
    if (!text)
        return; // binary frames carry nothing for the chat
    if (m_ended || m_manualStop)
        return;
    const records::ChatStreamFrameReading parsed = records::readChatStreamFrame(text->toUtf8());
    switch (parsed.kind) {
    case records::ChatStreamFrameReading::Kind::Frame:
        m_silenceTimer->start(kSilenceLimit);
        handleFrame(*parsed.frame);
        return;
    case records::ChatStreamFrameReading::Kind::UnknownType:
        ++m_ignoredFrames;
        m_silenceTimer->start(kSilenceLimit);
        qCInfo(lcChatStream) << "chat frame of an unknown type ignored," << m_ignoredFrames << "so far";
        return;
    case records::ChatStreamFrameReading::Kind::Malformed:
        qCWarning(lcChatStream) << "chat frame that does not decode," << text->size() << "characters";
        handleDrop("malformed");
        return;
    }
}

void ChatStreamService::handleFrame(const ChatStreamFrame &frame)
{
    if (const auto *delta = frame.as<ChatStreamFrame::Delta>()) {
        m_accumulator.pendingText += delta->text;
        return;
    }
    if (frame.isTerminal()) {
        endStream();
        qCInfo(lcChatStream) << "chat answer ended," << m_accumulator.committedText.size() << "characters";
    }
    post([this, frame] { emit frameReceived(frame); });
}

void ChatStreamService::handleDrop(const char *why)
{
    if (m_manualStop || m_ended || !m_started)
        return;
    qCWarning(lcChatStream) << "chat stream dropped:" << why;
    endStream();
    post([this] { emit dropped(); });
}

void ChatStreamService::endStream()
{
    m_ended = true;
    m_pendingStart.reset();
    flush();
    m_releaseTimer->stop();
    m_silenceTimer->stop();
}

void ChatStreamService::tick()
{
    if (m_accumulator.release())
        post([this, text = m_accumulator.committedText] { emit textUpdated(text); });
}

void ChatStreamService::flush()
{
    if (m_accumulator.flush())
        post([this, text = m_accumulator.committedText] { emit textUpdated(text); });
}

} // namespace ph::chat

#include "moc_ChatStreamService.cpp"
