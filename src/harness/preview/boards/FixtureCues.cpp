/*
 * Turns small cue structs into the frames that the cue views take. A cue is laid out as a JSON
 * object, dumped to text, parsed again and given to CueFrame::read. fixtureCueFrames does this for
 * four cues on its first call and keeps the result, while decodeFixtureCue works on a caller's cue
 * and keeps nothing.
 */
#include "harness/preview/boards/FixtureCues.h"

#include "core/Json.h"

namespace ph::harness {

livecoach::CueFrame decodeFixtureCue(const FixtureCue &cue)
{
    Json frame {{"type", "guidance_done"}, {"id", cue.id},         {"cue_type", cue.cueType},
                {"pill", cue.pill},        {"detail", cue.detail}, {"severity", cue.severity},
                {"text", cue.pill}};
    // The key is added only when the optional is set. A string that is set but empty is still
    // written, as an empty string.
    if (cue.evidence)
        frame["evidence"] = *cue.evidence;
    // Through text and back, as a frame off the wire is read.
    return livecoach::CueFrame::read(Json::parse(frame.dump()));
}

const QList<livecoach::CueFrame> &fixtureCueFrames()
{
    static const QList<livecoach::CueFrame> frames = [] {
        // Severity is left to the struct's default. In "c2" the figures must agree across pill and
        // detail: 12 × 45 × 1 minute is 540 minutes, or 9 hours.
        const FixtureCue cues[] = {
            {QStringLiteral("c1"), QStringLiteral("signal"), QStringLiteral("Their one admin is leaving in Q3"),
             QStringLiteral("Losing the one person who runs their phones puts rollout at risk \u2014 push for a new "
                            "owner by March."),
             QStringLiteral("\"Honestly, Marta is the only one who gets the setup\"")},
            {QStringLiteral("c2"), QStringLiteral("roi"), QStringLiteral("Manual call logging costs 9h"),
             QStringLiteral("12 reps \u00d7 45 calls/week \u00d7 1 min \u2248 9 hours a week \u2013 a fifth of an "
                            "analyst"),
             QStringLiteral("\"We log every call by hand, all 12.\"")},
            {QStringLiteral("c3"), QStringLiteral("research"), QStringLiteral("Teleon 8800 ends support '26"),
             QStringLiteral("Their Teleon 8800 system leaves vendor support in December, so patches stop; position "
                            "the move as a planned upgrade now."),
             std::nullopt},
            {QStringLiteral("c4"), QStringLiteral("competitor"), QStringLiteral("They tried Callwise this May"),
             QStringLiteral("Callwise needed a desk phone per seat; contrast our softphone and the desk phones they "
                            "can skip."),
             QStringLiteral("\"We looked at Callwise twice\"")},
        };
        QList<livecoach::CueFrame> built;
        // Only a capacity hint, matching the array above; a fifth cue would still be appended.
        built.reserve(4);
        for (const FixtureCue &cue : cues)
            built.append(decodeFixtureCue(cue));
        return built;
    }();
    return frames;
}

} // namespace ph::harness
