/*
 * Turns a transcript into a chat-completion request and the reply into cleaned text or a
 * CleanupError, and uses the same endpoint to test a user's key. cleanup sends what requestBody
 * builds and passes the reply through interpret; test picks host, model and stored key and hands
 * them to testKey. Answers known without a request go through later, so that they too arrive after
 * the call has returned.
 */
#include "dictation/CleanupClient.h"

#include "core/Json.h"
#include "dictation/TranscriptionService.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

namespace ph::dictation {
namespace {

// Runs `action` on the main thread after the current call has returned,
// unless `context` is gone by then.
void later(QObject *context, std::function<void()> action)
{
    // The pointer turns null when the context is destroyed. hasContext tells that apart from a
    // context that was null from the start, for which the action still runs.
    QPointer<QObject> guard = context;
    const bool hasContext = context != nullptr;
    QTimer::singleShot(0, QCoreApplication::instance(), [guard, hasContext, action = std::move(action)] {
        if (hasContext && !guard)
            return;
        action();
    });
}

} // namespace

QString CleanupError::describe() const
{
    switch (kind) {
    case Kind::Transport: return QStringLiteral("transport");
    case Kind::Http: return QStringLiteral("http(%1)").arg(status);
    case Kind::NotJSON: return QStringLiteral("notJSON");
    case Kind::MalformedResponse: break;
    }
    return QStringLiteral("malformedResponse");
}

void NoopCleanupClient::cleanup(const QString &text, const QString &, QObject *context, Done done) const
{
    // The text is captured by value, since the caller's reference may be gone when the action
    // runs.
    later(context, [text, done = std::move(done)] { done(text); });
}

OpenAICompatibleClient::OpenAICompatibleClient(QUrl baseURL, Credential credential, QString model, CloudOptions options)
    : m_baseURL(std::move(baseURL))
    , m_credential(std::move(credential))
    , m_model(std::move(model))
    , m_options(options)
{ }

QByteArray OpenAICompatibleClient::requestBody(const QString &model, const QString &systemPrompt, const QString &text)
{
    const Json body {
        {"model", model.toStdString()},
        {"temperature", 0.2},
        {"messages",
         Json::array({Json {{"role", "system"}, {"content", systemPrompt.toStdString()}},
                      Json {{"role", "user"}, {"content", text.toStdString()}}})},
    };
    return json::dump(body);
}

// Checks from the outside in: transport, status, syntax, then each step down to
// choices[0].message.content before it is read. An error status ends it before the body is parsed,
// so a 429 with a JSON body gives Http with 429.
LLMCleanupClient::Result OpenAICompatibleClient::interpret(const CloudReply &reply)
{
    using Kind = CleanupError::Kind;
    if (reply.transportFailed)
        return CleanupError {Kind::Transport};
    // Must come before the range test, which would otherwise report this as http(0).
    if (reply.status == 0)
        return CleanupError {Kind::MalformedResponse};
    if (reply.status < 200 || reply.status > 299)
        return CleanupError {Kind::Http, reply.status};
    const std::optional<Json> parsed = json::parse(reply.body);
    if (!parsed)
        return CleanupError {Kind::NotJSON};
    if (!parsed->is_object())
        return CleanupError {Kind::MalformedResponse};
    const auto choices = parsed->find("choices");
    // empty() is tested before front(), which is undefined on an empty array.
    if (choices == parsed->end() || !choices->is_array() || choices->empty() || !choices->front().is_object())
        return CleanupError {Kind::MalformedResponse};
    const auto message = choices->front().find("message");
    if (message == choices->front().end() || !message->is_object())
        return CleanupError {Kind::MalformedResponse};
    const auto content = message->find("content");
    if (content == message->end() || !content->is_string())
        return CleanupError {Kind::MalformedResponse};
    // Content of nothing but whitespace becomes an empty string and still counts as a success.
    return QString::fromStdString(content->get<std::string>()).trimmed();
}

void OpenAICompatibleClient::cleanup(const QString &text, const QString &systemPrompt, QObject *context,
                                     Done done) const
{
    CloudRequest request;
    request.url = CloudHosts::resolved(m_baseURL, QStringLiteral("chat/completions"));
    request.contentType = "application/json";
    request.body = requestBody(m_model, systemPrompt, text);
    // The callback holds done and calls the static interpret, so it does not need this client to
    // be alive when the reply comes.
    sendCloud(request, m_credential, m_options, context,
              [done = std::move(done)](const CloudReply &reply) { done(interpret(reply)); });
}

namespace ProviderTester {

void testKey(const QString &displayName, const QUrl &chatBase, const QString &model, const QString &key,
             QObject *context, std::function<void(const Outcome &)> done, const CloudOptions &options)
{
    // Tested before the host: with both missing, the user is asked for the key.
    if (key.isEmpty())
        return later(context, [done] { done(Outcome::failure(QStringLiteral("Enter a key first."))); });
    if (chatBase.isEmpty()) {
        return later(context, [done, displayName] {
            done(Outcome::failure(QStringLiteral("Network error: this build has no %1 host.").arg(displayName)));
        });
    }
    CloudRequest request;
    request.url = CloudHosts::resolved(chatBase, QStringLiteral("chat/completions"));
    request.contentType = "application/json";
    request.timeout = std::chrono::seconds(15);
    // A single send, so a lost connection is reported after one try.
    request.attempts = 1;
    request.body = json::dump(Json {
        {"model", model.toStdString()},
        {"max_tokens", 1},
        {"messages", Json::array({Json {{"role", "user"}, {"content", "hi"}}})},
    });
    sendCloud(request, Credential::key(key), options, context, [displayName, done](const CloudReply &reply) {
        if (reply.transportFailed)
            return done(Outcome::failure(QStringLiteral("Network error: ") + reply.transportError));
        if (reply.status == 0)
            return done(Outcome::failure(QStringLiteral("No response from %1.").arg(displayName)));
        if (reply.status >= 200 && reply.status <= 299)
            return done(Outcome::success());
        if (reply.status == 401 || reply.status == 403) {
            return done(Outcome::failure(QStringLiteral("Key rejected - check it's a valid %1 key.").arg(displayName)));
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        // The conversion to QString does the decoding, so hasError has a meaning only after it. A
        // body that is not UTF-8 is left out, and the message ends after the status, as in "Groq
        // error 500. ".
        QString body = decoder.decode(reply.body);
        if (decoder.hasError())
            body.clear();
        done(Outcome::failure(QStringLiteral("%1 error %2. ").arg(displayName).arg(reply.status) + body.left(140)));
    });
}

void test(APIProvider provider, APIKeyStore &keys, QObject *context, std::function<void(const Outcome &)> done,
          const CloudOptions &options)
{
    if (!needsKey(provider))
        return later(context, [done] { done(Outcome::success()); });
    // Past the needsKey test, whatever is not Groq is tested against OpenAI's host and model; a
    // further provider with a key needs its own case here.
    const bool groq = provider == APIProvider::Groq;
    const std::optional<QUrl> host = groq ? CloudHosts::groq() : CloudHosts::openAI();
    // Without a host the base stays empty, which testKey reports as a network error once it has
    // seen a key.
    const QUrl base
        = host ? CloudHosts::resolved(*host, groq ? QStringLiteral("openai/v1/") : QStringLiteral("v1/")) : QUrl();
    const QString model = modelSent(groq ? LLMCleanupModel::GroqLlama70B : LLMCleanupModel::OpenAIGPT4oMini);
    QPointer<QObject> guard = context;
    const bool hasContext = context != nullptr;
    keys.load(APIKeyStore::account(provider),
              [provider, base, model, guard, hasContext, done, options](const QString &key) {
                  // Needed although testKey guards its context too: a context destroyed during the
                  // load would reach it as null, which later takes for "no context given", and
                  // done would run after all.
                  if (hasContext && !guard)
                      return;
                  testKey(displayName(provider), base, model, key, guard, done, options);
              });
}

} // namespace ProviderTester

} // namespace ph::dictation
