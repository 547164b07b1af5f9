#pragma once

// The clean-up of a transcript: one chat completion with the clean-up
// instruction as system message and the transcript as user message, the
// model's answer as the cleaned text. OpenAICompatibleClient calls Groq's,
// OpenAI's or the hosted backend's "chat/completions"; NoopCleanupClient
// gives the text back unchanged. ProviderTester checks a user's own key with
// the smallest request, so the settings can say at once whether it works.

#include "core/Expected.h"
#include "dictation/CloudExchange.h"
#include "dictation/DictationSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace ph::dictation {

class APIKeyStore;

struct CleanupError
{
    enum class Kind {
        Transport, // no response after the last attempt
        Http, // a status outside 2xx
        NotJSON, // a 2xx body that is not JSON
        MalformedResponse, // not HTTP, or JSON without choices[0].message.content
    };
    Kind kind = Kind::Transport;
    int status = 0; // Http: the status

    friend bool operator==(const CleanupError &, const CleanupError &) = default;
    // For the log: "http(429)", "transport", ...; never a body or a text.
    QString describe() const;
};

class LLMCleanupClient
{
public:
    using Result = Expected<QString, CleanupError>;
    using Done = std::function<void(const Result &)>;

    virtual ~LLMCleanupClient() = default;
    // `done` runs once on the main thread, never inside the call, and not at
    // all when `context` is gone by then.
    virtual void cleanup(const QString &text, const QString &systemPrompt, QObject *context, Done done) const = 0;
};

class NoopCleanupClient final : public LLMCleanupClient
{
public:
    void cleanup(const QString &text, const QString &systemPrompt, QObject *context, Done done) const override;
};

class OpenAICompatibleClient final : public LLMCleanupClient
{
public:
    // `baseURL` ends in "/"; "chat/completions" is appended.
    OpenAICompatibleClient(QUrl baseURL, Credential credential, QString model, CloudOptions options = {});

    // POST with the credential, a 20 s timeout and up to three sends when no
    // response comes; the answer trimmed (an empty answer too).
    void cleanup(const QString &text, const QString &systemPrompt, QObject *context, Done done) const override;

    // {"model", "temperature": 0.2, "messages": [system, user]}.
    static QByteArray requestBody(const QString &model, const QString &systemPrompt, const QString &text);
    static Result interpret(const CloudReply &reply);

private:
    QUrl m_baseURL;
    Credential m_credential;
    QString m_model;
    CloudOptions m_options;
};

// The key test of the transcription settings.
namespace ProviderTester {

struct Outcome
{
    bool ok = false;
    QString message; // for a failure: the sentence the settings show

    static Outcome success() { return {true, {}}; }
    static Outcome failure(QString message) { return {false, std::move(message)}; }
    friend bool operator==(const Outcome &, const Outcome &) = default;
};

// Hosted and local need no key: ok at once. Groq and OpenAI: the stored key
// ("Enter a key first." without one, and no request), then one request of
// one token ("hi", max_tokens 1, 15 s) to the provider's chat endpoint:
// 2xx ok; 401/403 "Key rejected - check it's a valid <name> key."; another
// status "<name> error <status>. " and the first 140 characters of the body;
// no response "Network error: " and the failure's text. `done` runs on the
// main thread, never inside the call.
void test(APIProvider provider, APIKeyStore &keys, QObject *context, std::function<void(const Outcome &)> done,
          const CloudOptions &options = {});

// The same with the key and chat base given (the settings' own key field).
void testKey(const QString &displayName, const QUrl &chatBase, const QString &model, const QString &key,
             QObject *context, std::function<void(const Outcome &)> done, const CloudOptions &options = {});

} // namespace ProviderTester

} // namespace ph::dictation
