#pragma once

// The permissions and voice enrolment steps over the in-memory sound server
// with its microphone "mic" and speakers' monitor, the development backend's
// onboarding state, a calibration recorder with a scripted recognizer, a
// dictionary in a temporary folder and a small word list.

#include "StateFixture.h"
#include "support/ScriptedRecognizer.h"

#include "capture/AudioCaptureService.h"
#include "onboarding/SetupServices.h"
#include "recorder/OrvoEnrollmentRecorder.h"
#include "recorder/OrvoStores.h"
#include "speech/OrvoModelManager.h"

#include <QFile>
#include <QTemporaryDir>

namespace ph::test {

struct SetupFixture : StateFixture
{
    QTemporaryDir folder;
    std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
    std::unique_ptr<recorder::OrvoDictionaryStore> dictionary;
    int warmUps = 0;
    // When set, the recorder takes its model from this manager.
    speech::OrvoModelManager *models = nullptr;

    SetupFixture()
    {
        audio.setState(platform::audio::FakeAudioServer::desktopState());
        dictionary = std::make_unique<recorder::OrvoDictionaryStore>(folder.filePath(QStringLiteral("dictionary")));
        QFile words(folder.filePath(QStringLiteral("words")));
        if (words.open(QIODevice::WriteOnly))
            words.write("a\nacne\nand\nan\nAnn\nAnn's\nthe\nthis\nlocks\n");
        words.close();
        onboarding::SetupServices services;
        services.server = &audio;
        services.defaults = &app.defaults;
        services.dictionary = dictionary.get();
        services.wordListPath = words.fileName();
        services.warmUpRecorder = [this] {
            ++warmUps;
        };
        services.makeRecorder = [this] {
            recorder::OrvoEnrollmentRecorder::Services parts;
            // Each start loads the recognizer the test holds then.
            parts.loader = [this](const QString &path) {
                return ScriptedRecognizer::loader(recognizer)(path);
            };
            parts.modelPath = [this] {
                if (models)
                    return models->activeModelPath();
                return std::optional<QString>(QStringLiteral("/models/test.bin"));
            };
            parts.makeCapture = [this] {
                return std::make_unique<capture::AudioCaptureService>(false, false, audio, app.defaults);
            };
            return std::make_unique<recorder::OrvoEnrollmentRecorder>(std::move(parts));
        };
        onboarding::SetupServices::install(std::move(services));
    }
    ~SetupFixture() { onboarding::SetupServices::install({}); }

    // `seconds` of microphone sound at `amplitude`, in 120 ms chunks.
    void speak(double seconds, float amplitude = 0.1f)
    {
        const int chunks = std::max(1, int(seconds / 0.12));
        for (int i = 0; i < chunks; ++i)
            audio.feed(QStringLiteral("mic"), std::vector<float>(5'760, amplitude));
    }
};

} // namespace ph::test
