#pragma once

// The live canvas over fixture data: one fictional prospect's pre-call pack,
// director, stage, business case, deal risk and talk dynamics frames and four
// coaching cues, each written as the live coach's JSON and taken in through
// the canvas store's own decoders and cue cards, as during a call. The load
// fixture ("PH_SURFACE_PREVIEW_FIXTURE=perf40") adds 24 synthetic cues of
// mixed kinds, severities and lengths.

#include "core/Json.h"
#include "livecoach/Cue.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace ph::livecall {
class CanvasStore;
}

namespace ph::harness {

class CanvasFixtures
{
public:
    CanvasFixtures() = delete;

    static constexpr int kPerfCueCount = 24;

    // The boards' four coaching cues "c1" to "c4" (`fixtureCueFrames`), fed to
    // the canvas as "guidance_done" cards.
    static const QList<livecoach::CueFrame> &cueFrames();
    // The six canvas frames in the order they are fed: {type, frame}.
    static QList<std::pair<QString, Json>> canvasFrames();
    // Synthetic cue `index` of the load fixture, as its JSON object.
    static Json perfCue(int index);

    // A new store with the six frames and the four cues.
    static std::unique_ptr<livecall::CanvasStore> fixtureStore();
    // The same with the 24 synthetic cues after the four.
    static std::unique_ptr<livecall::CanvasStore> perf40Store();

    // The tiles an expanded preview opens: the six pre-call tiles, the
    // business case, deal risk, talk dynamics and stage, then every cue card.
    static QStringList expandedTiles(const livecall::CanvasStore &store);
    // Opens each of them that is not open yet.
    static void expandAll(livecall::CanvasStore &store);
};

} // namespace ph::harness
