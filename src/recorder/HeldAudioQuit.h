#pragma once

// What a quit would lose of the recordings' audio while the working-audio
// disk is full: the audio that waits in memory for room (a running
// recording's and that of recordings already ended), said as the question
// the application puts before it quits. Main thread.

#include <QString>

#include <optional>

namespace ph::recorder {

class OrvoTranscriptionCoordinator;

struct HeldAudioQuestion
{
    QString title;
    QString message;
};

// None when no audio waits for room (what waited is written first when
// there is room now). Asked again whenever what waits changes by a second
// (OrvoTranscriptionCoordinator::audioAwaitingRoomChanged), so an open
// question says what a quit would lose when the user answers.
std::optional<HeldAudioQuestion> heldAudioQuitQuestion(OrvoTranscriptionCoordinator &coordinator);

// The quit goes on all the same (the user's choice, or the system's end of
// the application): noted, with how much is at stake. The coordinator's
// shut-down then writes what the disk still takes and tells the user what
// was kept of how much, and which part of the call has no transcript.
void noteQuitWithHeldAudio(const OrvoTranscriptionCoordinator &coordinator);

} // namespace ph::recorder
