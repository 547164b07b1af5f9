#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ph::capture {

class EchoCanceller;

// Delivery counters of one audio stream, for the capture's diagnostic lines.
class OrvoTapHeartbeat
{
public:
    // Returns the block's sum of squares (for its RMS).
    double record(const float *samples, size_t count);
    void reset();
    // "<verdict>: callbacks=N nonZero=N samples=N rms=R peak=P"
    QString summary() const;

private:
    mutable std::mutex m_lock;
    long long m_callbacks = 0;
    long long m_nonZeroCallbacks = 0;
    long long m_totalSamples = 0;
    float m_peak = 0;
    double m_sumSquares = 0;
};

// The capture's processing chain, fed with 48 kHz mono Float32 blocks of
// either side as they arrive: echo cancelling of the microphone against the
// system output, levels, float chunks, and the pairing of both sides into
// 120 ms interleaved stereo 16-bit chunks (microphone left, system right).
//
// The two feed functions may be called from different threads; the buffers,
// levels and callbacks are guarded by one lock. The echo canceller is fed
// under its own lock.
class CaptureProcessor
{
public:
    static constexpr int kSampleRate = 48'000;
    static constexpr int kFramesPerChunk = 5'760;
    static constexpr int kChunkBytes = kFramesPerChunk * 2 * 2;
    // A side that runs ahead of the other by more than three chunks loses
    // its oldest samples down to this many.
    static constexpr size_t kMaxAhead = 17'280;

    using ChunkHandler = std::function<void(const QByteArray &chunk)>;
    using LevelHandler = std::function<void(double level)>;
    using FloatChunkHandler = std::function<void(const std::vector<float> &samples, float rms)>;
    using DiagnosticsHandler = std::function<void(const QString &line)>;

    CaptureProcessor(bool captureSystemAudio, bool cancelEcho);
    ~CaptureProcessor();

    // Callbacks; set or clear them at any time. onAudioChunk runs with the
    // buffer lock held: it must not call back into the processor.
    void setOnAudioChunk(ChunkHandler handler);
    void setOnMicLevel(LevelHandler handler);
    void setOnMicFloatChunk(FloatChunkHandler handler);
    void setOnSystemFloatChunk(FloatChunkHandler handler);
    void setDiagnostics(DiagnosticsHandler handler);

    void processMic(const float *samples, size_t count);
    void processSystem(const float *samples, size_t count);

    // Empties both buffers and levels (a stop).
    void clear();
    // Empties the microphone buffer only (a microphone restart).
    void clearMic();
    // A side known to be gone: the stereo chunks carry silence in its place,
    // so that the other side still comes through, and its level is 0.
    void setSilent(bool mic, bool silent);
    // Zeroes both heartbeats and restarts the 30 s summary period (a start).
    void resetHeartbeats();
    void logFinalSummaries();

    double lastMicLevel() const;
    double lastSysLevel() const;
    bool cancelsEcho() const { return m_echo != nullptr; }
    size_t bufferedMic() const;
    size_t bufferedSystem() const;

    // Float to 16-bit: x 32,767, truncated toward zero, clamped; a sample
    // that is not a number gives 0.
    static qint16 toPcm16(float sample);
    static float rms(const float *samples, size_t count);
    // Writes one 23,040-byte chunk from 5,760 samples of each side.
    static void writeStereoChunk(const float *mic, const float *system, char *out);

private:
    // Levels, heartbeat, buffer and callbacks of one block of either side.
    void deliver(bool mic, std::vector<float> samples);
    void emitStereoChunks();
    void logSummaries(bool final);

    const bool m_captureSystemAudio;

    std::mutex m_echoLock;
    std::unique_ptr<EchoCanceller> m_echo;

    mutable std::mutex m_bufferLock;
    std::vector<float> m_micBuffer;
    std::vector<float> m_systemBuffer;
    double m_lastMicLevel = 0;
    double m_lastSysLevel = 0;
    bool m_micSilent = false;
    bool m_systemSilent = false;
    ChunkHandler m_onAudioChunk;
    LevelHandler m_onMicLevel;
    FloatChunkHandler m_onMicFloatChunk;
    FloatChunkHandler m_onSystemFloatChunk;

    OrvoTapHeartbeat m_micHeartbeat;
    OrvoTapHeartbeat m_sysHeartbeat;
    std::mutex m_heartbeatLock;
    std::chrono::steady_clock::time_point m_lastSummaryAt;
    DiagnosticsHandler m_diagnostics;
};

} // namespace ph::capture
