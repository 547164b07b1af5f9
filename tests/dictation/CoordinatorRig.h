/*
 * Gathers what a DictationCoordinator needs in one struct, so a test sets flags before or during a
 * take and afterwards reads what arrived in the same object. dependencies() hands out pointers to
 * the members and lambdas that capture `this`, so the rig must stay in place and outlive the
 * coordinator built from it. Sound goes in through speak(), and finished texts come back through
 * `inserter`, `history` or `keptHistory`.
 */
#pragma once

// A coordinator over the in-memory sound server and the doubles, with a
// microphone grant the test may hold back, and the failed takes kept in a
// folder of its own, their texts stored in `keptHistory` (or refused).

#include "core/Clock.h"
#include "dictation/AudioRecorder.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/KeptTakes.h"
#include "dictation/PreferencesStore.h"
#include "DictationDoubles.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace ph::test {

// `seconds` of a 440 Hz tone at `amplitude`, 48 kHz.
inline std::vector<float> tone(double seconds, float amplitude)
{
    std::vector<float> samples(size_t(seconds * 48'000));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * float(std::sin(2.0 * M_PI * 440.0 * double(i) / 48'000.0));
    return samples;
}

struct CoordinatorRig
{
    platform::audio::FakeAudioServer server;
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    dictation::PreferencesStore preferences {defaults};
    ManualClock clock;
    RecordingFeedback feedback;
    MemoryInserter inserter;
    FixedProbe probe;
    ScriptedTranscriber transcriber;
    RecordingActions actions;
    struct Kept
    {
        QString text;
        DictationTarget target;
    };
    std::vector<Kept> history;
    QTemporaryDir keptFolder;
    std::vector<dictation::TranscriptHistory::Entry> keptHistory;
    bool historyStores = true;
    std::function<void()> onStore; // runs as an entry is stored
    bool modelReady = true;
    // Declared after the folder, the transcriber and the history it works on, so it is destroyed
    // before them.
    std::unique_ptr<dictation::KeptTakes> kept;
    bool grantMicrophone = true;
    bool holdGrant = false;
    // Filled while `holdGrant` is set. The test answers by calling it with true or false;
    // `grantMicrophone` is not consulted then.
    std::function<void(bool)> heldGrant;

    CoordinatorRig()
    {
        server.setState(platform::audio::FakeAudioServer::desktopState());
        kept = std::make_unique<dictation::KeptTakes>(keptDependencies(transcriber));
    }

    // A store of the kept takes over the rig's folder and history.
    dictation::KeptTakes::Dependencies keptDependencies(DictationTranscriber &over)
    {
        // Passing another transcriber as `over` gives a second store on the same folder and
        // history.
        return {keptFolder.path(), &over,
                [this](const dictation::TranscriptHistory::Entry &entry) {
                    // Runs before the entry is added and before a refusal, so the hook sees
                    // `keptHistory` without this entry and may still change `historyStores`.
                    if (onStore)
                        onStore();
                    if (historyStores)
                        keptHistory.push_back(entry);
                    return historyStores;
                },
                [this] {
                    return modelReady;
                }};
    }

    dictation::DictationCoordinator::Dependencies dependencies()
    {
        dictation::DictationCoordinator::Dependencies deps;
        deps.preferences = &preferences;
        deps.transcriber = &transcriber;
        deps.inserter = &inserter;
        deps.probe = &probe;
        deps.actions = &actions;
        deps.feedback = [this] {
            return &feedback;
        };
        deps.audioServer = &server;
        // Without `holdGrant` the answer comes inside the call itself, before the asking code
        // returns.
        deps.microphone = [this](std::function<void(bool)> done) {
            if (holdGrant)
                heldGrant = std::move(done);
            else
                done(grantMicrophone);
        };
        deps.history = [this](const QString &text, const DictationTarget &target) {
            history.push_back({text, target});
        };
        deps.activeModeName = [] {
            return QStringLiteral("Faithful");
        };
        deps.clock = &clock;
        // The rig keeps ownership. A test that replaces `kept` has to call dependencies() again,
        // as the old pointer is dangling.
        deps.keptTakes = kept.get();
        return deps;
    }

    void speak(double seconds = 1.0, float amplitude = 0.3f)
    {
        // The samples arrive in a single feed: 48,000 of them for the default second.
        server.feed(QStringLiteral("mic"), tone(seconds, amplitude));
    }
};

} // namespace ph::test
