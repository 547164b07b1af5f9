/*
 * Measures the loudness of samples and derives from it what counts as speech, where a window may
 * be cut and what the meters show; it also works out capture times. The functions over samples
 * keep no state. The gate, the meters and the stamper carry theirs from chunk to chunk, so their
 * results depend on the order of the calls.
 */
#include "recorder/OrvoSpeechRules.h"

#include <algorithm>
#include <cmath>

namespace ph::recorder {

using namespace speechrules;

namespace {

double meanSquare(const float *samples, qint64 count)
{
    double sum = 0;
    for (qint64 i = 0; i < count; ++i)
        sum += double(samples[i]) * double(samples[i]);
    return count > 0 ? sum / double(count) : 0.0;
}

} // namespace

RmsPeak rmsAndPeak(const float *samples, size_t count)
{
    if (count == 0)
        return {};
    double sum = 0;
    float peak = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += double(samples[i]) * double(samples[i]);
        peak = std::max(peak, std::fabs(samples[i]));
    }
    return {float(std::sqrt(sum / double(count))), peak};
}

qint64 audibleSampleCount(const float *samples, size_t count)
{
    qint64 audible = 0;
    for (qint64 start = 0; start < qint64(count); start += kFrameSamples) {
        const qint64 length = std::min(kFrameSamples, qint64(count) - start);
        if (meanSquare(samples + start, length) > kQuietMeanSquare)
            audible += length;
    }
    return audible;
}

qint64 windowCutPoint(const float *samples, size_t count, qint64 limit)
{
    const qint64 n = std::min(qint64(count), limit);
    if (n <= 0)
        return 0;
    // The bound comes from `limit`, not from the samples present. With a limit of 80000, a quiet
    // frame at 60000 cuts at 60480, while a buffer of 30000 is never searched and is returned
    // whole.
    const qint64 lower = std::max(limit / 2, kFrameSamples);
    for (qint64 start = (n / kFrameSamples) * kFrameSamples - kFrameSamples; start >= lower; start -= kFrameSamples) {
        if (meanSquare(samples + start, kFrameSamples) <= kQuietMeanSquare)
            return start + kFrameSamples;
    }
    return n;
}

bool OrvoSpeechGate::feed(qint64 count, float rms)
{
    if (committed || count <= 0)
        return false;
    if (rms > kVoicedRms) {
        credit += count;
    } else {
        // With chunks of 1600, eight voiced ones reach 12800 and commit. A quiet one after the
        // seventh takes 800 off, so two more voiced ones are needed.
        credit -= count / 2;
        if (credit < 0) {
            credit = 0;
            return false;
        }
    }
    if (credit > kGateCredit) {
        committed = true;
        return true;
    }
    return false;
}

void TalkMeters::update(qint64 count, TranscriptLine::Speaker side, float rms)
{
    if (count < 1)
        return;
    if (rms > kVoicedRms) {
        (side == TranscriptLine::Speaker::Them ? voicedThem : voicedMe) += count;
        const qint64 total = voicedMe + voicedThem;
        if (total > 0)
            youPct = int(std::lround(100.0 * double(voicedMe) / double(total)));
        hasTalkSignal = total > kTalkSignalSamples;
        // Worked out again at each voiced chunk, so the first voiced microphone chunk also clears
        // a warning set by tick().
        micLikelyDead = voicedThem > kTalkSignalSamples && voicedMe == 0;
    }
    // Quiet chunks count here too, which lets the level fall. From 0, two full-scale chunks give
    // 0.4 and then 0.64.
    level = 0.6 * level + 0.4 * std::min(double(rms) / kLevelFullScaleRms, 1.0);
}

void TalkMeters::tick(qint64 elapsedSeconds)
{
    if (voicedMe == 0 && elapsedSeconds > 9)
        micLikelyDead = true;
}

void trimPreroll(std::deque<PrerollEntry> &preroll, CaptureTime now)
{
    const CaptureTime horizon = now - kPrerollHorizon;
    // Stops at the first entry recent enough, so the entries must be in time order. One exactly 15
    // s old stays.
    while (!preroll.empty() && preroll.front().at < horizon)
        preroll.pop_front();
}

std::chrono::steady_clock::duration CaptureStamper::seconds(double value)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(value));
}

CaptureTime CaptureStamper::stamp(qint64 inputCount, double inputRate, size_t outputCount, CaptureTime arrival)
{
    m_inputSeconds += double(inputCount) / inputRate;
    // The anchor this chunk implies if it arrived the moment its last sample
    // was captured.
    const CaptureTime implied = arrival - seconds(m_inputSeconds);
    // Chunks of 0.1 s arriving at 10.15 and 10.22 imply anchors 10.05 and 10.02, so the second is
    // stamped 10.12. A third at 10.50 implies 10.20, which is within the tolerance and ignored.
    if (!m_anchor || implied < *m_anchor) {
        m_anchor = implied;
    } else if (implied - *m_anchor > kGapTolerance) {
        // Samples went missing: the chunk starts after a gap.
        m_anchor = implied;
    }
    // m_delivered grows only afterwards, so the stamp belongs to the chunk's first sample.
    const CaptureTime at = *m_anchor + seconds(double(m_delivered) / m_rate);
    m_delivered += qint64(outputCount);
    return at;
}

QString formatElapsed(qint64 seconds)
{
    const qint64 s = std::max<qint64>(seconds, 0);
    // 3725 gives "1:02:05" and 75 gives "1:15".
    if (s >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
    return QString::asprintf("%lld:%02lld", s / 60, s % 60);
}

} // namespace ph::recorder
