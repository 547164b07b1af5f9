#pragma once

#include "speech/AudioFiles.h"

#include <QString>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ph::speech {

// Writes a recording's audio to a file while it happens: both sides, already
// at 16 kHz mono, placed on one timeline by their capture times (a monotonic
// clock) and mixed by addition. Samples stay open for mixing for two seconds
// of timeline; what is older is written. A side's chunk never starts before
// the end of that side's previous chunk, so only the two sides mix, never two
// chunks of one side. A gap in the timeline (a suspended machine, a stalled
// device) becomes silence written in bounded blocks, so memory stays within
// the two-second lag plus one chunk whatever the gap.
//
// Used from one thread at a time.
class OrvoAudioRecorder
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    enum class Side { Me = 0, Them = 1 };

    static constexpr int kRate = 16'000;
    static constexpr qsizetype kLagSamples = 32'000;
    // Silence in a gap is written in blocks of at most this many samples.
    static constexpr qsizetype kSilenceBlock = 16'000;

    // Nothing when the file cannot be created. `linearPCM`: a 16-bit WAV,
    // else AAC in an ".m4a".
    static std::unique_ptr<OrvoAudioRecorder> create(const QString &path, TimePoint startedAt, bool linearPCM);

    // Mixes `samples` of `side`, the first captured at `captureTime`, into
    // the timeline and writes what has become final.
    void append(Side side, const float *samples, size_t count, TimePoint captureTime);
    void append(Side side, const std::vector<float> &samples, TimePoint captureTime)
    {
        append(side, samples.data(), samples.size(), captureTime);
    }
    // Writes everything still pending, completes the file and returns its path.
    QString finish();

    qint64 flushedCount() const { return m_flushedCount; }
    qsizetype pendingCount() const { return qsizetype(m_pending.size()); }
    // The largest pending buffer so far (memory check).
    qsizetype peakPendingCount() const { return m_peakPending; }

    // A window's offsets in the recording in milliseconds: none without both
    // times, with no samples or no rate. The start is never below 0.
    static std::optional<std::pair<qint64, qint64>>
    spanMs(std::optional<TimePoint> windowStart, std::optional<TimePoint> captureStart, qint64 count, double rate);

private:
    OrvoAudioRecorder(QString path, TimePoint startedAt, std::unique_ptr<AudioFileWriter> file);
    void flush(qsizetype count);
    void writeSilence(qint64 count);

    QString m_path;
    TimePoint m_startedAt;
    std::unique_ptr<AudioFileWriter> m_file;
    std::vector<float> m_pending; // element 0 is sample m_flushedCount of the file
    qint64 m_flushedCount = 0;
    std::array<qint64, 2> m_sideEnd {0, 0}; // where each side's last chunk ended
    qsizetype m_peakPending = 0;
    bool m_finished = false;
};

} // namespace ph::speech
