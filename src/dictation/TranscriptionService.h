#pragma once

// Cloud speech-to-text: one recording uploaded as a 16 kHz WAV file in a
// multipart form to an OpenAI-compatible "audio/transcriptions" endpoint (at
// Groq, OpenAI or the hosted backend), the recognised text back.
//
// Also here: the WAV encoding of the recorder's samples, the route table of
// the cloud providers (which endpoint, credential and model each uses), the
// sentences a failure shows the user (naming the provider), and the store of
// the user's own provider keys in the Secret Service.

#include "core/Expected.h"
#include "dictation/CloudExchange.h"
#include "dictation/DictationSettings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace ph {
class AuthManager;
}
namespace ph::platform {
class Keychain;
class UserDefaults;
} // namespace ph::platform

namespace ph::dictation {

// The file header of 16-bit PCM and the samples unchanged (RIFF/WAVE, 44
// bytes of header, little-endian). Empty when the samples do not fit the
// format's 32-bit sizes.
QByteArray encodeWAV(QByteArrayView pcm, quint32 sampleRate = 16'000, quint16 channels = 1, quint16 bitsPerSample = 16);

class TranscriptionService
{
public:
    struct Error
    {
        enum class Kind {
            Http, // a status outside 2xx that none of the others names
            MissingOrInvalidKey, // 401 or 403
            RateLimited, // 429
            Transient, // 5xx, or no response after the last attempt
            NoSpeech, // 2xx with an empty text
            MalformedResponse, // not HTTP, or a 2xx body without a "text" string
        };
        Kind kind = Kind::Transient;
        int status = 0; // Http: the status

        friend bool operator==(const Error &, const Error &) = default;
        // The case's name, "http(404)" for Http: for log lines.
        QString describe() const;
    };
    using Result = Expected<QString, Error>;
    using Done = std::function<void(const Result &)>;

    // `endpoint` is the complete URL; nothing is appended.
    TranscriptionService(QUrl endpoint, Credential credential, QString model, CloudOptions options = {});

    const QUrl &endpoint() const { return m_endpoint; }
    const QString &model() const { return m_model; }
    const Credential &credential() const { return m_credential; }

    // Uploads the WAV file with the bias prompt (left out when empty).
    void transcribe(const QByteArray &wav, const QString &prompt, QObject *context, Done done) const;

    // "----Mirel-" and a new UUID in upper case.
    static QByteArray newBoundary();
    // The form: "model", "response_format" ("json"), "prompt" when not empty,
    // then the file "audio.wav" of type audio/wav.
    static QByteArray multipartBody(const QByteArray &boundary, const QString &model, const QString &prompt,
                                    const QByteArray &wav);
    // The outcome of one reply (a 2xx body or a status).
    static Result interpret(const CloudReply &reply);

private:
    QUrl m_endpoint;
    Credential m_credential;
    QString m_model;
    CloudOptions m_options;
};

// The sentence the heads-up display shows for a failed transcription; it
// names the provider ("Invalid OpenAI API key"), and a refused session asks
// the user to sign in again.
QString errorSentence(APIProvider provider, const TranscriptionService::Error &error);

// The user's own Groq and OpenAI keys, each an item of the Secret Service
// (service "com.Tarnwick.Mirel.apikeys", accounts "api.groq.key" and
// "api.openai.key"). A key left in the settings under the account's name by
// an older version moves into the Secret Service on its first load, and the
// setting is removed. Keys are kept in memory once loaded (prefetch() loads
// both), so a dictation's start needs no Secret Service call; a failed
// Secret Service reads as no key. Main thread only.
class APIKeyStore : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kService = "com.Tarnwick.Mirel.apikeys";
    static constexpr const char *kGroqAccount = "api.groq.key";
    static constexpr const char *kOpenAIAccount = "api.openai.key";

    using Done = std::function<void(const QString &key)>;
    using Saved = std::function<void(bool ok)>;

    APIKeyStore(platform::Keychain &keychain, platform::UserDefaults &defaults, QObject *parent = nullptr);

    // The account of a provider that needs a key; empty for the others.
    static QString account(APIProvider provider);

    // The key, "" when there is none; `done` runs on the main thread, never
    // inside the call.
    void load(const QString &account, Done done);
    // An empty key removes the item.
    void save(const QString &account, const QString &key, Saved done = {});
    // Loads both keys into memory.
    void prefetch(std::function<void()> done = {});
    // The key in memory, none when it was never loaded.
    std::optional<QString> cached(const QString &account) const;

signals:
    void keyChanged(const QString &account);

private:
    platform::Keychain &m_keychain;
    platform::UserDefaults &m_defaults;
    QHash<QString, QString> m_cache;
};

// Which endpoint, credential and model one cloud dictation uses, and the
// clean-up target beside it.
struct CloudRoute
{
    APIProvider provider = APIProvider::Local;
    QUrl speechEndpoint; // empty for the local provider, or a host this build refuses
    QString speechModel;
    Credential speechCredential = Credential::key({});
    QUrl chatBase; // "chat/completions" is appended; empty: no clean-up call
    QString chatModel;
    Credential chatCredential = Credential::key({});

    bool hasSpeech() const { return speechEndpoint.isValid() && !speechEndpoint.isEmpty(); }
};

// The keys and session a route may use, read once per dictation.
struct RouteInputs
{
    QString groqKey;
    QString openAIKey;
    std::optional<Credential> session; // signed in: the session's credential
    std::optional<QUrl> groqHost = CloudHosts::groq();
    std::optional<QUrl> openAIHost = CloudHosts::openAI();
    std::optional<QUrl> hostedBase = CloudHosts::hostedDictation();
};

// The route table: hosted (signed in) → the backend's "groq/audio/
// transcriptions" with the session's token, clean-up by the cleanup model
// setting; hosted without a session → Groq with the user's key; groq and
// openai → their own speech and chat models with the user's key; local → no
// cloud call.
CloudRoute cloudRoute(APIProvider provider, LLMCleanupModel cleanupModel, const RouteInputs &inputs);

} // namespace ph::dictation
