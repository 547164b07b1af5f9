// The start and stop sounds: played only when sounds are on, at the chosen
// volume, each a short cue that starts and ends quietly.

#include "dictation/FeedbackSounds.h"
#include "dictation/PreferencesStore.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace ph::dictation;
using ph::platform::UserDefaults;
using ph::platform::audio::FakeAudioServer;

namespace {

// Largest distance from zero, so a negative swing counts as much as a positive one: {0.2, -0.6}
// gives 0.6. No samples give 0.
float peakOf(const std::vector<float> &samples)
{
    float peak = 0;
    for (float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

} // namespace

class TestFeedbackSounds : public QObject
{
    Q_OBJECT

private slots:
    void playedOnlyWhenSoundsAreOn()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        PreferencesStore preferences(defaults);
        FakeAudioServer server;
        FeedbackSounds sounds(preferences, server);
        sounds.play(FeedbackSounds::Cue::Start);
        sounds.play(FeedbackSounds::Cue::Stop);
        // Nothing has switched sounds on before this, so a fresh store must already have them
        // enabled; each cue reaches the server once.
        QCOMPARE(server.playCount(), 2);
        preferences.setSoundsEnabled(false);
        sounds.play(FeedbackSounds::Cue::Start);
        sounds.play(FeedbackSounds::Cue::Stop);
        // The count is cumulative: still 2 means neither later call got through. The same object
        // is used throughout, so the setting has to take effect after construction.
        QCOMPARE(server.playCount(), 2);
    }

    void cuesFollowTheVolume()
    {
        for (const auto cue : {FeedbackSounds::Cue::Start, FeedbackSounds::Cue::Stop}) {
            const std::vector<float> loud = FeedbackSounds::samples(cue, 1.0);
            const std::vector<float> half = FeedbackSounds::samples(cue, 0.5);
            // From 2400 to 9600 samples. A failed check returns here, so front() and back() below
            // never see an empty vector.
            QVERIFY(loud.size() >= 48000 * 0.05 && loud.size() <= 48000 * 0.2); // a short cue
            QVERIFY(peakOf(loud) > 0.3f && peakOf(loud) <= 1.0f);
            // Volume scales the peak linearly: 0.8 at full volume must become 0.4 at half, give or
            // take 0.001.
            QVERIFY(std::fabs(peakOf(half) - peakOf(loud) / 2) < 1e-3f);
            // QCOMPARE's float tolerance is relative, so against zero only exact silence passes.
            QCOMPARE(peakOf(FeedbackSounds::samples(cue, 0.0)), 0.0f);
            QCOMPARE(peakOf(FeedbackSounds::samples(cue, 7.0)), peakOf(loud)); // clamped
            // No click: it starts at silence and has died away at its end.
            QVERIFY(std::fabs(loud.front()) < 0.01f);
            QVERIFY(std::fabs(loud.back()) < 0.05f);
        }
        QVERIFY(FeedbackSounds::samples(FeedbackSounds::Cue::Start, 1)
                != FeedbackSounds::samples(FeedbackSounds::Cue::Stop, 1));
    }
};

QTEST_GUILESS_MAIN(TestFeedbackSounds)
#include "tst_feedbacksounds.moc"
