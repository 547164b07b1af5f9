#include "platform/audio/FakeAudioServer.h"

#include <QTimer>

namespace ph::platform::audio {

struct FakeAudioServer::Stream final : RecordStream
{
    FakeAudioServer *server;
    QString source;
    SamplesHandler onSamples;
    FailureHandler onFailure;

    ~Stream() override
    {
        std::lock_guard guard(server->m_mutex);
        server->m_streams.removeOne(this);
    }
};

ServerState FakeAudioServer::desktopState()
{
    ServerState state;
    state.connected = true;
    state.defaultSource = QStringLiteral("mic");
    state.defaultSink = QStringLiteral("speakers");
    Device mic;
    mic.index = 1;
    mic.name = QStringLiteral("mic");
    mic.description = QStringLiteral("Built-in microphone");
    mic.channels = 1;
    Device monitor;
    monitor.index = 2;
    monitor.name = QStringLiteral("speakers.monitor");
    monitor.isMonitor = true;
    monitor.channels = 2;
    Device speakers;
    speakers.index = 1;
    speakers.name = QStringLiteral("speakers");
    speakers.monitorSource = monitor.name;
    speakers.channels = 2;
    state.sources = {mic, monitor};
    state.sinks = {speakers};
    return state;
}

FakeAudioServer::~FakeAudioServer()
{
    std::lock_guard guard(m_mutex);
    for (Stream *stream : std::as_const(m_streams))
        stream->server = nullptr;
}

ServerState FakeAudioServer::state() const
{
    std::lock_guard guard(m_mutex);
    return m_state;
}

void FakeAudioServer::setState(const ServerState &state)
{
    ServerState old;
    {
        std::lock_guard guard(m_mutex);
        old = m_state;
        m_state = state;
    }
    if (old.sources != state.sources || old.sinks != state.sinks)
        emit devicesChanged();
    if (old.defaultSource != state.defaultSource || old.defaultSink != state.defaultSink)
        emit defaultsChanged();
    if (old.recordings != state.recordings || old.playbacks != state.playbacks)
        emit clientsChanged();
    if (old.connected != state.connected)
        emit connectionChanged(state.connected);
}

AudioServer::Recording FakeAudioServer::openRecording(const QString &source, int, SamplesHandler onSamples,
                                                      FailureHandler onFailure)
{
    std::lock_guard guard(m_mutex);
    const bool known = m_state.source(source) != nullptr;
    if (!known || m_refused.contains(source))
        return known ? QStringLiteral("Access denied") : QStringLiteral("No such entity");
    auto stream = std::make_unique<Stream>();
    stream->server = this;
    stream->source = source;
    stream->onSamples = std::move(onSamples);
    stream->onFailure = std::move(onFailure);
    m_streams.append(stream.get());
    return std::unique_ptr<RecordStream>(std::move(stream));
}

void FakeAudioServer::play(const QString &, std::vector<float>, QObject *context,
                           std::function<void(const Played &)> done)
{
    ++m_plays;
    if (done)
        QTimer::singleShot(0, context, [done] { done(Played()); });
}

int FakeAudioServer::feed(const QString &source, const std::vector<float> &samples)
{
    std::lock_guard guard(m_mutex);
    int count = 0;
    for (Stream *stream : std::as_const(m_streams)) {
        if (stream->source == source && stream->onSamples) {
            stream->onSamples(samples.data(), samples.size());
            ++count;
        }
    }
    return count;
}

void FakeAudioServer::fail(const QString &source)
{
    QList<FailureHandler> handlers;
    {
        std::lock_guard guard(m_mutex);
        for (Stream *stream : std::as_const(m_streams)) {
            if (stream->source == source && stream->onFailure)
                handlers.append(stream->onFailure);
        }
    }
    for (const FailureHandler &handler : handlers)
        handler(QStringLiteral("device removed"));
}

QStringList FakeAudioServer::openSources() const
{
    std::lock_guard guard(m_mutex);
    QStringList sources;
    for (Stream *stream : m_streams)
        sources.append(stream->source);
    return sources;
}

} // namespace ph::platform::audio

#include "moc_FakeAudioServer.cpp"
