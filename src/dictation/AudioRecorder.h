#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace ph::platform::audio {
class AudioServer;
class RecordStream;
} // namespace ph::platform::audio

namespace ph::speech {
class STTResampler;
}

namespace ph::dictation {

// Why a take could not start.
struct AudioRecorderError
{
    enum class Kind { EngineFailed, AlreadyRecording, NotRecording, NoInputDevice };
    Kind kind = Kind::EngineFailed;
    QString description; // the sound server's reason (EngineFailed)
};

// The microphone for one dictation: a take recorded from the pinned source
// (else the default one) through the 16 kHz resampler and kept in memory as
// 16-bit little-endian mono samples, 32,000 bytes per second, with the level
// of the latest chunk and the loudest level of the take.
//
// start and stop run on the main thread. The sound server delivers samples on
// its own thread; the buffer and levels sit behind one lock, so the level
// readers never wait for more than a chunk's copy.
class AudioRecorder : public QObject
{
    Q_OBJECT
public:
    // 25 MiB less 1,024 bytes: about 819 s.
    static constexpr qint64 kMaxBytes = 26'213'376;
    static constexpr int kTargetRate = 16'000;

    explicit AudioRecorder(platform::audio::AudioServer &server, QObject *parent = nullptr);
    ~AudioRecorder() override;

    Expected<void, AudioRecorderError> start();
    // Ends the take and returns its bytes; empty when no take runs.
    QByteArray stop();

    bool isRecording() const;
    float lastPeakLevel() const;
    float sessionMaxPeak() const;
    // The bytes of the take so far.
    qint64 bytesRecorded() const;

    // The source the next take records from; none or empty: the default one.
    void setPreferredInputDeviceUID(std::optional<QString> uid) { m_preferred = std::move(uid); }
    std::optional<QString> preferredInputDeviceUID() const { return m_preferred; }
    // The source the running (or last) take records from.
    QString boundSource() const { return m_boundSource; }

    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; } // tests

    // Converts one block of 48 kHz samples and appends it to the take (the
    // capture thread's work; public for the benchmarks).
    void appendCaptured(const float *samples, size_t count);

signals:
    // The take reached its size limit; emitted on the main thread after each
    // chunk that leaves it at or above the limit, until the take stops.
    void capacityReached();
    // The source went away or the server quit during the take.
    void streamFailed();

private:
    void appendConverted(const float *samples, size_t count);

    platform::audio::AudioServer &m_server;
    std::optional<QString> m_preferred;
    QString m_boundSource;
    qint64 m_maxBytes = kMaxBytes;
    std::unique_ptr<speech::STTResampler> m_resampler;
    std::unique_ptr<platform::audio::RecordStream> m_stream;

    mutable std::mutex m_lock;
    QByteArray m_pcm;
    bool m_recording = false;
    float m_lastPeak = 0;
    float m_maxPeak = 0;
};

} // namespace ph::dictation
