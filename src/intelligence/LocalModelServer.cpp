/*
 * Finds a model server on this computer, sends it prompts and turns its HTTP replies into objects
 * or GenerationErrors. A probe has to succeed first: it stores the address and model that
 * answered, and generate and countTokens fail until then. The requests run through one blocking
 * helper that polls for interruption while it waits. One mutex guards the stored address, limits
 * and findings and is held just long enough to copy or replace them; a second one lets a single
 * generation run at a time. LocalServerModel is a light handle on a server that may be shared,
 * with its own interrupt flag and its own note of how often the server had been lost.
 */
#include "intelligence/LocalModelServer.h"

#include "core/HttpExchange.h"
#include "core/Json.h"
#include "core/Loopback.h"
#include "core/NetworkClient.h"

#include <QEventLoop>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace ph::intelligence {

Q_LOGGING_CATEGORY(lcModelServer, "com.Tarnwick.Mirel.intelligence.LocalModelServer", QtInfoMsg)

namespace {

using OrderedJson = nlohmann::ordered_json;
using Transfer = NetworkClient::Transfer;

// Bounds the replies to a probe, which are a model list and a settings object; generations and
// token counts use the configured bound instead.
constexpr qint64 kSmallReplyBytes = qint64(1024) * 1024;
// The longest an interruption goes unnoticed, more or less, both during a request and while
// waiting for another generation to end.
constexpr std::chrono::milliseconds kInterruptPoll {20};

// The one error text of parse, used for a malformed address as well as for a host elsewhere.
QString notLocalSentence()
{
    return QStringLiteral("The model server must run on this computer: only localhost, 127.0.0.1 and ::1 "
                          "addresses are used.");
}

// One request, blocking the calling thread (never the GUI thread) on an
// event loop of its own until the reply, the deadline or an interruption.
// The answer's headers count toward its size bound and the longest wait
// between two of its bytes, as its body does (core/HttpExchange.h).
template<typename StopNow>
Transfer exchange(const QUrl &url, const QByteArray &method, const std::optional<QByteArray> &body,
                  std::chrono::milliseconds deadline, qint64 maxBytes, std::chrono::milliseconds silence,
                  const StopNow &stop)
{
    // Checked again here: nothing leaves for a host off this computer.
    if (!ph::isLoopbackHost(url.host()) || url.scheme() != u"http") {
        // A refusal looks like a failed transfer, so callers need no separate path for it.
        Transfer refused;
        refused.transportError = APIError::invalidURL();
        return refused;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    HttpExchangeLimits limits;
    limits.deadline = deadline;
    // A silence limit longer than the deadline would have no meaning, so the deadline caps it.
    limits.silence = std::min(deadline, silence);
    // A model writes its whole answer before the first byte of it comes.
    limits.firstByte = deadline;
    limits.maxBytes = maxBytes;
    limits.direct = true;

    QEventLoop loop;
    std::optional<Transfer> result;
    // The callback writes to locals of this function by reference, which holds because the
    // function doesn't return while the loop waits for it. The QPointer turns null once the
    // exchange is deleted, so the watch below can't abort an object that is gone.
    QPointer<HttpExchange> running
        = HttpExchange::start(request, method, body, limits, [&result, &loop](Transfer transfer) {
              result = std::move(transfer);
              loop.quit();
          });
    QTimer watch;
    watch.setInterval(kInterruptPoll);
    // The flags are plain values that wake nobody, so the timer looks at them on every tick. An
    // abort is expected to come back through the callback above, which is what ends the loop.
    QObject::connect(&watch, &QTimer::timeout, &loop, [&stop, running] {
        if (stop.now() && running)
            running->abort();
    });
    watch.start();
    // If the callback already ran inside start, its quit came before exec and had no effect;
    // entering the loop then would wait for a second quit.
    if (!result)
        loop.exec();
    // The loop can also be ended from outside, for instance when its thread is told to quit; the
    // caller then gets a default Transfer.
    return result.value_or(Transfer {});
}

// Callers test the stop flags before they look at the transfer, so an interrupted call reports
// this and not a transport error.
GenerationError cancelled()
{
    return GenerationError {GenerationError::Kind::Other, QStringLiteral("cancelled")};
}

GenerationError noServer()
{
    return GenerationError {GenerationError::Kind::AssetsUnavailable,
                            QStringLiteral("no local model server is available")};
}

// True for a network failure that no limit or abort of ours brought about. A request that merely
// took too long is cut short and so does not count as a lost server.
bool serverGone(const Transfer &transfer)
{
    return transfer.transportError && !transfer.cutShort
        && transfer.transportError->kind() == APIError::Kind::NetworkError;
}

// Call it only with transportError set, as the first test reads it. The size case has to come
// before the general cutShort case, which would otherwise report it as a timeout.
GenerationError transportFailure(const Transfer &transfer)
{
    if (transfer.cutShort && transfer.transportError->kind() == APIError::Kind::DecodingError)
        return GenerationError {GenerationError::Kind::Other, QStringLiteral("the reply was too large")};
    if (transfer.cutShort)
        return GenerationError {GenerationError::Kind::Other,
                                QStringLiteral("the local model server did not answer in time")};
    return GenerationError {GenerationError::Kind::Other, QStringLiteral("the local model server went away")};
}

// Bounded in depth as every JSON we read: a reply nested past the bound is
// no JSON here.
std::optional<Json> parsed(const QByteArray &body)
{
    return json::parse(body);
}

// Gives an empty string for a non-object, a missing key and a value that is no string, so callers
// can chain lookups without testing each step.
QString textAt(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// The model's answer without what some models put around a JSON object:
// a reasoning block, a code fence.
QString bareAnswer(QString content)
{
    // Searches from the end, so everything up to the last closing tag goes; 8 is the length of
    // that tag.
    const qsizetype thought = content.lastIndexOf(QStringLiteral("</think>"));
    if (thought >= 0)
        content = content.mid(thought + 8);
    content = content.trimmed();
    if (content.startsWith(QStringLiteral("```"))) {
        const qsizetype firstBreak = content.indexOf(u'\n');
        const qsizetype closing = content.lastIndexOf(QStringLiteral("```"));
        // Drops the whole first line, which may carry a language name: "```json", a line break,
        // {"a":1}, a line break and "```" leave {"a":1}. With only an opening fence, closing is 0
        // and not behind the break, so the text stays as it is.
        if (firstBreak > 0 && closing > firstBreak)
            content = content.mid(firstBreak + 1, closing - firstBreak - 1).trimmed();
    }
    return content;
}

// Builds the JSON schema recursively. The ordered JSON type keeps the properties in declaration
// order, where the default type would sort them by name. Every property is required and others are
// ruled out, which is stricter than matchesSchema, where extra properties pass.
OrderedJson schemaObject(const GenerationSchema &schema)
{
    OrderedJson properties = OrderedJson::object();
    OrderedJson required = OrderedJson::array();
    for (const SchemaProperty &property : schema.properties) {
        const std::string name = property.name.toStdString();
        OrderedJson value = OrderedJson::object();
        switch (property.type) {
        case SchemaProperty::Type::String: value["type"] = "string"; break;
        case SchemaProperty::Type::StringList:
            value["type"] = "array";
            value["items"] = OrderedJson {{"type", "string"}};
            break;
        case SchemaProperty::Type::ObjectList:
            value["type"] = "array";
            // Without an element schema the items get an empty schema, which in JSON Schema
            // accepts any value.
            value["items"] = property.element ? schemaObject(*property.element) : OrderedJson::object();
            break;
        }
        value["description"] = property.description.toStdString();
        properties[name] = std::move(value);
        required.push_back(name);
    }
    OrderedJson object = OrderedJson::object();
    object["type"] = "object";
    object["properties"] = std::move(properties);
    object["required"] = std::move(required);
    object["additionalProperties"] = false;
    return object;
}

std::optional<int> contextSizeIn(const Json &props)
{
    if (!props.is_object())
        return std::nullopt;
    const auto settings = props.find("default_generation_settings");
    // The nested settings object is asked first and the top level second. The pointers lead into
    // props and last no longer than it does.
    for (const Json *holder : {settings != props.end() ? &*settings : nullptr, &props}) {
        if (!holder || !holder->is_object())
            continue;
        const auto size = holder->find("n_ctx");
        // Zero, negative and non-integer sizes are passed over as unknown. The cap keeps a huge
        // 64-bit number within the range of int.
        if (size != holder->end() && size->is_number_integer() && size->get<long long>() > 0)
            return int(std::min<long long>(size->get<long long>(), 1'000'000'000));
    }
    return std::nullopt;
}

} // namespace

// Addresses ----------------------------------------------------------------

namespace ModelServerAddress {

// The order matters: probe asks them one after the other and settles on the first that lists a
// model.
QList<QUrl> defaults()
{
    return {QUrl(QStringLiteral("http://127.0.0.1:8080/")), QUrl(QStringLiteral("http://127.0.0.1:11434/"))};
}

Expected<QList<QUrl>, QString> parse(const QString &setting)
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return defaults();
    QString withScheme = text;
    bool allDigits = !text.isEmpty();
    for (const QChar c : text)
        allDigits = allDigits && c.isDigit();
    // A bare number is a port on this computer. It has to be caught first, or it would be read as
    // a host name.
    if (allDigits)
        withScheme = QStringLiteral("http://127.0.0.1:") + text;
    else if (!text.contains(QStringLiteral("://")))
        withScheme = QStringLiteral("http://") + text;
    QUrl url(withScheme, QUrl::StrictMode);
    // An https address is refused here too, as exchange sends plain http only.
    if (!url.isValid() || url.scheme() != QStringLiteral("http") || url.host().isEmpty() || !url.userInfo().isEmpty()
        || url.hasQuery() || url.hasFragment())
        return notLocalSentence();
    if (!ph::isLoopbackHost(url.host()))
        return notLocalSentence();
    // "localhost" is never looked up: it is this computer's IPv4 loopback.
    if (url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        url.setHost(QStringLiteral("127.0.0.1"));
    // Writes the default port of http into the address, so that it is explicit in what is stored.
    if (url.port() < 0)
        url.setPort(80);
    QString path = url.path();
    // The closing slash matters to QUrl::resolved, which replaces whatever follows the last slash:
    // "v1/models" resolved against "/api" gives "/v1/models", against "/api/" it gives
    // "/api/v1/models".
    if (!path.endsWith(u'/'))
        path += u'/';
    // The routes are the server's own; a "/v1" typed with the address is
    // the same server.
    if (path.endsWith(QStringLiteral("/v1/")))
        path.chop(3);
    url.setPath(path);
    return QList<QUrl> {url};
}

} // namespace ModelServerAddress

// The server ----------------------------------------------------------------

LocalModelServer::LocalModelServer(QString address)
    : LocalModelServer(std::move(address), Limits())
{ }

// The address is kept as typed. It is parsed at each probe, and a bad one shows up there as
// NotLocal.
LocalModelServer::LocalModelServer(QString address, Limits limits)
    : m_address(std::move(address))
    , m_limits(limits)
{ }

// Takes effect at the next probe; until then requests still go to the server found before.
void LocalModelServer::setAddress(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    m_address = address;
}

QString LocalModelServer::address() const
{
    QMutexLocker lock(&m_mutex);
    return m_address;
}

// Requests copy the limits when they start, so one already running keeps the old values.
void LocalModelServer::setLimits(const Limits &limits)
{
    QMutexLocker lock(&m_mutex);
    m_limits = limits;
}

ModelAvailability LocalModelServer::availability() const
{
    QMutexLocker lock(&m_mutex);
    return m_availability;
}

// Hands out a copy, so a request keeps a consistent address and model even if a probe or a loss
// replaces them meanwhile.
std::optional<LocalModelServer::Found> LocalModelServer::found() const
{
    QMutexLocker lock(&m_mutex);
    return m_found;
}

// Clears both findings under one lock, so that no reader sees an available model without a server.
// Calls then fail at once with noServer until a probe finds one again.
void LocalModelServer::lost()
{
    {
        QMutexLocker lock(&m_mutex);
        m_availability = ModelAvailability::notAvailable(ModelAvailability::Reason::NoServer);
        m_found.reset();
    }
    // Handles compare this count with the one they noted at their last probe.
    ++m_losses;
    qCWarning(lcModelServer, "The local model server went away");
}

// Works on copies and locals and publishes the outcome once at the end, so the mutex is not held
// during network waits and other threads see the previous findings until then.
ModelAvailability LocalModelServer::probe(const std::atomic_bool &interrupted)
{
    const Stop stop {interrupted, m_closing};
    QString address;
    Limits limits;
    {
        QMutexLocker lock(&m_mutex);
        address = m_address;
        limits = m_limits;
    }
    using Reason = ModelAvailability::Reason;
    ModelAvailability result = ModelAvailability::notAvailable(Reason::NoServer);
    std::optional<Found> found;
    const auto candidates = ModelServerAddress::parse(address);
    if (!candidates) {
        result = ModelAvailability::notAvailable(Reason::NotLocal);
    } else {
        for (const QUrl &base : *candidates) {
            // Tested before each address, so after an interruption no further one is asked.
            if (stop.now())
                break;
            const Transfer models = exchange(base.resolved(QUrl(QStringLiteral("v1/models"))), "GET", std::nullopt,
                                             limits.probe, kSmallReplyBytes, limits.silence, stop);
            if (models.transportError)
                continue; // nothing answers here
            if (models.status == 503) {
                // Something answers here and is loading, so the search ends instead of moving on
                // to the next address.
                result = ModelAvailability::notAvailable(Reason::ModelNotReady);
                break;
            }
            const std::optional<Json> list = models.status == 200 ? parsed(models.body) : std::nullopt;
            if (!list || !list->is_object() || !list->contains("data") || !(*list)["data"].is_array()) {
                // Some other program may hold this port, so the search goes on. The reason stands
                // unless a later address gives an answer of its own.
                result = ModelAvailability::notAvailable(Reason::ServerError);
                continue;
            }
            QString model;
            // The first entry with a usable id is the model; entries without one are skipped.
            for (const Json &entry : (*list)["data"]) {
                model = textAt(entry, "id").trimmed();
                if (!model.isEmpty())
                    break;
            }
            if (model.isEmpty()) {
                result = ModelAvailability::notAvailable(Reason::NoModel);
                break;
            }
            Found here {base, model, std::nullopt, false};
            // Optional knowledge: a server that doesn't offer this route, or gives no usable size,
            // is still available, just without a context size and with estimated token counts.
            const Transfer props = exchange(base.resolved(QUrl(QStringLiteral("props"))), "GET", std::nullopt,
                                            limits.probe, kSmallReplyBytes, limits.silence, stop);
            if (!props.transportError && props.status == 200) {
                if (const auto value = parsed(props.body)) {
                    here.contextSize = contextSizeIn(*value);
                    // A readable context size is also taken as the sign that the server has the
                    // "tokenize" route, which countTokens then relies on.
                    here.tokenizer = here.contextSize.has_value();
                }
            }
            found = here;
            result = ModelAvailability::ready(model);
            break;
        }
    }
    {
        // Both are replaced together, so availability and the stored server agree for any reader.
        QMutexLocker lock(&m_mutex);
        m_availability = result;
        m_found = found;
    }
    // found is set wherever the result is ready, so it may be dereferenced in this branch, and
    // unavailable in the other.
    if (result.available())
        qCInfo(lcModelServer, "A local model server answers (context %s, %s)",
               found->contextSize ? qPrintable(QString::number(*found->contextSize)) : "unknown",
               found->tokenizer ? "counted tokens" : "estimated tokens");
    else {
        // Summaries are written from the transcript meanwhile: information,
        // with what would change it.
        const char *why = [&] {
            switch (*result.unavailable) {
            case ModelAvailability::Reason::NoServer: return "none answers on this computer";
            case ModelAvailability::Reason::NotLocal: return "its address is not on this computer";
            case ModelAvailability::Reason::NoModel: return "the server has no model";
            case ModelAvailability::Reason::ModelNotReady: return "the server is still loading its model";
            case ModelAvailability::Reason::ServerError: return "the server does not answer as a model server";
            case ModelAvailability::Reason::NotChecked:
            case ModelAvailability::Reason::Other: break;
            }
            return "it could not be asked";
        }();
        qCInfo(lcModelServer,
               "No local model server to write summaries (%s): they are written from the transcript until one "
               "runs (the README says how to run one)",
               why);
    }
    return result;
}

// Holds the generation lock from here to the decoded reply, network wait included. Token counts
// don't take that lock and can run beside a generation.
Expected<Json, GenerationError> LocalModelServer::generate(const QString &instructions, const QString &prompt,
                                                           const GenerationSchema &schema, int maximumResponseTokens,
                                                           const std::atomic_bool &interrupted)
{
    const Stop stop {interrupted, m_closing};
    if (stop.now())
        return cancelled();
    // One generation at a time; a waiting one still hears its interruption.
    while (!m_generation.tryLock(int(kInterruptPoll.count()))) {
        if (stop.now())
            return cancelled();
    }
    // The loop above left the mutex locked; adopting it adds no second lock and unlocks on each
    // return below.
    const std::unique_lock<QMutex> one(m_generation, std::adopt_lock);
    // Read after the wait, because the generation that ran before may have found the server gone.
    const std::optional<Found> server = found();
    if (!server)
        return noServer();
    Limits limits;
    {
        QMutexLocker lock(&m_mutex);
        limits = m_limits;
    }
    const QByteArray body = chatRequestBody(server->model, instructions, prompt, schema, maximumResponseTokens);
    const Transfer reply = exchange(server->base.resolved(QUrl(QStringLiteral("v1/chat/completions"))), "POST", body,
                                    limits.generation, limits.maxReplyBytes, limits.silence, stop);
    // Has to come before the transport error: an aborted request fails as well, and would be
    // reported as a failure of the server.
    if (stop.now())
        return cancelled();
    if (reply.transportError) {
        // A timeout or an oversized reply leaves the server in place; only a broken connection
        // clears it for everyone.
        if (serverGone(reply))
            lost();
        return transportFailure(reply);
    }
    return decodeChatReply(reply.status, reply.body);
}

Expected<int, GenerationError> LocalModelServer::countTokens(const QString &text, const std::atomic_bool &interrupted)
{
    const Stop stop {interrupted, m_closing};
    if (stop.now())
        return cancelled();
    const std::optional<Found> server = found();
    if (!server)
        return noServer();
    // Counts UTF-16 units and rounds up, so any text that is not empty counts at least one token.
    // No request is made on this path.
    if (!server->tokenizer)
        return int(std::ceil(double(text.size()) / kEstimatedCharactersPerToken));
    Limits limits;
    {
        QMutexLocker lock(&m_mutex);
        limits = m_limits;
    }
    const QByteArray body = QByteArray::fromStdString(Json {{"content", text.toStdString()}}.dump());
    const Transfer reply = exchange(server->base.resolved(QUrl(QStringLiteral("tokenize"))), "POST", body, limits.count,
                                    limits.maxReplyBytes, limits.silence, stop);
    if (stop.now())
        return cancelled();
    if (reply.transportError) {
        if (serverGone(reply))
            lost();
        return transportFailure(reply);
    }
    const std::optional<Json> value = reply.status == 200 ? parsed(reply.body) : std::nullopt;
    // A bad reply is an error and does not fall back to the estimate, so the caller can tell a
    // count from a failure.
    if (!value || !value->is_object() || !value->contains("tokens") || !(*value)["tokens"].is_array())
        return GenerationError {GenerationError::Kind::Other,
                                QStringLiteral("the server did not count tokens (HTTP %1)").arg(reply.status)};
    return int((*value)["tokens"].size());
}

// For requests with the caller's own deadline and size bound; the silence limit alone comes from
// the settings. It needs no earlier probe, and a failure here doesn't mark the server as lost.
NetworkClient::Transfer LocalModelServer::send(const QUrl &url, const QByteArray &method,
                                               const std::optional<QByteArray> &body,
                                               std::chrono::milliseconds deadline, qint64 maxBytes,
                                               const std::atomic_bool &interrupted)
{
    std::chrono::milliseconds silence;
    {
        QMutexLocker lock(&m_mutex);
        silence = m_limits.silence;
    }
    return exchange(url, method, body, deadline, maxBytes, silence, Stop {interrupted, m_closing});
}

// Compact text of the same object that chatRequestBody puts into response_format.
QByteArray LocalModelServer::jsonSchema(const GenerationSchema &schema)
{
    return QByteArray::fromStdString(schemaObject(schema).dump());
}

// Goes into the user message and is also what schemaTokens counts, so a change of the wording
// reaches both.
QString LocalModelServer::schemaNote(const GenerationSchema &schema)
{
    return QStringLiteral("Answer with one JSON object that follows this JSON schema:\n")
        + QString::fromUtf8(jsonSchema(schema));
}

// The schema is sent twice: as text at the end of the user message and as response_format. A
// server that ignores the second still shows it to the model.
QByteArray LocalModelServer::chatRequestBody(const QString &model, const QString &instructions, const QString &prompt,
                                             const GenerationSchema &schema, int maximumResponseTokens)
{
    // No temperature and no sampling settings: the server's own.
    OrderedJson body = OrderedJson::object();
    body["model"] = model.toStdString();
    body["messages"] = OrderedJson::array(
        {OrderedJson {{"role", "system"}, {"content", instructions.toStdString()}},
         OrderedJson {{"role", "user"},
                      {"content", (prompt + QStringLiteral("\n\n") + schemaNote(schema)).toStdString()}}});
    body["max_tokens"] = maximumResponseTokens;
    // Asks for the reply in one piece, since decodeChatReply parses the body as a single JSON
    // document.
    body["stream"] = false;
    body["response_format"] = OrderedJson {
        {"type", "json_schema"},
        {"json_schema",
         OrderedJson {{"name", schema.name.toStdString()}, {"strict", true}, {"schema", schemaObject(schema)}}}};
    return QByteArray::fromStdString(body.dump());
}

// Sorts error statuses first, then unwraps the answer step by step. Whether the object fills the
// schema is not tested here; LanguageModelSession::respond does that afterwards.
Expected<Json, GenerationError> LocalModelServer::decodeChatReply(int status, const QByteArray &body)
{
    using Kind = GenerationError::Kind;
    const std::optional<Json> value = parsed(body);
    if (status < 200 || status > 299) {
        // {"error": {"type": ..., "message": ...}} from both servers; the
        // message is the server's own and is not logged.
        Json error = value && value->is_object() && value->contains("error") ? (*value)["error"] : Json();
        const QString type = error.is_object() ? textAt(error, "type") : QString();
        const QString message = (error.is_object()       ? textAt(error, "message")
                                     : error.is_string() ? QString::fromStdString(error.get<std::string>())
                                                         : QString())
                                    .toLower();
        const QString detail = QStringLiteral("HTTP %1%2")
                                   .arg(status)
                                   .arg(type.isEmpty() ? QString() : QString(QStringLiteral(" ") + type));
        // Tested before the status, so an overflow is recognised under whichever error code it
        // arrives. The message is lower-cased above, so these phrases must be lower case.
        if (type == QStringLiteral("exceed_context_size_error") || message.contains(QStringLiteral("context size"))
            || message.contains(QStringLiteral("context length")) || message.contains(QStringLiteral("context window")))
            return GenerationError {Kind::ContextOverflow, detail};
        if (status == 429)
            return GenerationError {Kind::Throttled, detail};
        // During a generation 503 is read as a busy server, while a probe reads it as a model
        // still loading.
        if (status == 503)
            return GenerationError {Kind::Concurrent, detail};
        return GenerationError {Kind::Other, detail};
    }
    if (!value || !value->is_object())
        return GenerationError {Kind::DecodingFailure, QStringLiteral("the reply is not JSON")};
    const auto choices = value->find("choices");
    // The order counts: the first element may be looked at only once the value is known to be an
    // array that isn't empty.
    if (choices == value->end() || !choices->is_array() || choices->empty() || !(*choices)[0].is_object())
        return GenerationError {Kind::DecodingFailure, QStringLiteral("the reply has no answer")};
    const Json &choice = (*choices)[0];
    // value() throws on anything but an object, which the test above rules out. A missing message
    // becomes null, and textAt reads that as empty text.
    const Json message = choice.value("message", Json());
    if (!textAt(message, "refusal").isEmpty())
        return GenerationError {Kind::Refusal, QStringLiteral("the model declined")};
    // An answer cut at its token limit is not a whole object: the prompt
    // and the answer did not fit.
    if (textAt(choice, "finish_reason") == QStringLiteral("length"))
        return GenerationError {Kind::ContextOverflow, QStringLiteral("the answer reached its token limit")};
    // Missing content comes out empty, fails to parse and ends as a DecodingFailure.
    const QString content = bareAnswer(textAt(message, "content"));
    const std::optional<Json> object = parsed(content.toUtf8());
    if (!object || !object->is_object())
        return GenerationError {Kind::DecodingFailure, QStringLiteral("the answer is not a JSON object")};
    return *object;
}

// One instance for the process, created on the first call. Sharing it is what makes the generation
// lock hold across all handles.
std::shared_ptr<LocalModelServer> LocalModelServer::shared()
{
    static const std::shared_ptr<LocalModelServer> server = std::make_shared<LocalModelServer>();
    return server;
}

// The handle ----------------------------------------------------------------

class LocalServerModel::Session : public LanguageModelSession
{
public:
    // Keeps a reference to the handle, which must therefore outlive its sessions.
    Session(LocalServerModel &model, QString instructions)
        : m_model(model)
        , m_instructions(std::move(instructions))
    { }

protected:
    Expected<Json, GenerationError> generate(const QString &prompt, const GenerationSchema &schema,
                                             int maximumResponseTokens, const QString &) override
    {
        // Sends the instructions and this prompt alone; earlier prompts and answers of the session
        // are not repeated. The interrupt flag is the handle's, so one interruption reaches all
        // its sessions.
        return m_model.m_server->generate(m_instructions, prompt, schema, maximumResponseTokens, m_model.m_interrupted);
    }

private:
    LocalServerModel &m_model;
    QString m_instructions;
};

// The count is read through m_server, as the parameter has been moved from by then. Members are
// initialised in declaration order, so m_server has to be declared before m_lossesAtProbe.
LocalServerModel::LocalServerModel(std::shared_ptr<LocalModelServer> server)
    : m_server(std::move(server))
    , m_lossesAtProbe(m_server->losses())
{ }

ModelAvailability LocalServerModel::availability() const
{
    return m_server->availability();
}

ModelAvailability LocalServerModel::probe()
{
    // Noted before probing, so a loss that happens while the probe runs still counts as one since
    // the probe.
    m_lossesAtProbe = m_server->losses();
    return m_server->probe(m_interrupted);
}

// Just sets the flag; a call in flight notices it at its next poll. The flag stays set, and later
// calls end at their first check, until it is switched off.
void LocalServerModel::interrupt(bool on)
{
    m_interrupted = on;
}

// A server that is closing counts as lost too, even if no request has failed.
bool LocalServerModel::lostSinceProbe() const
{
    return m_server->losses() != m_lossesAtProbe.load() || m_server->isClosing();
}

std::unique_ptr<LanguageModelSession> LocalServerModel::openSession(Guardrails, const QString &instructions)
{
    // A model server has no safety settings to choose between.
    return std::make_unique<Session>(*this, instructions);
}

// None both when no server was found and when the one found didn't tell its size.
std::optional<int> LocalServerModel::contextSize() const
{
    const auto found = m_server->found();
    return found ? found->contextSize : std::nullopt;
}

Expected<int, GenerationError> LocalServerModel::instructionTokens(const QString &instructions)
{
    return m_server->countTokens(instructions, m_interrupted);
}

// Counts the text that is really sent with the prompt, not the shorter form from describe().
Expected<int, GenerationError> LocalServerModel::schemaTokens(const GenerationSchema &schema)
{
    return m_server->countTokens(LocalModelServer::schemaNote(schema), m_interrupted);
}

Expected<int, GenerationError> LocalServerModel::promptTokens(const QString &prompt)
{
    return m_server->countTokens(prompt, m_interrupted);
}

// Each call gives a new handle with its own interrupt flag, so stopping one user of the model
// leaves the others running.
std::unique_ptr<LanguageModel> makeSystemLanguageModel()
{
    return std::make_unique<LocalServerModel>(LocalModelServer::shared());
}

} // namespace ph::intelligence
