#pragma once

// The guidance review board's constant inputs: five meeting attendees, a
// stage frame and a director frame, each written as the backend or the
// live-coach service sends it and read by the real readers once per process,
// and two coaching cues built in code. A fixture live call holds them as a
// running call would, set directly: nothing is sent and no reducer runs.

#include "livecoach/CanvasFrames.h"
#include "livecoach/Cue.h"
#include "records/MeetingPrediction.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

namespace ph::livecall {
class LiveCallState;
} // namespace ph::livecall

namespace ph::harness::BoardFixtures {

// The attendees of a JSON array; none when any of it fails to read.
std::optional<QList<records::MeetingAttendee>> decodeAttendees(QByteArrayView json);

// Read once per process; none if the constant text failed to read.
const std::optional<QList<records::MeetingAttendee>> &guidanceAttendees();
const std::optional<livecoach::StageUpdate> &guidanceStage();
const std::optional<livecoach::DirectorUpdate> &guidanceDirector();

// "c1": the competitor cue (warn); "c2": the ROI cue (urgent). Each is read
// back from its frame, as the other boards' cues are (FixtureCues.h).
livecoach::CueFrame guidanceCompetitorCue();
livecoach::CueFrame guidanceRoiCue();
// A pill of `cue` shown at the epoch.
livecoach::CuePillState guidancePill(const livecoach::CueFrame &cue, bool expanded, std::optional<bool> voted);

// The call opener's line: thanks for the time, then the pressing issue.
QString guidanceCallOpener();

// Sets the board's call on `state`: the stage and director frames, the
// competitor cue's pill expanded, the history [ROI, competitor] and the stage
// "discovery".
void fillGuidanceCall(livecall::LiveCallState &state);

} // namespace ph::harness::BoardFixtures
