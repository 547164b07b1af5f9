#pragma once

// What the permissions and voice enrolment steps record and store through:
// the sound server and settings their permission checks and microphone meter
// use, the calibration recorder, the dictionary that keeps taught words, the
// recorder's warm-up and the system word list. The application's start fills
// in what it owns (the warm-up); tests install their own doubles. Main
// thread only.

#include <QString>

#include <functional>
#include <memory>

namespace ph::platform {
class UserDefaults;
}
namespace ph::platform::audio {
class AudioServer;
}
namespace ph::capture {
class AudioCaptureService;
}
namespace ph::recorder {
class OrvoDictionaryStore;
class OrvoEnrollmentRecorder;
} // namespace ph::recorder

namespace ph::speech {
class OrvoModelManager;
}

namespace ph::onboarding {

struct SetupServices
{
    platform::audio::AudioServer *server = nullptr; // unset: the session's sound server
    platform::UserDefaults *defaults = nullptr; // unset: the standard settings
    // Unset: the calibration recorder with the on-device model.
    std::function<std::unique_ptr<recorder::OrvoEnrollmentRecorder>()> makeRecorder;
    recorder::OrvoDictionaryStore *dictionary = nullptr; // unset: the shared dictionary
    // The speech model manager the voice sample follows: while no model is in
    // place it shows the download and starts its reading once the model
    // arrives. Unset: none followed (the application installs its own).
    speech::OrvoModelManager *models = nullptr;
    // Loads the recording engine's model ahead of the first recording; unset: nothing.
    std::function<void()> warmUpRecorder;
    // Words never taught as corrections; empty: the system's word list.
    QString wordListPath;

    static SetupServices &current();
    // Replaces what the steps use from now on (tests; the application's start).
    static void install(SetupServices services);

    platform::audio::AudioServer &audioServer() const;
    platform::UserDefaults &settings() const;
    recorder::OrvoDictionaryStore &dictionaryStore() const;
    std::unique_ptr<recorder::OrvoEnrollmentRecorder> recorder() const;
    // A microphone-only capture that leaves other applications' sound alone.
    std::unique_ptr<capture::AudioCaptureService> microphoneCapture() const;
};

} // namespace ph::onboarding
