#pragma once

#include "speech/AudioFiles.h"

#include <QString>

#include <array>
#include <chrono>
#include <functional>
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
// A disk without room is never written to (a write that fails half-way
// loses what it held and, for AAC, the rest of the file): while the file's
// disk has less than kHeadroomBytes free, what is final waits in memory,
// up to kMostHeldBack samples, and is written once there is room again. Past
// that the oldest waiting samples are let go and become silence in the
// file, so everything after them keeps its place in the timeline. At the
// end, tryFinish leaves what still waits in memory, the file open, until a
// later call finds room; finish, the last chance, writes of it what the disk
// still takes (a second at a time while kLastChanceBytes stay free) and lets
// the rest go.
//
// Used from one thread at a time.
class OrvoAudioRecorder
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    enum class Side { Me = 0, Them = 1 };
    // The free bytes of the disk that holds the file (none: not known).
    using FreeSpace = std::function<std::optional<qint64>()>;

    static constexpr int kRate = 16'000;
    static constexpr qsizetype kLagSamples = 32'000;
    // Silence in a gap is written in blocks of at most this many samples.
    static constexpr qsizetype kSilenceBlock = 16'000;
    // Room left on the disk below which nothing is written.
    static constexpr qint64 kHeadroomBytes = qint64(4) * 1024 * 1024;
    // Five minutes of audio (19 MB) wait in memory for room at most.
    static constexpr qsizetype kMostHeldBack = qsizetype(5) * 60 * kRate;
    // At the last chance, what waits is written a second at a time while
    // this much stays free: a second is 32 KB in a WAV, less in AAC, so no
    // write reaches the disk's end.
    static constexpr qint64 kLastChanceBytes = qint64(256) * 1024;

    // Nothing when the file cannot be created. `linearPCM`: a 16-bit WAV,
    // else AAC in an ".m4a". `freeSpace` asks the file system about the
    // file's folder when empty.
    static std::unique_ptr<OrvoAudioRecorder> create(const QString &path, TimePoint startedAt, bool linearPCM,
                                                     FreeSpace freeSpace = {});

    // Mixes `samples` of `side`, the first captured at `captureTime`, into
    // the timeline and writes what has become final.
    void append(Side side, const float *samples, size_t count, TimePoint captureTime);
    void append(Side side, const std::vector<float> &samples, TimePoint captureTime)
    {
        append(side, samples.data(), samples.size(), captureTime);
    }
    // Writes everything still pending, completes the file and returns its path.
    // What still waits for room has its last chance here: what the disk still
    // takes is written, the rest let go (counted in lostCount).
    QString finish();
    // Writes everything still pending and completes the file when the disk
    // has room for what waits; else keeps it all waiting, the file open, and
    // returns false (call again, or finish() to let it go).
    bool tryFinish();
    bool isFinished() const { return m_finished; }
    QString path() const { return m_path; }

    // Samples that are final but wait for room on the disk.
    qsizetype heldBackCount() const { return qsizetype(m_heldBack.size()) + qsizetype(m_silenceOwed); }
    // Samples let go for want of room (silence in the file in their place,
    // or, at finish, not written at all).
    qint64 lostCount() const { return m_lost; }

    qint64 flushedCount() const { return m_flushedCount; }
    qsizetype pendingCount() const { return qsizetype(m_pending.size()); }
    // The largest pending buffer so far (memory check).
    qsizetype peakPendingCount() const { return m_peakPending; }

    // How long an analysis file (a 16-bit, kRate mono WAV) plays, in ms,
    // read from its size: the header of one still being written was never
    // completed. None without a file or without samples.
    static std::optional<qint64> wavLengthMs(const QString &path);

    // A window's offsets in the recording in milliseconds: none without both
    // times, with no samples or no rate. The start is never below 0.
    static std::optional<std::pair<qint64, qint64>>
    spanMs(std::optional<TimePoint> windowStart, std::optional<TimePoint> captureStart, qint64 count, double rate);

private:
    OrvoAudioRecorder(QString path, TimePoint startedAt, std::unique_ptr<AudioFileWriter> file, FreeSpace freeSpace);
    void flush(qsizetype count);
    void writeSilence(qint64 count);
    // Writes what waits for room, when there is room; true once none waits.
    bool writeHeldBack();
    bool hasRoom(qint64 headroom = kHeadroomBytes) const;
    // The last chance: writes what waits while the disk takes it.
    void writeWhatFits();
    // Keeps samples (none: silence) that are final until there is room.
    void holdBack(const float *samples, qint64 count);
    void writeZeros(qint64 count);

    QString m_path;
    TimePoint m_startedAt;
    std::unique_ptr<AudioFileWriter> m_file;
    std::vector<float> m_pending; // element 0 is sample m_flushedCount of the file
    qint64 m_flushedCount = 0;
    std::array<qint64, 2> m_sideEnd {0, 0}; // where each side's last chunk ended
    qsizetype m_peakPending = 0;
    FreeSpace m_freeSpace;
    std::vector<float> m_heldBack; // final, after m_silenceOwed zeros, waiting for room
    qint64 m_silenceOwed = 0;
    qint64 m_lost = 0;
    bool m_finished = false;
};

} // namespace ph::speech
