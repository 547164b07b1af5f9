/*
 * Carries one recorded take from audio to finished text, by the on-device engine or a cloud
 * service, and reports through a future. transcribe() copies the settings, picks the route by
 * provider, and hands the raw transcript to a shared post-processing step that detects the mode
 * and applies cleanup and vocabulary. The work continues in callbacks after transcribe() has
 * returned, so they hold the promise and snapshot by shared pointer and check whether this object
 * still exists. The failures handled here arrive as ordinary results of the future, in the same
 * way as text.
 */
#include "dictation/TranscriptionRoutes.h"

#include "core/AuthManager.h"
#include "core/Log.h"
#include "dictation/CleanupClient.h"
#include "dictation/OnDeviceEngine.h"
#include "dictation/PostProcessor.h"
#include "dictation/PreferencesStore.h"
#include "dictation/TranscriptionService.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QPromise>

#include <memory>

namespace ph::dictation {

namespace {

// What one dictation reads of the settings when its transcription begins.
struct Snapshot
{
    // Held through a shared pointer by the callbacks, so a setting changed while the speech is
    // being transcribed affects the next take, not this one.
    APIProvider provider = APIProvider::Local;
    LLMCleanupModel cleanupModel = LLMCleanupModel::GroqLlama70B;
    QList<Vocabulary::Entry> vocabulary;
    bool cleanupEnabled = false;
    QString cleanupPrompt;
    DictationMode activeMode;
    QList<DictationMode> customModes;
};

using Promise = std::shared_ptr<QPromise<TranscriptResult>>;

void finish(const Promise &promise, TranscriptResult result)
{
    // Ends the promise, so each path may call this once and must return afterwards. Failures and
    // outcomes both travel as a TranscriptResult.
    promise->addResult(std::move(result));
    promise->finish();
}

} // namespace

TranscriptionRoutes::TranscriptionRoutes(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // These two are dereferenced without further checks. The engine and session may be null, and a
    // null mode controller falls back to the shared one.
    Q_ASSERT(m_deps.preferences && m_deps.keys);
}

bool TranscriptionRoutes::signedIn() const
{
    // An explicit credential counts as signed in without consulting the session object.
    return m_deps.sessionCredential.has_value() || (m_deps.session && m_deps.session->isAuthenticated());
}

bool TranscriptionRoutes::hasRoute(APIProvider provider) const
{
    // A session is enough for any provider, so the key lookup matters only to signed-out users.
    if (provider == APIProvider::Local || signedIn())
        return true;
    const QString account = APIKeyStore::account(provider);
    if (account.isEmpty())
        return false; // hosted without a session
    // Looks at the cached key alone: one that has not been loaded yet counts as absent, the same
    // as an empty one. transcribe() does not rely on this and loads the keys itself.
    return !m_deps.keys->cached(account).value_or(QString()).isEmpty();
}

QFuture<TranscriptResult> TranscriptionRoutes::transcribe(const QByteArray &wav, const DictationTarget &target)
{
    // QPromise can be moved but not copied, while the callbacks below are copied, hence the shared
    // pointer. The future is taken here because the promise may already be finished by the time
    // transcribe() returns.
    auto promise = std::make_shared<QPromise<TranscriptResult>>();
    QFuture<TranscriptResult> future = promise->future();
    promise->start();

    // 1. The settings, once.
    PreferencesStore &preferences = *m_deps.preferences;
    ModeController &modes = m_deps.modes ? *m_deps.modes : ModeController::shared();
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->provider = preferences.apiProvider();
    snapshot->cleanupModel = preferences.llmCleanupModel();
    snapshot->vocabulary = preferences.vocabulary();
    snapshot->cleanupEnabled = preferences.llmCleanupEnabled();
    // An unknown application is passed as no id, not as an empty one. A prompt set for the
    // application wins over the general cleanup prompt.
    const auto appId = target.applicationId.isEmpty() ? std::nullopt : std::optional<QString>(target.applicationId);
    snapshot->cleanupPrompt
        = PerAppPrompts::prompt(preferences.defaults(), appId).value_or(preferences.llmCleanupPrompt());
    snapshot->activeMode = modes.active();
    snapshot->customModes = modes.customModes();

    // Fields without an override keep the defaults of RouteInputs. For the session, the explicit
    // credential takes precedence over the signed-in one, in line with signedIn().
    RouteInputs inputs;
    if (m_deps.groqHost)
        inputs.groqHost = m_deps.groqHost;
    if (m_deps.openAIHost)
        inputs.openAIHost = m_deps.openAIHost;
    if (m_deps.hostedBase)
        inputs.hostedBase = m_deps.hostedBase;
    if (m_deps.sessionCredential)
        inputs.session = m_deps.sessionCredential;
    else if (m_deps.session && m_deps.session->isAuthenticated())
        inputs.session = Credential::session(*m_deps.session);

    // Post-processing by mode, the same for every route.
    QPointer<TranscriptionRoutes> self(this);
    // Receives the cleanup client as an argument because the routes differ in that alone; mode
    // handling is identical for both.
    auto postProcess = [self, snapshot, promise](const QString &raw, std::shared_ptr<const LLMCleanupClient> cleanup) {
        if (!self)
            return finish(promise, TranscriptionFailure::onDevice(QStringLiteral("dictation switched off")));
        // The mode is decided from the transcript as well as the active setting, so it cannot be
        // known before the speech has been recognised. From here on choice.text is the text to
        // work on, which can differ from raw.
        const ModeChoice choice = detectMode(raw, snapshot->activeMode, snapshot->customModes);
        PostProcessor processor;
        processor.llmClient = std::move(cleanup);
        processor.vocabulary = snapshot->vocabulary;
        processor.allowsExpansion = choice.mode.allowsExpansion;
        const QString &id = choice.mode.id;
        const bool action = id == QLatin1String("action");
        // "faithful" follows the user's cleanup switch and prompt. "raw" and "action" skip
        // cleanup, and "action" also forces expansion on. Any other mode, custom ones included,
        // turns cleanup on with its own prompt even when the general switch is off.
        if (id == QLatin1String("faithful")) {
            processor.cleanupEnabled = snapshot->cleanupEnabled;
            processor.cleanupPrompt = snapshot->cleanupPrompt;
        } else if (id == QLatin1String("raw")) {
            processor.cleanupEnabled = false;
        } else if (action) {
            processor.cleanupEnabled = false;
            processor.allowsExpansion = true;
        } else {
            processor.cleanupEnabled = true;
            processor.cleanupPrompt = choice.mode.systemPrompt;
        }
        if (id != QLatin1String("faithful"))
            Log::dictation().info(
                QStringLiteral("Mode: %1 (%2 chars in)").arg(choice.mode.name).arg(characterCount(choice.text)));
        // No action may be possible: the whole take as text, for insertion.
        const QString asText = action ? processor.withoutCleanup(raw) : QString();
        // The callback copies what it needs, so it does not depend on this object. For an action,
        // asText was made from the whole raw transcript, while the text processed here is the part
        // chosen by the mode detection.
        processor.process(choice.text, self.data(), [promise, action, asText](const QString &text) {
            finish(promise, TranscriptOutcome {text, action, asText});
        });
    };

    // Built once, before the routes part, so the same vocabulary and custom modes guide
    // recognition on either of them.
    const QString prompt = biasPrompt(snapshot->vocabulary, snapshot->customModes);
    if (!prompt.isEmpty())
        Log::network().info(QStringLiteral("Whisper bias prompt: %1 chars").arg(characterCount(prompt)));

    if (snapshot->provider == APIProvider::Local) {
        if (!m_deps.onDevice) {
            finish(promise, TranscriptionFailure::onDevice(QStringLiteral("no on-device engine in this process")));
            return future;
        }
        // The samples without the 44-byte header.
        const QByteArray pcm = wav.size() > 44 ? wav.mid(44) : QByteArray();
        // A take of 44 bytes or less is passed on as empty samples. One of 32044 bytes gives 32000
        // bytes of audio.
        auto transcribed = m_deps.onDevice->transcribe(pcm, prompt);
        if (m_deps.onDevice->isWaitingForModel())
            note(QStringLiteral("Waiting for the speech model…"));
        // A cancelled future skips the then step, so the onCanceled handler is what gives the
        // caller a failure instead of leaving the promise without a result. The no-op client means
        // that modes asking for cleanup get none from a language model on this route.
        transcribed
            .then(this,
                  [promise, postProcess](const OnDeviceEngine::TextResult &result) {
                      if (!result)
                          return finish(promise, TranscriptionFailure::onDevice(result.error().description));
                      postProcess(result.value(), std::make_shared<NoopCleanupClient>());
                  })
            .onCanceled(this, [promise] {
                finish(promise, TranscriptionFailure::onDevice(QStringLiteral("the transcription was given up")));
            });
        return future;
    }

    // The cloud rows read the user's keys now (kept in memory once loaded).
    const auto provider = snapshot->provider;
    const auto cleanupModel = snapshot->cleanupModel;
    const CloudOptions options = m_deps.cloud;
    APIKeyStore *keys = m_deps.keys;
    // Both keys are loaded, one after the other, because speech and cleanup may use different
    // providers. The lambdas capture by value, so the audio, prompt and inputs outlive this call,
    // and they are mutable because the keys are written into the copied inputs.
    keys->load(QString::fromLatin1(APIKeyStore::kGroqAccount), [=](const QString &groqKey) mutable {
        keys->load(QString::fromLatin1(APIKeyStore::kOpenAIAccount), [=](const QString &openAIKey) mutable {
            // Key loading can outlast this object, so its existence is checked before any request
            // is built.
            if (!self)
                return finish(promise, TranscriptionFailure::onDevice(QStringLiteral("dictation switched off")));
            inputs.groqKey = groqKey;
            inputs.openAIKey = openAIKey;
            const CloudRoute route = cloudRoute(provider, cleanupModel, inputs);
            std::shared_ptr<const LLMCleanupClient> cleanup;
            // No chat address means no cleanup, not a failure: the transcript still goes through
            // the mode and vocabulary steps.
            if (route.chatBase.isEmpty())
                cleanup = std::make_shared<NoopCleanupClient>();
            else
                cleanup = std::make_shared<OpenAICompatibleClient>(route.chatBase, route.chatCredential,
                                                                   route.chatModel, options);
            if (!route.hasSpeech()) {
                // A host this build refuses: the call never leaves the computer.
                return finish(
                    promise,
                    TranscriptionFailure::service(
                        provider, TranscriptionService::Error {TranscriptionService::Error::Kind::Transient, 0}));
            }
            TranscriptionService service(route.speechEndpoint, route.speechCredential, route.speechModel, options);
            // The cleanup client is captured by the callback to keep it alive until the transcript
            // arrives. A speech error ends the take here, before post-processing, and names the
            // provider chosen at the start.
            service.transcribe(wav, prompt, self.data(),
                               [promise, provider, postProcess, cleanup](const TranscriptionService::Result &result) {
                                   if (!result)
                                       return finish(promise, TranscriptionFailure::service(provider, result.error()));
                                   postProcess(result.value(), cleanup);
                               });
        });
    });
    // Returned while the key loading or the request may still be under way; the result follows
    // through the promise.
    return future;
}

} // namespace ph::dictation

#include "moc_TranscriptionRoutes.cpp"
