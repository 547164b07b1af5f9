#pragma once

// A recording coordinator for tests and benchmarks: the in-memory sound server
// in its desktop state, in-memory settings with the microphone granted, a
// fake model file and its model manager in a temporary folder, a manual
// clock, a dictionary, and a coordinator whose recognizer is a
// ScriptedRecognizer (or a loader of the caller's). useTemporaryHome() points
// the per-user folders at a temporary folder for a whole test case.

#include "capture/PermissionService.h"
#include "core/Clock.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoDeveloperSwitches.h"
#include "recorder/OrvoRecording.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "ScriptedRecognizer.h"
#include "speech/OrvoModelManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtCore/qtestsupport_core.h>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ph::test {

// Points XDG_STATE_HOME, XDG_CONFIG_HOME and XDG_DATA_HOME into `home`, turns
// the recorder's diagnostics on and registers the recording type for queued
// signals. Returns false when `home` could not be made.
[[nodiscard]] inline bool useTemporaryHome(const QTemporaryDir &home)
{
    if (!home.isValid())
        return false;
    qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("PH_ORVO_DIAGNOSTICS", "1");
    qRegisterMetaType<std::shared_ptr<recorder::OrvoRecording>>();
    return true;
}

// A 220 Hz tone at 16 kHz, voiced in every frame: speech to the speech gate.
[[nodiscard]] inline std::vector<float> voicedTone(qint64 count)
{
    std::vector<float> samples(static_cast<size_t>(count));
    for (qint64 i = 0; i < count; ++i)
        samples[size_t(i)] = 0.1f * float(std::sin(2.0 * M_PI * 220.0 * double(i) / 16'000.0));
    return samples;
}

// What differs between rigs.
struct RecordingRigOptions
{
    QStringList script; // the scripted recognizer's answers
    speech::RecognizerLoader loader; // in place of the scripted recognizer's
    bool keepAudio = false; // the developer setting that keeps the audio
    QDateTime clockStart = QDateTime(QDate(2025, 1, 6), QTime(9, 0), Qt::UTC);
    // Capture times: the steady clock, or the fixed t0 (tests place chunks
    // themselves) until realTime is set.
    bool fixedCaptureTime = false;
    std::optional<recorder::OrvoDeveloperSwitches> switches = recorder::OrvoDeveloperSwitches();
    // Whether to build the coordinator (a caller may build its own from
    // dependencies()).
    bool makeCoordinator = true;
    // Last changes to the coordinator's dependencies.
    std::function<void(recorder::OrvoTranscriptionCoordinator::Dependencies &)> extra;
};

struct RecordingRig
{
    using Options = RecordingRigOptions;

    QTemporaryDir dir;
    platform::audio::FakeAudioServer server;
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    ManualClock clock;
    recorder::OrvoDictionaryStore dictionary {dir.path()};
    std::shared_ptr<ScriptedRecognizer> stt;
    recorder::CaptureTime t0 = std::chrono::steady_clock::now();
    std::atomic<bool> realTime = false;
    std::unique_ptr<speech::OrvoModelManager> models;
    std::unique_ptr<recorder::OrvoTranscriptionCoordinator> coordinator;

    explicit RecordingRig(Options options = {})
        : clock(options.clockStart)
        , stt(std::make_shared<ScriptedRecognizer>(options.script))
        , m_options(std::move(options))
    {
        server.setState(platform::audio::FakeAudioServer::desktopState());
        defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        if (m_options.keepAudio)
            defaults.set(QString::fromLatin1(recorder::kKeepAudioKey), true);
        QFile model(modelPath());
        model.open(QIODevice::WriteOnly);
        model.write("model");
        model.close();
        QDir().mkpath(tmp());
        if (!m_options.makeCoordinator)
            return;
        models = std::make_unique<speech::OrvoModelManager>(modelSettings());
        coordinator = std::make_unique<recorder::OrvoTranscriptionCoordinator>(*models, dependencies());
    }
    ~RecordingRig() { coordinator.reset(); }

    RecordingRig(const RecordingRig &) = delete;
    RecordingRig &operator=(const RecordingRig &) = delete;

    QString modelPath() const { return dir.filePath(QStringLiteral("tiny.bin")); }
    QString tmp() const { return dir.filePath(QStringLiteral("tmp")); }

    speech::OrvoModelManager::Settings modelSettings() const
    {
        speech::OrvoModelManager::Settings settings;
        settings.resourceModelPath = modelPath();
        settings.modelsFolder = dir.filePath(QStringLiteral("Models"));
        return settings;
    }

    // The coordinator's dependencies over this rig's parts.
    recorder::OrvoTranscriptionCoordinator::Dependencies dependencies()
    {
        recorder::OrvoTranscriptionCoordinator::Dependencies deps;
        deps.loader = m_options.loader ? m_options.loader : ScriptedRecognizer::loader(stt);
        deps.audioServer = &server;
        deps.defaults = &defaults;
        deps.clock = &clock;
        if (m_options.fixedCaptureTime) {
            deps.monotonicNow = [this] {
                return realTime ? std::chrono::steady_clock::now() : t0;
            };
        }
        deps.dictionary = &dictionary;
        deps.temporaryFolder = tmp();
        deps.switches = m_options.switches;
        if (m_options.extra)
            m_options.extra(deps);
        return deps;
    }

    // Starts a recording and waits until it runs.
    bool startAndWait(bool awaitSpeech, int timeoutMs = 30'000)
    {
        coordinator->start(awaitSpeech);
        return QTest::qWaitFor([&] { return coordinator->isRunning() && !coordinator->isStarting(); }, timeoutMs);
    }

    recorder::CaptureTime at(double seconds) const
    {
        return t0
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }

private:
    Options m_options;
};

} // namespace ph::test
