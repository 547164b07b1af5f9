#pragma once

#include "platform/audio/AudioServer.h"

#include <memory>

namespace ph::platform::audio {

// The user's PulseAudio server (or PipeWire's PulseAudio service) through
// libpulse's threaded main loop. Connects on construction and reconnects when
// the server comes back.
class PulseAudioServer final : public AudioServer
{
    Q_OBJECT
public:
    // `server` empty: the default server of the session.
    explicit PulseAudioServer(const QString &applicationName = QStringLiteral("Parleyhound"),
                              QObject *parent = nullptr);
    ~PulseAudioServer() override;

    ServerState state() const override;
    Recording openRecording(const QString &source, int fragmentFrames, SamplesHandler onSamples,
                            FailureHandler onFailure) override;
    void play(const QString &sink, std::vector<float> samples, QObject *context,
              std::function<void(const Played &)> done) override;

    // Blocks until the mirror holds the server's state as of now (every
    // event sent so far has been applied). Returns false when disconnected.
    bool sync();

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace ph::platform::audio
