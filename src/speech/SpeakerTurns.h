#pragma once

// From frame-by-frame speaker numbers to speaker turns: runs of frames,
// short gaps bridged, and turns too short to be a speaker's folded into the
// neighbouring speaker's.

#include <cstdint>
#include <vector>

namespace ph::speech {

struct SpeakerSpan
{
    int speaker = 0;
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    friend bool operator==(const SpeakerSpan &, const SpeakerSpan &) = default;
};

// One span per run of equal numbers; frames numbered below 0 are not speech.
// Frame k covers [offsetMs + k·frameMs, offsetMs + (k + 1)·frameMs).
std::vector<SpeakerSpan> spansFromFrames(const std::vector<int> &frameSpeakers, int frameMs, std::int64_t offsetMs = 0);

struct SmoothingOptions
{
    // Spans of one speaker at most this far apart join into one turn.
    int bridgeMs = 500;
    // A span shorter than this that lies within `bridgeMs` of another
    // speaker's takes that speaker (the longer neighbour when both are near).
    int minTurnMs = 1'000;
};

// Spans in time order, not overlapping.
std::vector<SpeakerSpan> smoothTurns(std::vector<SpeakerSpan> spans, const SmoothingOptions &options = {});

} // namespace ph::speech
