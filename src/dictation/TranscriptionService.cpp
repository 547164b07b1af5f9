/*
 * Sends one recording to a cloud speech endpoint and turns the reply into trimmed text or one of a
 * few error kinds. encodeWAV makes the file to upload, cloudRoute picks where it goes and with
 * which credential, and transcribe builds the form, hands it to sendCloud and passes the reply
 * through interpret. errorSentence then words a failure for the user. APIKeyStore supplies the
 * user's own keys: load and save work through callbacks and fill a memory cache, which cached
 * reads without waiting, so a key has to be loaded or saved before cached can return it.
 */
#include "dictation/TranscriptionService.h"

#include "core/Json.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

#include <QMetaObject>
#include <QPointer>
#include <QtEndian>
#include <QTimer>
#include <QUuid>

#include <limits>

namespace ph::dictation {
namespace {

// Writes the four bytes lowest first whatever the machine's own order, as RIFF requires: 36
// becomes 24 00 00 00 in hex.
void putU32(QByteArray &bytes, quint32 value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 4);
}

void putU16(QByteArray &bytes, quint16 value)
{
    char buffer[2];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 2);
}

} // namespace

// Sizes are worked out in 64 bits first, so an overflow is seen before anything is narrowed. One
// second at the default settings has 32,000 bytes of samples, a byte rate of 32,000, a block align
// of 2, a RIFF size of 32,036 and a file of 32,044 bytes.
QByteArray encodeWAV(QByteArrayView pcm, quint32 sampleRate, quint16 channels, quint16 bitsPerSample)
{
    const quint64 count = quint64(pcm.size());
    const quint64 byteRate = quint64(sampleRate) * channels * bitsPerSample / 8;
    const quint64 blockAlign = quint64(channels) * bitsPerSample / 8;
    // The RIFF size field counts everything after its own first 8 bytes: 36 bytes of the 44-byte
    // header plus the samples. That sum, not the sample count alone, must fit 32 bits.
    if (count + 36 > std::numeric_limits<quint32>::max() || byteRate > std::numeric_limits<quint32>::max()
        || blockAlign > std::numeric_limits<quint16>::max())
        return {};
    QByteArray file;
    file.reserve(qsizetype(44 + count));
    file.append("RIFF", 4);
    putU32(file, quint32(count + 36));
    file.append("WAVE", 4);
    file.append("fmt ", 4);
    // The format chunk's body is 16 bytes long, and the format tag 1 after it means uncompressed
    // PCM. The fields that follow have a fixed order and width, so none can be moved or widened.
    putU32(file, 16);
    putU16(file, 1);
    putU16(file, channels);
    putU32(file, sampleRate);
    putU32(file, quint32(byteRate));
    putU16(file, quint16(blockAlign));
    putU16(file, bitsPerSample);
    file.append("data", 4);
    putU32(file, quint32(count));
    file.append(pcm.data(), pcm.size());
    return file;
}

QString TranscriptionService::Error::describe() const
{
    switch (kind) {
    case Kind::Http: return QStringLiteral("http(%1)").arg(status);
    case Kind::MissingOrInvalidKey: return QStringLiteral("missingOrInvalidKey");
    case Kind::RateLimited: return QStringLiteral("rateLimited");
    case Kind::Transient: return QStringLiteral("transient");
    case Kind::NoSpeech: return QStringLiteral("noSpeech");
    case Kind::MalformedResponse: break;
    }
    return QStringLiteral("malformedResponse");
}

TranscriptionService::TranscriptionService(QUrl endpoint, Credential credential, QString model, CloudOptions options)
    : m_endpoint(std::move(endpoint))
    , m_credential(std::move(credential))
    , m_model(std::move(model))
    , m_options(options)
{ }

// The result is 46 characters, within the 70 that multipart allows. The UUID goes in without
// braces because those are not permitted in an unquoted header parameter.
QByteArray TranscriptionService::newBoundary()
{
    return "----Mirel-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
}

// The boundary must be the very one named in the request's content type, or the server cannot
// split the form. Each part is a delimiter line, its headers, an empty line and the value.
QByteArray TranscriptionService::multipartBody(const QByteArray &boundary, const QString &model, const QString &prompt,
                                               const QByteArray &wav)
{
    const QByteArray crlf = "\r\n";
    const QByteArray open = "--" + boundary + crlf;
    QByteArray body;
    // A UTF-16 unit takes at most three bytes in UTF-8, hence the factor for the prompt; 512
    // leaves room for the part headers. This only spares reallocations, as the body still grows if
    // the guess is short.
    body.reserve(wav.size() + 512 + prompt.size() * 3);
    body += open;
    body += "Content-Disposition: form-data; name=\"model\"" + crlf + crlf;
    body += model.toUtf8() + crlf;
    body += open;
    body += "Content-Disposition: form-data; name=\"response_format\"" + crlf + crlf;
    body += "json" + crlf;
    if (!prompt.isEmpty()) {
        body += open;
        body += "Content-Disposition: form-data; name=\"prompt\"" + crlf + crlf;
        body += prompt.toUtf8() + crlf;
    }
    body += open;
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"" + crlf;
    body += "Content-Type: audio/wav" + crlf + crlf;
    body += wav;
    // This line break belongs to the delimiter that follows and not to the file, so the WAV bytes
    // arrive unchanged. The two extra dashes after the last boundary end the form.
    body += crlf;
    body += "--" + boundary + "--" + crlf;
    return body;
}

