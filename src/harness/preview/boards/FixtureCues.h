#pragma once

// The boards' coaching cues: four fixed "guidance_done" cues, each written as
// the live-coach service sends one and read back by the real cue reader, so the
// pictures exercise the same path as a live call.

#include "livecoach/Cue.h"

#include <QList>
#include <QString>

#include <optional>

namespace ph::harness {

// One cue as the service would send it; a field left empty is left out of the
// frame, not sent as null.
struct FixtureCue
{
    QString id;
    QString cueType;
    QString pill;
    QString detail;
    std::optional<QString> evidence;
    QString severity = QStringLiteral("info");
};

// The cue written as a "guidance_done" frame (its text is its pill) and read
// back with `CueFrame::read`.
livecoach::CueFrame decodeFixtureCue(const FixtureCue &cue);

// "c1" to "c4": a signal, an ROI estimate, a researched fact without evidence
// and a competitor, all "info". Built once per process.
const QList<livecoach::CueFrame> &fixtureCueFrames();

} // namespace ph::harness
