/*
 * Turns per-frame speaker numbers into spans, then cleans those spans into turns. Runs of negative
 * numbers are dropped and so leave time gaps; the smoothing sorts, joins one speaker's spans
 * across short gaps, and gives spans that are too short to a neighbour, joining again after each
 * change.
 */
#include "speech/SpeakerTurns.h"

#include <algorithm>

namespace ph::speech {

// With 30 ms frames and no offset, {0, 0, -1, 1} gives speaker 0 at 0-60 ms and speaker 1 at
// 90-120 ms.
std::vector<SpeakerSpan> spansFromFrames(const std::vector<int> &frameSpeakers, int frameMs, std::int64_t offsetMs)
{
    std::vector<SpeakerSpan> spans;
    size_t i = 0;
    while (i < frameSpeakers.size()) {
        const int speaker = frameSpeakers[i];
        size_t end = i;
        while (end < frameSpeakers.size() && frameSpeakers[end] == speaker)
            ++end;
        if (speaker >= 0)
            spans.push_back({speaker, offsetMs + std::int64_t(i) * frameMs, offsetMs + std::int64_t(end) * frameMs});
        i = end;
    }
    return spans;
}

namespace {

std::int64_t length(const SpeakerSpan &span)
{
    return span.endMs - span.startMs;
}

// Needs spans sorted by start, as each is compared only with the last one joined. The max keeps a
// span nested in its predecessor from shortening it.
void joinSameSpeaker(std::vector<SpeakerSpan> &spans, int bridgeMs)
{
    std::vector<SpeakerSpan> joined;
    for (const SpeakerSpan &span : spans) {
        if (!joined.empty() && joined.back().speaker == span.speaker
            && span.startMs - joined.back().endMs <= bridgeMs) {
            joined.back().endMs = std::max(joined.back().endMs, span.endMs);
        } else {
            joined.push_back(span);
        }
    }
    spans = std::move(joined);
}

} // namespace

std::vector<SpeakerSpan> smoothTurns(std::vector<SpeakerSpan> spans, const SmoothingOptions &options)
{
    std::sort(spans.begin(), spans.end(),
              [](const SpeakerSpan &a, const SpeakerSpan &b) { return a.startMs < b.startMs; });
    joinSameSpeaker(spans, options.bridgeMs);
    // Shortest first: a short span between two long ones of another speaker
    // goes to them before it could pull a neighbour over.
    for (;;) {
        size_t shortest = spans.size();
        const SpeakerSpan *target = nullptr;
        for (size_t i = 0; i < spans.size(); ++i) {
            if (length(spans[i]) >= options.minTurnMs)
                continue;
            if (shortest < spans.size() && length(spans[i]) >= length(spans[shortest]))
                continue;
            const SpeakerSpan *before
                = i > 0 && spans[i].startMs - spans[i - 1].endMs <= options.bridgeMs ? &spans[i - 1] : nullptr;
            const SpeakerSpan *after = i + 1 < spans.size() && spans[i + 1].startMs - spans[i].endMs <= options.bridgeMs
                ? &spans[i + 1]
                : nullptr;
            const SpeakerSpan *neighbour = before;
            if (!neighbour || (after && length(*after) > length(*before)))
                neighbour = after;
            // A short span with no neighbour in reach stays as it is.
            if (!neighbour)
                continue;
            shortest = i;
            target = neighbour;
        }
        if (!target)
            break;
        // The span now matches a neighbour within bridgeMs, so the join below removes at least one
        // span and the loop must end. Speakers 0, 1, 0 at 0-3000, 3000-3400 and 3400-6000 ms
        // become one turn, 0-6000.
        spans[shortest].speaker = target->speaker;
        joinSameSpeaker(spans, options.bridgeMs);
    }
    return spans;
}

} // namespace ph::speech