// The order of the tests matters: a transport failure is settled before the status is looked at,
// and the named statuses before the catch-all. A 503 gives Transient, while a 404 or a 302 reaches
// the end and keeps its number.
TranscriptionService::Result TranscriptionService::interpret(const CloudReply &reply)
{
    using Kind = Error::Kind;
    if (reply.transportFailed)
        return Error {Kind::Transient};
    const int status = reply.status;
    if (status == 0)
        return Error {Kind::MalformedResponse};
    if (status >= 200 && status <= 299) {
        const std::optional<Json> parsed = json::parse(reply.body);
        // The object check comes before find and the string check before get, so an unexpected
        // body ends as MalformedResponse and never as an exception from reading the wrong type.
        if (!parsed || !parsed->is_object())
            return Error {Kind::MalformedResponse};
        const auto text = parsed->find("text");
        if (text == parsed->end() || !text->is_string())
            return Error {Kind::MalformedResponse};
        // Trimming comes before the empty test, so a reply of only spaces or line breaks counts as
        // NoSpeech and is not delivered as text.
        const QString trimmed = QString::fromStdString(text->get<std::string>()).trimmed();
        if (trimmed.isEmpty())
            return Error {Kind::NoSpeech};
        return trimmed;
    }
    if (status == 401 || status == 403)
        return Error {Kind::MissingOrInvalidKey};
    if (status == 429)
        return Error {Kind::RateLimited};
    if (status >= 500 && status <= 599)
        return Error {Kind::Transient};
    return Error {Kind::Http, status};
}

// One boundary serves both the header and the body. The reply callback holds only `done` and calls
// the static interpret, so it does not use this object once the request has been handed over.
void TranscriptionService::transcribe(const QByteArray &wav, const QString &prompt, QObject *context, Done done) const
{
    const QByteArray boundary = newBoundary();
    CloudRequest request;
    request.url = m_endpoint;
    request.contentType = "multipart/form-data; boundary=" + boundary;
    request.body = multipartBody(boundary, m_model, prompt, wav);
    sendCloud(request, m_credential, m_options, context,
              [done = std::move(done)](const CloudReply &reply) { done(interpret(reply)); });
}

QString errorSentence(APIProvider provider, const TranscriptionService::Error &error)
{
    using Kind = TranscriptionService::Error::Kind;
    const QString name = displayName(provider);
    switch (error.kind) {
    // A hosted dictation is told to sign in, since its credential is a session and not a key the
    // user could correct.
    case Kind::MissingOrInvalidKey:
        if (provider == APIProvider::Hosted)
            return QStringLiteral("Sign in again to dictate");
        return QStringLiteral("Invalid %1 API key").arg(name);
    case Kind::RateLimited: return QStringLiteral("%1 is rate limiting, try again").arg(name);
    case Kind::Transient: return QStringLiteral("Network error: %1 did not answer").arg(name);
    case Kind::NoSpeech: return QStringLiteral("No speech detected");
    // Both remaining kinds share the general sentence; the status number shows up only in
    // describe().
    case Kind::MalformedResponse:
    case Kind::Http: break;
    }
    return QStringLiteral("%1 transcription failed").arg(name);
}

