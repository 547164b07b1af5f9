#include "dictation/Feature.h"

#include "core/AuthManager.h"
#include "dictation/DesktopDictation.h"
#include "dictation/DictationSettingsModels.h"
#include "dictation/FeedbackSounds.h"
#include "dictation/KeptTakes.h"
#include "dictation/MirelSession.h"
#include "dictation/OnDeviceEngine.h"
#include "dictation/PreferencesStore.h"
#include "dictation/TranscriptionRoutes.h"
#include "dictation/TranscriptionService.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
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

    // Takes whose transcription failed wait on the disk; they are tried when
    // the speech model arrives, at each launch and after each take that is
    // transcribed, and never start a model download of their own.
    auto &models = speech::OrvoModelManager::shared();
    KeptTakes::Dependencies keptDeps;
    keptDeps.transcriber = routes;
    keptDeps.ready = [&preferences, engine] {
        return preferences.apiProvider() != APIProvider::Local || engine->hasModel();
    };
    auto *kept = new KeptTakes(std::move(keptDeps), routes);
    QObject::connect(&models, &speech::OrvoModelManager::hasModelChanged, kept, &KeptTakes::transcribePending);
    QObject::connect(&models, &speech::OrvoModelManager::upgradeFinished, kept, &KeptTakes::transcribePending);

    // The X11 desktop: the hotkey, the heads-up display, the sounds and
    // pasting into the dictation's window.
    DesktopDictation::Dependencies desktopDeps;
    desktopDeps.preferences = &preferences;
    desktopDeps.transcriber = routes;
    desktopDeps.keptTakes = kept;
    // The keys are read into memory at arming, so a start never waits for
    // the Secret Service.
    desktopDeps.onArm = [keys] {
        keys->prefetch();
    };
    auto *desktop = new DesktopDictation(std::move(desktopDeps), owner);

    // The settings page works on the same store and keys; its "Test" plays
    // the stop cue.
    DictationSettingsServices settings;
    settings.preferences = &preferences;
    settings.keys = keys;
    settings.keptTakes = kept;
    settings.playTestSound = [desktop] {
        desktop->sounds().play(FeedbackSounds::Cue::Stop);
    };
    DictationSettingsServices::install(std::move(settings));

    MirelSession &session = desktop->session();
    MirelSession::setShared(&session);
    session.arm();
    session.followSwitch();
    kept->transcribePending();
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
