/*
 * Answers speech and chat requests for three services through one speech and one chat handler,
 * registered per service on the shared DevServer. A request is counted, checked for its bearer
 * token and then for its form, and only then answered. Speech keeps the upload for lastUpload()
 * and lets its loudness choose the text; chat echoes the user message unless chatAnswer is set.
 * The public fields are read at each request, so a change applies from the next one. Replies
 * queued by failNext bypass the handlers, so they change neither the counters nor the last upload.
 */
#include "devserver/DictationCloudRoutes.h"

#include "devserver/Backend.h"
#include "devserver/JsonReplies.h"

#include <QRegularExpression>
#include <QtEndian>

#include <nlohmann/json.hpp>

#include <cmath>

namespace ph::devserver {
namespace {

using nlohmann::json;

Reply error(int status, const char *message)
{
    return jsonReply(status, json {{"error", {{"message", message}}}});
}

// The RMS of a 16 kHz mono 16-bit WAV's samples, or none when the file is not one.
std::optional<double> wavRms(const QByteArray &file)
{
    // Only the plain 44-byte header is accepted: a file with another chunk before "data" is
    // refused. The size test comes first because the reads below use fixed offsets.
    if (file.size() < 44 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE" || file.mid(36, 4) != "data")
        return std::nullopt;
    const uchar *bytes = reinterpret_cast<const uchar *>(file.constData());
    // In order: PCM format, one channel, 16000 samples a second, 16 bits a sample.
    if (qFromLittleEndian<quint16>(bytes + 20) != 1 || qFromLittleEndian<quint16>(bytes + 22) != 1
        || qFromLittleEndian<quint32>(bytes + 24) != 16000 || qFromLittleEndian<quint16>(bytes + 34) != 16)
        return std::nullopt;
    const quint32 count = qFromLittleEndian<quint32>(bytes + 40);
    // The sum is made in 64 bits so that a huge length cannot wrap. Cut-off files and files with
    // trailing bytes both fail.
    if (qint64(count) + 44 != file.size())
        return std::nullopt;
    double sum = 0;
    const quint32 samples = count / 2;
    for (quint32 i = 0; i < samples; ++i) {
        // Scales a sample to -1...1, the range loudRms is given in: 16384 becomes 0.5, and a file
        // of only such samples has an RMS of 0.5.
        const double sample = qFromLittleEndian<qint16>(bytes + 44 + 2 * i) / 32768.0;
        sum += sample * sample;
    }
    // A file without samples counts as silence instead of dividing by zero.
    return samples == 0 ? 0.0 : std::sqrt(sum / samples);
}

} // namespace

DictationCloudRoutes::DictationCloudRoutes(DevServer &server, Backend &backend, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_backend(backend)
{
    // The handlers capture this object, so it must live as long as the server may call them.
    // path() supplies the route here and in failNext, which keeps the two in step.
    for (Service service : {Service::Groq, Service::OpenAI, Service::Hosted}) {
        server.route("POST", path(service, Endpoint::Speech),
                     [this, service](const Request &request) { return speech(service, request); });
        server.route("POST", path(service, Endpoint::Chat),
                     [this, service](const Request &request) { return chat(service, request); });
    }
}

QString DictationCloudRoutes::path(Service service, Endpoint endpoint)
{
    const QString tail
        = endpoint == Endpoint::Speech ? QStringLiteral("audio/transcriptions") : QStringLiteral("chat/completions");
    switch (service) {
    case Service::Groq: return QStringLiteral("/groq/openai/v1/") + tail;
    case Service::OpenAI: return QStringLiteral("/openai/v1/") + tail;
    case Service::Hosted: break;
    }
    return QStringLiteral("/api/dictation/groq/") + tail;
}

// One call covers one request, whatever token that request carries; two calls fail the next two in
// order.
void DictationCloudRoutes::failNext(Service service, Endpoint endpoint, int status, const QByteArray &body)
{
    m_server.enqueue("POST", path(service, endpoint), Reply::json(status, body));
}

void DictationCloudRoutes::failNext(Service service, Endpoint endpoint, Failure failure)
{
    if (failure == Failure::Stalled) {
        // The answer would come long after any client's deadline.
        Reply reply = Reply::json(200, R"({"text":"late"})");
        reply.delay = std::chrono::seconds(30);
        m_server.enqueue("POST", path(service, endpoint), reply);
        return;
    }
    // The status stays 200, so a client notices the failure only by parsing the body. The explicit
    // type replaces the server's JSON default.
    Reply reply = Reply::json(200, "<html><body>Bad gateway</body></html>");
    reply.headers = {{"Content-Type", "text/html"}};
    m_server.enqueue("POST", path(service, endpoint), reply);
}

bool DictationCloudRoutes::authorised(Service service, const Request &request) const
{
    switch (service) {
    case Service::Groq: return request.header("authorization") == "Bearer " + groqKey.toUtf8();
    case Service::OpenAI: return request.header("authorization") == "Bearer " + openAIKey.toUtf8();
    case Service::Hosted: break;
    }
    return m_backend.bearerEmail(request).has_value();
}

QMap<QString, QByteArray> DictationCloudRoutes::formParts(const Request &request)
{
    static const QRegularExpression boundaryPattern(QStringLiteral("boundary=(\\S+)"));
    const QRegularExpressionMatch match = boundaryPattern.match(QString::fromLatin1(request.header("content-type")));
    if (!match.hasMatch())
        return {};
    // For "boundary=XY" the parts are separated by "--XY" and the form ends with "--XY--".
    const QByteArray delimiter = "--" + match.captured(1).toLatin1();
    QMap<QString, QByteArray> parts;
    qsizetype at = request.body.indexOf(delimiter);
    while (at >= 0) {
        qsizetype start = at + delimiter.size();
        if (request.body.mid(start, 2) == "--")
            break;
        start += 2; // CRLF
        // The line break before a delimiter belongs to the delimiter, so it is left out of the
        // part and file bytes stay exact. A form without its closing delimiter yields no parts at
        // all.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            return {};
        const QByteArray part = request.body.mid(start, next - start);
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return {};
        static const QRegularExpression namePattern(QStringLiteral("name=\"([^\"]*)\""));
        const QRegularExpressionMatch name = namePattern.match(QString::fromUtf8(part.left(headerEnd)));
        // The 4 skips the blank line after the part's headers. A part without a name is dropped,
        // and a repeated name keeps its last value.
        if (name.hasMatch())
            parts.insert(name.captured(1), part.mid(headerEnd + 4));
        // Steps over the line break so that at is again on the delimiter's first dash.
        at = next + 2;
    }
    return parts;
}

Reply DictationCloudRoutes::speech(Service service, const Request &request)
{
    // Counted before the checks, so requests answered 401 or 400 are included.
    ++m_speechRequests;
    if (!authorised(service, request))
        return error(401, "Invalid API Key");
    const QMap<QString, QByteArray> parts = formParts(request);
    if (!parts.contains(QStringLiteral("file")) || !parts.contains(QStringLiteral("model")))
        return error(400, "A multipart form with a model and a file is required");
    // Stored before the WAV check, so a refused file can still be inspected, with an RMS of 0.
    // hasPrompt tells an empty prompt from a missing one, which both read as empty text.
    m_lastUpload = Upload {QString::fromUtf8(parts.value(QStringLiteral("model"))),
                           QString::fromUtf8(parts.value(QStringLiteral("prompt"))),
                           parts.contains(QStringLiteral("prompt")), parts.value(QStringLiteral("file")), 0};
    const std::optional<double> rms = wavRms(m_lastUpload.file);
    if (!rms)
        return error(400, "The file must be a 16 kHz mono 16-bit WAV");
    m_lastUpload.rms = *rms;
    // An RMS equal to loudRms already counts as sound. Below it the text is a single space, not an
    // empty string.
    return jsonReply(200, json {{"text", *rms >= loudRms ? transcript.toStdString() : std::string(" ")}});
}

Reply DictationCloudRoutes::chat(Service service, const Request &request)
{
    ++m_chatRequests;
    if (!authorised(service, request))
        return error(401, "Invalid API Key");
    // With exceptions off, broken JSON gives a discarded value, which fails is_object() and ends
    // in the 400.
    const json body = json::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("messages") || !body["messages"].is_array() || !body.contains("model"))
        return error(400, "A model and messages are required");
    // Answered before the messages are read, so chatAnswer is not called for a key test.
    if (body.value("max_tokens", 0) == 1)
        return jsonReply(200, json {{"choices", json::array({{{"message", {{"content", "H"}}}}})}});
    QString system;
    QString user;
    // The last message of each role wins, and messages whose content is not a string are skipped.
    for (const json &message : body["messages"]) {
        if (!message.is_object() || !message.contains("content") || !message["content"].is_string())
            continue;
        const QString content = QString::fromStdString(message["content"].get<std::string>());
        if (message.value("role", "") == "system")
            system = content;
        else if (message.value("role", "") == "user")
            user = content;
    }
    const QString answer = chatAnswer ? chatAnswer(system, user) : user;
    return jsonReply(
        200,
        json {{"choices", json::array({{{"message", {{"role", "assistant"}, {"content", answer.toStdString()}}}}})}});
}

} // namespace ph::devserver

#include "moc_DictationCloudRoutes.cpp"
