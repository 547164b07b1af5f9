#include "dictation/Feature.h"

#include "core/AuthManager.h"
#include "dictation/ClipboardInserter.h"
#include "dictation/DictationSettingsModels.h"
#include "dictation/FeedbackSounds.h"
#include "dictation/HotkeyManager.h"
#include "dictation/MirelSession.h"
#include "dictation/OnDeviceEngine.h"
#include "dictation/PHDictationHUD.h"
#include "dictation/PreferencesStore.h"
#include "dictation/TranscriptionRoutes.h"
#include "dictation/TranscriptionService.h"
#include "platform/audio/AudioServer.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "platform/x11/ActiveWindow.h"
#include "platform/x11/ClipboardProbe.h"
#include "platform/x11/KeyInjector.h"
#include "platform/x11/WindowStates.h"
#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"
#include "shell/Sequences.h"
#include "speech/OrvoModelManager.h"

#include <QCoreApplication>

namespace ph::dictation {

namespace {

// The process's dictation runtime, made by the launch step and kept until
// the application object goes.
void startDictation(AuthManager &auth)
{
    QObject *owner = QCoreApplication::instance();
    auto &preferences = PreferencesStore::shared();
    auto *keys = new APIKeyStore(platform::Keychain::secretService(), platform::UserDefaults::standard(), owner);
    // The recorder's model manager: dictation loads the same model files
    // through the same checked loader.
    auto *engine = new OnDeviceEngine(speech::OrvoModelManager::shared(), {}, owner);
    OnDeviceEngine::installShared(engine);
    TranscriptionRoutes::Dependencies routeDeps;
    routeDeps.preferences = &preferences;
    routeDeps.keys = keys;
    routeDeps.onDevice = engine;
    routeDeps.session = &auth;
    auto *routes = new TranscriptionRoutes(routeDeps, owner);

    // The X11 desktop: pasting into the dictation's window (which also
    // names the window a take starts in), the start and stop sounds, the
    // heads-up display and the global hotkey.
    static std::unique_ptr<platform::x11::KeyInjector> keyStrokes = platform::x11::KeyInjector::create();
    static std::unique_ptr<platform::x11::ActiveWindow> windows = platform::x11::ActiveWindow::create();
    static std::unique_ptr<platform::x11::WindowStates> windowStates = platform::x11::WindowStates::create();
    ClipboardInserter::Dependencies inserterDeps;
    inserterDeps.keys = keyStrokes.get();
    inserterDeps.windows = windows.get();
    inserterDeps.ownerAnswers = [] {
        return platform::x11::clipboardOwnerAnswers(ClipboardInserter::kFetchLimit);
    };
    inserterDeps.notify = [](const QString &message) {
        // A note about the text is told whatever the display setting.
        if (MirelSession *session = MirelSession::shared(); session && session->feedback())
            session->feedback()->showError(message);
    };
    auto *inserter = new ClipboardInserter(std::move(inserterDeps), owner);
    auto *sounds = new FeedbackSounds(preferences, platform::audio::AudioServer::shared(), owner);

    // The settings page works on the same store and keys; its "Test" plays
    // the stop cue.
    DictationSettingsServices settings;
    settings.preferences = &preferences;
    settings.keys = keys;
    settings.playTestSound = [sounds] {
        sounds->play(FeedbackSounds::Cue::Stop);
    };
    DictationSettingsServices::install(std::move(settings));

    MirelSession::Dependencies sessionDeps;
    sessionDeps.preferences = &preferences;
    sessionDeps.coordinator = [routes, inserter, sounds] {
        DictationCoordinator::Dependencies deps;
        deps.transcriber = routes;
        deps.inserter = inserter;
        deps.probe = inserter;
        deps.cue = [sounds](bool stop) {
            sounds->play(stop ? FeedbackSounds::Cue::Stop : FeedbackSounds::Cue::Start);
        };
        return deps;
    };
    sessionDeps.makeHotkey = [] {
        return HotkeyManager::create();
    };
    sessionDeps.makeFeedback = [] {
        PHDictationHUD::Dependencies hudDeps;
        hudDeps.windowStates = windowStates.get();
        return std::make_unique<PHDictationHUD>(std::move(hudDeps));
    };
    // The keys are read into memory at arming, so a start never waits for
    // the Secret Service.
    sessionDeps.onArm = [keys] {
        keys->prefetch();
    };
    auto *session = new MirelSession(std::move(sessionDeps), owner);
    MirelSession::setShared(session);
    session->arm();
    session->followSwitch();
}

} // namespace

void registerFeature(shell::FeatureContext &context)
{
    context.screens.add({QStringLiteral("dictation.settings"), shell::Placement::SettingsPage,
                         QStringLiteral("dictation"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Dictation/DictationSettingsView.qml"))});
    AuthManager *auth = &context.session;
    context.launch.add(shell::LaunchPhase::Dictation, QStringLiteral("dictation"), [auth] { startDictation(*auth); });
    context.terminate.add(shell::TerminatePhase::StopCalls, QStringLiteral("dictation"), [] {
        if (MirelSession *session = MirelSession::shared())
            session->disarm();
    });
}

} // namespace ph::dictation
