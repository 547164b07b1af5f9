#pragma once

#include <QString>

#include <optional>

namespace ph::recorder {

// A length of audio as the recorder's notices say it: "3 min 26 s", "40 s".
QString audioLengthText(qint64 seconds);

// How much of a recording's audio its files keep when the disk was full as
// the application closed: "only the first 10 s of the recording's 38 s of
// audio", "none of the recording's 38 s of audio".
QString keptAudioText(qint64 keptSeconds, qint64 recordedSeconds);

// Which part of the call has no transcript, its audio lost before it was
// transcribed: "The call from 28 s on has no transcript." ("The call has no
// transcript." from its start); none: what was said after the audio kept is
// in the transcript, made while the call went on.
QString noTranscriptText(std::optional<qint64> fromSeconds);

} // namespace ph::recorder
