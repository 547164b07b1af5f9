#pragma once

// Turns the capture's two 48 kHz mono float streams (the microphone, i.e. the
// seller, and the system audio, i.e. the other party) into fixed-size chunks
// of 16-bit PCM at the rate the live-coach service expects, each tagged with
// its source. Each source has its own streaming resampler (libsoxr) that keeps
// its filter state across calls; chunks are emitted only when complete.
//
// append() runs on the capture threads (one per source) and calls onChunk on
// the calling thread, outside the lock.

#include "livecoach/WireMessages.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ph::livecoach {

class LiveCoachAudioEncoder
{
public:
    static constexpr double kInputRate = 48'000;

    // The variant is chosen once: AppConfig::useLiveCoachV2() unless given.
    explicit LiveCoachAudioEncoder(std::optional<AudioProtocol> protocol = std::nullopt);
    ~LiveCoachAudioEncoder();

    AudioProtocol protocol() const { return m_protocol; }
    double targetSampleRate() const { return m_format.sampleRate; }
    int framesPerChunk() const { return m_format.samplesPerFrame; }
    QString payloadKey() const { return QString::fromLatin1(m_format.payloadKey); }
    QString micSourceTag() const { return QString::fromLatin1(m_format.microphoneTag); }
    QString systemSourceTag() const { return QString::fromLatin1(m_format.systemAudioTag); }

    // (source tag, PCM bytes of exactly framesPerChunk samples, RMS). Set before
    // audio flows.
    std::function<void(const QString &sourceTag, const QByteArray &pcm, float rms)> onChunk;

    // 48 kHz mono samples of one source; a tag other than micSourceTag() is the
    // system audio.
    void append(const float *samples, size_t count, const QString &sourceTag);
    void append(const std::vector<float> &samples, const QString &sourceTag)
    {
        append(samples.data(), samples.size(), sourceTag);
    }

    // Drops both resamplers and the samples short of a chunk; the next session
    // starts fresh.
    void reset();

    // x < 1: trunc(max(x, -1) * 32767); otherwise (x >= 1 or NaN) 32767.
    static qint16 pcm16Sample(float x);
    static QByteArray pcm16Data(const float *samples, size_t count);

private:
    class Resampler;
    struct SourceState
    {
        std::shared_ptr<Resampler> converter;
        std::vector<float> buffer;
        bool firstLogged = false;
    };

    SourceState &state(bool mic) { return mic ? m_mic : m_tab; }
    std::optional<std::vector<float>> resample(const float *samples, size_t count, bool mic);

    const AudioProtocol m_protocol;
    const AudioFormat m_format;
    std::mutex m_lock;
    SourceState m_mic;
    SourceState m_tab;
};

} // namespace ph::livecoach
