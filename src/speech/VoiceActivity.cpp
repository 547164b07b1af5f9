/*
 * Finds speech by loudness alone: samples become one level per frame, the spread of those levels
 * sets a threshold, and the frames above it are smoothed into runs. The threshold depends on the
 * whole set of levels passed in, so the same frame can be judged differently in another recording.
 */
#include "speech/VoiceActivity.h"

#include <algorithm>
#include <cmath>

namespace ph::speech {

namespace {

constexpr float kSilentDb = -120.0f;

double percentile(std::vector<float> values, double share)
{
    if (values.empty())
        return kSilentDb;
    // Nearest rank, without interpolation: a share of 0.10 over 11 values picks index 1. The
    // reordering touches only the by-value copy.
    const auto index = std::min(values.size() - 1, size_t(std::lround(share * double(values.size() - 1))));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(index), values.end());
    return values[index];
}

// Sets runs of `value` no longer than `maxFrames` that lie between runs of
// the other value to the other value.
void fillShortRuns(std::vector<bool> &flags, bool value, size_t maxFrames, bool onlyInside)
{
    size_t i = 0;
    while (i < flags.size()) {
        if (flags[i] != value) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < flags.size() && flags[end] == value)
            ++end;
        const bool inside = i > 0 && end < flags.size();
        if (end - i <= maxFrames && (inside || !onlyInside))
            std::fill(flags.begin() + std::ptrdiff_t(i), flags.begin() + std::ptrdiff_t(end), !value);
        i = end;
    }
}

} // namespace

std::vector<float> frameLevelsDb(std::span<const float> samples, int sampleRate, int frameMs)
{
    const size_t frame = size_t(std::max(1, sampleRate * frameMs / 1000));
    std::vector<float> levels;
    levels.reserve(samples.size() / frame);
    for (size_t start = 0; start + frame <= samples.size(); start += frame) {
        double sum = 0;
        for (size_t i = start; i < start + frame; ++i)
            sum += double(samples[i]) * double(samples[i]);
        const double mean = sum / double(frame);
        // A mean square of 1e-12 is exactly -120 dB, so the cut-off meets the silent value without
        // a step and log10 never sees zero.
        levels.push_back(mean > 1e-12 ? float(10.0 * std::log10(mean)) : kSilentDb);
    }
    return levels;
}

double speechThresholdDb(std::span<const float> levelsDb, const VoiceActivityOptions &options)
{
    const std::vector<float> values(levelsDb.begin(), levelsDb.end());
    const double quiet = percentile(values, 0.10);
    const double loud = percentile(values, 0.95);
    // With the defaults, quiet -60 and loud -20 give min(-48, -35) = -48; nearly constant speech,
    // -30 and -20, gives -35 instead of an unreachable -18.
    const double relative = std::min(quiet + options.marginDb, loud - options.belowPeakDb);
    return std::max(options.floorDbfs, relative);
}

std::vector<bool> detectSpeech(std::span<const float> levelsDb, const VoiceActivityOptions &options)
{
    const double threshold = speechThresholdDb(levelsDb, options);
    std::vector<bool> speech(levelsDb.size());
    for (size_t i = 0; i < levelsDb.size(); ++i)
        speech[i] = levelsDb[i] > threshold;
    const int frameMs = std::max(1, options.frameMs);
    // Gaps are bridged first, so that syllables split by a short dip count as one run before short
    // runs are dropped. Silence at either end is never filled.
    fillShortRuns(speech, false, size_t(options.bridgeMs / frameMs), true);
    // With 90 ms and 30 ms frames, runs of up to 2 frames go and 3 stay. The max stops a negative
    // count from turning into a huge size_t that would erase all speech.
    fillShortRuns(speech, true, size_t(std::max(0, options.minSpeechMs / frameMs - 1)), false);
    return speech;
}

} // namespace ph::speech
