#pragma once

// The short sounds at the start and the stop of a recording: a low "pop"
// and a high "tink", made here (48 kHz mono) and played on the output the
// user chose, at the chosen volume, when sounds are on. The settings are read
// at each cue. Main thread only.

#include <QObject>

#include <vector>

namespace ph::platform::audio {
class AudioServer;
}

namespace ph::dictation {

class PreferencesStore;

class FeedbackSounds : public QObject
{
    Q_OBJECT
public:
    enum class Cue { Start, Stop };

    FeedbackSounds(PreferencesStore &preferences, platform::audio::AudioServer &server, QObject *parent = nullptr);

    // Fire and forget: a failed playback is logged, never shown.
    void play(Cue cue);
    // The cue's samples at `volume` (clamped to 0 ... 1).
    static std::vector<float> samples(Cue cue, double volume);

private:
    PreferencesStore &m_preferences;
    platform::audio::AudioServer &m_server;
};

} // namespace ph::dictation
