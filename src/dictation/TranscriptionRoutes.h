#pragma once

#include "dictation/CloudExchange.h"
#include "dictation/DictationMode.h"
#include "dictation/DictationTranscriber.h"

#include <QObject>

#include <functional>
#include <optional>

namespace ph {
class AuthManager;
}

namespace ph::dictation {

class APIKeyStore;
class OnDeviceEngine;
class PreferencesStore;

// What a dictation does with its recording once it stops: the route of the
// stored provider (the cloud table of cloudRoute, or the on-device engine),
// the bias prompt from the vocabulary and the trigger words, the mode that
// the first word or the active mode chooses, and the post-processing and
// clean-up that mode asks for. The settings are read once, when the
// transcription begins; a change made meanwhile applies to the next one.
// Main thread; the recognition itself runs on the engine's worker thread and
// the cloud calls on the network's.
class TranscriptionRoutes
    : public QObject
    , public DictationTranscriber
{
    Q_OBJECT
public:
    struct Dependencies
    {
        PreferencesStore *preferences = nullptr; // required
        APIKeyStore *keys = nullptr; // required
        OnDeviceEngine *onDevice = nullptr; // required for the local provider
        AuthManager *session = nullptr; // none: never signed in
        ModeController *modes = nullptr; // ModeController::shared() when none
        // The hosts (tests point them at the devserver); the build's when unset.
        std::optional<QUrl> groqHost;
        std::optional<QUrl> openAIHost;
        std::optional<QUrl> hostedBase;
        // Tests: the session credential in place of the AuthManager's.
        std::optional<Credential> sessionCredential;
        CloudOptions cloud;
    };

    explicit TranscriptionRoutes(Dependencies dependencies, QObject *parent = nullptr);

    // Local always; every provider while signed in (the hosted backend is
    // there); otherwise Groq and OpenAI when the user's key is in memory.
    // Never waits for the key store.
    bool hasRoute(APIProvider provider) const override;
    QFuture<TranscriptResult> transcribe(const QByteArray &wav, const DictationTarget &target) override;

private:
    bool signedIn() const;

    Dependencies m_deps;
};

} // namespace ph::dictation
