#pragma once

// The per-chunk rules of the recording coordinator, as small pure functions
// and value records: the speech gate that holds a recording back until
// speech is heard, the pre-roll kept meanwhile, the level and talk meters,
// where a transcription window is cut, how much of a window is audible, and
// how a capture thread stamps its chunks. Sample rate inside is always
// 16 kHz; samples are mono floats.

#include "recorder/TranscriptLine.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace ph::recorder {

namespace speechrules {
inline constexpr int kRate = 16'000;
// A chunk is voiced above this rms (a chunk at exactly this level is quiet).
inline constexpr float kVoicedRms = 0.012f;
// More voiced samples than this in total (8 s) is a conversation.
inline constexpr qint64 kTalkSignalSamples = 127'999;
// Net voiced samples (0.8 s) the gate needs before it commits.
inline constexpr qint64 kGateCredit = 12'799;
inline constexpr std::chrono::seconds kPrerollHorizon {15};
inline constexpr qint64 kWindowSamples = 80'000; // 5 s
inline constexpr qint64 kFrameSamples = 480; // 30 ms
// A frame is quiet at or below this mean square (single-precision value,
// compared in double precision).
inline constexpr double kQuietMeanSquare = double(1.6e-5f);
inline constexpr qint64 kMinAudibleSamples = 4'000; // 250 ms
// A remainder at stop must be longer than this to be transcribed.
inline constexpr qint64 kMinFinalWindowSamples = 8'000;
inline constexpr double kLevelFullScaleRms = 0.14;
} // namespace speechrules

using CaptureTime = std::chrono::steady_clock::time_point;

struct RmsPeak
{
    float rms = 0;
    float peak = 0;
    bool operator==(const RmsPeak &) const = default;
};
// Rms summed in double precision; (0, 0) for no samples.
RmsPeak rmsAndPeak(const float *samples, size_t count);
inline RmsPeak rmsAndPeak(const std::vector<float> &samples)
{
    return rmsAndPeak(samples.data(), samples.size());
}

// The total length of the 30 ms frames (from the start; the last may be
// shorter) whose mean square is above the quiet threshold.
qint64 audibleSampleCount(const float *samples, size_t count);
inline qint64 audibleSampleCount(const std::vector<float> &samples)
{
    return audibleSampleCount(samples.data(), samples.size());
}

// Where a window of at most `limit` samples ends: the end of the last quiet
// whole frame of the 480-sample grid that starts in the window's second half
// (and at 480 or later), else min(count, limit); 0 for nothing.
qint64 windowCutPoint(const float *samples, size_t count, qint64 limit);
inline qint64 windowCutPoint(const std::vector<float> &samples, qint64 limit)
{
    return windowCutPoint(samples.data(), samples.size(), limit);
}

// Holds a recording back until 0.8 s of net speech: voiced chunks add their
// length, quiet chunks take half of theirs, never below 0. Commits once
// until reset.
struct OrvoSpeechGate
{
    qint64 credit = 0;
    bool committed = false;

    // True exactly when this chunk commits the gate.
    bool feed(qint64 count, float rms);
    void reset() { *this = OrvoSpeechGate(); }
    bool operator==(const OrvoSpeechGate &) const = default;
};

// The level and talk meters of a recording, both sides together.
struct TalkMeters
{
    double level = 0; // smoothed, 0..1
    int youPct = 50; // share of voiced samples from the microphone
    qint64 voicedMe = 0;
    qint64 voicedThem = 0;
    bool hasTalkSignal = false;
    bool micLikelyDead = false;

    void update(qint64 count, TranscriptLine::Speaker side, float rms);
    // One tick of the recording clock at `elapsedSeconds`: more than 9 s
    // without a voiced microphone chunk looks like a dead microphone.
    void tick(qint64 elapsedSeconds);
    void reset() { *this = TalkMeters(); }
    bool operator==(const TalkMeters &) const = default;
};

// A chunk held while the recording waits for speech.
struct PrerollEntry
{
    std::vector<float> samples;
    TranscriptLine::Speaker side = TranscriptLine::Speaker::Me;
    CaptureTime at;
};

// Drops from the front every entry captured before `now` - 15 s.
void trimPreroll(std::deque<PrerollEntry> &preroll, CaptureTime now);

// Stamps the chunks of one capture stream with their capture time, on the
// capture thread: a chunk's time follows from the samples the stream has
// delivered before it, on a monotonic clock anchored at the first chunk.
// Arrival times only correct the anchor: a chunk can arrive late but never
// before it was captured, so the earliest anchor seen wins; a gap (the stream
// lost samples, the device was reopened) moves it on. The anchor is taken
// from the stream's own samples (before resampling, whose hold-back varies
// with the chunk size); the stamps count the converted samples.
class CaptureStamper
{
public:
    static constexpr std::chrono::milliseconds kGapTolerance {1000};

    // `rate`: the rate of the converted samples that are stamped.
    explicit CaptureStamper(double rate)
        : m_rate(rate)
    { }

    // The capture time of the first of `outputCount` converted samples made
    // from `inputCount` stream samples at `inputRate`, which arrived at `arrival`.
    CaptureTime stamp(qint64 inputCount, double inputRate, size_t outputCount, CaptureTime arrival);
    // A stream stamped as it is (no conversion).
    CaptureTime stamp(size_t count, CaptureTime arrival) { return stamp(qint64(count), m_rate, count, arrival); }

private:
    static std::chrono::steady_clock::duration seconds(double value);

    double m_rate;
    std::optional<CaptureTime> m_anchor; // when the stream's first sample was captured
    double m_inputSeconds = 0; // of stream samples since the anchor
    qint64 m_delivered = 0; // converted samples stamped so far
};

// The recording clock's text: "m:ss", from an hour "h:mm:ss"; negative reads as 0.
QString formatElapsed(qint64 seconds);

} // namespace ph::recorder
