#pragma once

#include "platform/audio/AudioServer.h"

#include <mutex>

namespace ph::platform::audio {

// An in-memory sound server for tests: the test sets the state and feeds
// samples into the open recordings by source name.
class FakeAudioServer final : public AudioServer
{
    Q_OBJECT
public:
    using AudioServer::AudioServer;
    ~FakeAudioServer() override;

    ServerState state() const override;
    Recording openRecording(const QString &source, int fragmentFrames, SamplesHandler onSamples,
                            FailureHandler onFailure) override;
    void play(const QString &sink, std::vector<float> samples, QObject *context,
              std::function<void(const Played &)> done) override;
    qint64 ownPid() const override { return m_ownPid; }

    // A connected server with one microphone ("mic", the default source) and
    // one sink ("speakers", the default) with its monitor.
    static ServerState desktopState();

    // Replaces the state and emits the signals of what changed.
    void setState(const ServerState &state);
    void setOwnPid(qint64 pid) { m_ownPid = pid; }
    // Sources whose recordings are refused.
    void refuseSource(const QString &source) { m_refused.append(source); }

    // Delivers samples to every open recording of `source`, as the server's
    // thread would. Returns how many recordings got them.
    int feed(const QString &source, const std::vector<float> &samples);
    // Ends every open recording of `source` as if its device went away.
    void fail(const QString &source);
    QStringList openSources() const;
    int playCount() const { return m_plays; }

    struct Stream;

private:
    mutable std::mutex m_mutex;
    ServerState m_state;
    QList<Stream *> m_streams;
    QStringList m_refused;
    qint64 m_ownPid = 1;
    int m_plays = 0;
};

} // namespace ph::platform::audio
