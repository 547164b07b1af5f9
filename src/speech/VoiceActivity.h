#pragma once

// Energy voice activity: which 30 ms frames of a recording hold speech.
// Pure functions over frame energies, so a test can feed levels directly.

#include <cstddef>
#include <span>
#include <vector>

namespace ph::speech {

struct VoiceActivityOptions
{
    int frameMs = 30;
    // A frame is speech when it is this much louder than the recording's
    // quiet level (its 10th percentile)...
    double marginDb = 12.0;
    // ...but never higher than `belowPeakDb` under the loud level (its 95th
    // percentile), for recordings that are nearly all speech, and never
    // below this absolute level.
    double floorDbfs = -55.0;
    double belowPeakDb = 15.0;
    // Quiet stretches of at most this length between speech count as speech;
    // speech stretches shorter than `minSpeechMs` after that count as quiet.
    int bridgeMs = 300;
    int minSpeechMs = 90;
};

// The level of each frame, 10·log10 of its mean square (a silent frame reads
// -120). A last, incomplete frame is left out.
std::vector<float> frameLevelsDb(std::span<const float> samples, int sampleRate, int frameMs = 30);

// The threshold a recording's frame levels give: see VoiceActivityOptions.
double speechThresholdDb(std::span<const float> levelsDb, const VoiceActivityOptions &options = {});

// One flag per frame: speech or not, with short gaps bridged and blips dropped.
std::vector<bool> detectSpeech(std::span<const float> levelsDb, const VoiceActivityOptions &options = {});

} // namespace ph::speech