APIKeyStore::APIKeyStore(platform::Keychain &keychain, platform::UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_keychain(keychain)
    , m_defaults(defaults)
{ }

QString APIKeyStore::account(APIProvider provider)
{
    switch (provider) {
    case APIProvider::Groq: return QString::fromLatin1(kGroqAccount);
    case APIProvider::OpenAI: return QString::fromLatin1(kOpenAIAccount);
    case APIProvider::Hosted:
    case APIProvider::Local: break;
    }
    return {};
}

// `done` must be callable, because it is invoked without a test, unlike the callback of save. A
// value found in the settings takes precedence: the Secret Service is then written, not read.
void APIKeyStore::load(const QString &account, Done done)
{
    const QString service = QString::fromLatin1(kService);
    // A key an older version left in the settings moves into the Secret
    // Service; the setting goes once the item is written.
    const QVariant legacy = m_defaults.object(account);
    if (legacy.typeId() == QMetaType::QString && !legacy.toString().isEmpty()) {
        const QString key = legacy.toString();
        // The caller gets the key even when the write fails. In that case the setting stays and
        // nothing is cached, so the next load tries the move again.
        save(account, key, [this, account, key, done](bool ok) {
            if (ok)
                m_defaults.remove(account);
            done(key);
        });
        return;
    }
    m_keychain.load(service, account, this, [this, account, done](const platform::Keychain::Loaded &loaded) {
        const QString key = loaded ? QString::fromUtf8(loaded.value()) : QString();
        // An unanswered Secret Service is not remembered as "no key".
        if (loaded || loaded.error().status == platform::Keychain::Status::NotFound)
            m_cache.insert(account, key);
        // The caller receives an empty key both for a missing item and for a failed read. Only
        // cached() tells them apart: an empty string after the first, nothing after the second.
        done(key);
    });
}

void APIKeyStore::save(const QString &account, const QString &key, Saved done)
{
    const QString service = QString::fromLatin1(kService);
    // Memory follows the Secret Service: a failed change leaves the earlier cached key in place
    // and emits no signal. After a removal the cache holds an empty string, meaning known to be
    // absent. The cache is updated before keyChanged, so a listener that calls cached() sees the
    // new value.
    auto finished = [this, account, key, done](const platform::Keychain::Changed &changed) {
        if (changed) {
            m_cache.insert(account, key);
            emit keyChanged(account);
        }
        if (done)
            done(bool(changed));
    };
    if (key.isEmpty())
        m_keychain.remove(service, account, this, finished);
    else
        m_keychain.save(service, account, key.toUtf8(), this, finished);
}

// The loads run one after the other, the second started from the first one's callback. A failed
// read still calls back, so `done` runs after both attempts whether or not any key was found.
void APIKeyStore::prefetch(std::function<void()> done)
{
    load(QString::fromLatin1(kGroqAccount), [this, done](const QString &) {
        load(QString::fromLatin1(kOpenAIAccount), [done](const QString &) {
            if (done)
                done();
        });
    });
}

std::optional<QString> APIKeyStore::cached(const QString &account) const
{
    const auto it = m_cache.constFind(account);
    return it == m_cache.constEnd() ? std::nullopt : std::optional(*it);
}

// The three lambdas each fill one half of the route, speech or chat, and the switch combines them.
// The cleanup model is consulted only for the hosted provider; Groq and OpenAI have a fixed chat
// model.
CloudRoute cloudRoute(APIProvider provider, LLMCleanupModel cleanupModel, const RouteInputs &inputs)
{
    CloudRoute route;
    route.provider = provider;
    const auto groqSpeech = [&] {
        // Without a host the endpoint stays empty and hasSpeech() is false, even though the model
        // and the credential are still filled in. Callers must therefore test the endpoint, not
        // the model.
        if (inputs.groqHost)
            route.speechEndpoint
                = CloudHosts::resolved(*inputs.groqHost, QStringLiteral("openai/v1/audio/transcriptions"));
        route.speechModel = QStringLiteral("whisper-large-v3");
        route.speechCredential = Credential::key(inputs.groqKey);
    };
    const auto groqChat = [&] {
        // The base ends in a slash because "chat/completions" is appended to it, giving the path
        // openai/v1/chat/completions.
        if (inputs.groqHost)
            route.chatBase = CloudHosts::resolved(*inputs.groqHost, QStringLiteral("openai/v1/"));
        route.chatModel = modelSent(LLMCleanupModel::GroqLlama70B);
        route.chatCredential = Credential::key(inputs.groqKey);
    };
    const auto openAIChat = [&] {
        if (inputs.openAIHost)
            route.chatBase = CloudHosts::resolved(*inputs.openAIHost, QStringLiteral("v1/"));
        route.chatModel = modelSent(LLMCleanupModel::OpenAIGPT4oMini);
        route.chatCredential = Credential::key(inputs.openAIKey);
    };

    switch (provider) {
    case APIProvider::Hosted:
        // Both the session and the backend's address are needed; if either is missing the user's
        // own keys are used instead.
        if (inputs.session && inputs.hostedBase) {
            route.speechEndpoint
                = CloudHosts::resolved(*inputs.hostedBase, QStringLiteral("groq/audio/transcriptions"));
            route.speechModel = QStringLiteral("whisper-large-v3");
            route.speechCredential = *inputs.session;
            if (cleanupModel == LLMCleanupModel::GroqLlama70B) {
                route.chatBase = CloudHosts::resolved(*inputs.hostedBase, QStringLiteral("groq/"));
                route.chatModel = modelSent(LLMCleanupModel::GroqLlama70B);
                route.chatCredential = *inputs.session;
            } else {
                // Speech and clean-up can go to different hosts with different credentials: with a
                // session and the OpenAI cleanup model, the recording goes to the backend under
                // the session, but the text goes to OpenAI under the user's own key.
                openAIChat();
            }
        } else {
            groqSpeech();
            if (cleanupModel == LLMCleanupModel::GroqLlama70B)
                groqChat();
            else
                openAIChat();
        }
        break;
    case APIProvider::Groq:
        groqSpeech();
        groqChat();
        break;
    case APIProvider::OpenAI:
        if (inputs.openAIHost)
            route.speechEndpoint = CloudHosts::resolved(*inputs.openAIHost, QStringLiteral("v1/audio/transcriptions"));
        route.speechModel = QStringLiteral("whisper-1");
        route.speechCredential = Credential::key(inputs.openAIKey);
        openAIChat();
        break;
    // Leaves the route at its defaults, with empty endpoints, so no cloud call can be built from
    // it.
    case APIProvider::Local: break;
    }
    return route;
}

} // namespace ph::dictation

#include "moc_TranscriptionService.cpp"
