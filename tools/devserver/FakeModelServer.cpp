/*
 * Imitates a local language-model server: model list, settings, tokenizing, chat completions and
 * embeddings in two formats. The constructor starts a DevServer of its own, whose handlers read
 * this object's switches at each request, so a change applies from the next one. A chat request is
 * unpacked into a Chat, recorded, and paired with a Step from the script, the responder or the
 * requested schema; reply() turns that step into the HTTP answer. Embeddings are computed from the
 * words of the text, so equal input gives equal vectors. goAway() destroys the server, and nothing
 * is served afterwards.
 */
#include "devserver/FakeModelServer.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

namespace ph::devserver {

namespace {

using Json = FakeModelServer::Json;

QByteArray dumped(const Json &value)
{
    return QByteArray::fromStdString(value.dump());
}

// Arrays inside each other, `depth` deep.
QByteArray nested(qsizetype depth)
{
    // A depth of 3 gives "[[[]]]". Building plain text costs two bytes a level and needs no JSON
    // value of that depth.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Returns empty text for a missing key, another type or a body that did not parse, so callers can
// pass a parse result unchecked.
QString textOf(const Json &value, const char *key)
{
    if (!value.is_object() || !value.contains(key) || !value[key].is_string())
        return {};
    return QString::fromStdString(value[key].get<std::string>());
}

Json errorBody(int code, const char *type, const char *message)
{
    return Json {{"error", {{"code", code}, {"type", type}, {"message", message}}}};
}

// The usage numbers are fixed and do not follow the content. finishReason tells the client whether
// the answer ended by itself ("stop") or ran into its limit ("length").
Json completion(const QString &model, const std::string &content, const char *finishReason)
{
    return Json {{"id", "chatcmpl-1"},
                 {"object", "chat.completion"},
                 {"model", model.toStdString()},
                 {"choices",
                  Json::array({Json {{"index", 0},
                                     {"message", {{"role", "assistant"}, {"content", content}}},
                                     {"finish_reason", finishReason}}})},
                 {"usage", {{"prompt_tokens", 100}, {"completion_tokens", 50}, {"total_tokens", 150}}}};
}

} // namespace

FakeModelServer::FakeModelServer(QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<DevServer>())
{
    m_server->listen();
    // Kept apart from the server because baseUrl() must still give the old address after goAway()
    // has destroyed it.
    m_port = m_server->port();
    // Gives the 503 to send while loading, or nothing when the request may go on. The handlers
    // copy this lambda, since it is local to the constructor.
    const auto loading = [this]() -> std::optional<Reply> {
        if (!m_loading)
            return std::nullopt;
        return Reply::json(503, dumped(errorBody(503, "unavailable_error", "Loading model")));
    };
    m_server->route("GET", QStringLiteral("/v1/models"), [this, loading](const Request &) {
        // Counted before the loading check, so a client that polls until the model is ready is
        // counted at each try.
        ++m_modelRequests;
        if (const auto busy = loading())
            return *busy;
        Json data = Json::array();
        for (const QString &model : m_models)
            data.push_back(Json {{"id", model.toStdString()}, {"object", "model"}, {"owned_by", "local"}});
        return Reply::json(200, dumped(Json {{"object", "list"}, {"data", data}}));
    });
    m_server->route("GET", QStringLiteral("/props"), [this, loading](const Request &) {
        // Comes before the loading check: with these routes off, the answer is 404 even while
        // loading.
        if (!m_llamaRoutes)
            return Reply::json(404, "404 page not found");
        if (const auto busy = loading())
            return *busy;
        return Reply::json(200,
                           dumped(Json {{"default_generation_settings", {{"n_ctx", m_contextSize}}},
                                        {"total_slots", 1},
                                        {"model_path", "/models/model.gguf"}}));
    });
    m_server->route("POST", QStringLiteral("/tokenize"), [this](const Request &request) {
        if (!m_llamaRoutes)
            return Reply::json(404, "404 page not found");
        ++m_tokenizeRequests;
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        const QString content = textOf(body, "content");
        // Rounds up, so 10 characters at 4 per token make 3 tokens, and empty text makes none. The
        // ids are just 1 to count; only their number carries meaning.
        const int count = int(std::ceil(double(content.size()) / m_charactersPerToken));
        Json tokens = Json::array();
        for (int i = 0; i < count; ++i)
            tokens.push_back(i + 1);
        return Reply::json(200, dumped(Json {{"tokens", tokens}}));
    });
    m_server->route("POST", QStringLiteral("/v1/chat/completions"),
                    [this](const Request &request) { return chat(request); });
    m_server->route("POST", QStringLiteral("/v1/embeddings"), [this](const Request &request) {
        // Checked before embeddings() runs, so these 404s are not counted as embedding requests.
        // "/api/embed" does not depend on this switch.
        if (!m_openAIEmbeddings)
            return Reply::json(404, "404 page not found");
        return embeddings(request, false);
    });
    m_server->route("POST", QStringLiteral("/api/embed"),
                    [this](const Request &request) { return embeddings(request, true); });
}

// The first word of a group stands for all its words in embeddings(). No word is in two groups,
// which keeps the replacement there independent of the groups' order.
QList<QStringList> FakeModelServer::meaningGroups()
{
    return {
        {QStringLiteral("cost"), QStringLiteral("price"), QStringLiteral("fee"), QStringLiteral("expense")},
        {QStringLiteral("buy"), QStringLiteral("purchase"), QStringLiteral("acquire")},
        {QStringLiteral("car"), QStringLiteral("automobile"), QStringLiteral("vehicle")},
        {QStringLiteral("begin"), QStringLiteral("start"), QStringLiteral("kickoff")},
        {QStringLiteral("client"), QStringLiteral("customer"), QStringLiteral("buyer")},
        {QStringLiteral("contract"), QStringLiteral("agreement")},
        {QStringLiteral("problem"), QStringLiteral("issue"), QStringLiteral("bug")},
    };
}

Reply FakeModelServer::embeddings(const Request &request, bool ollama)
{
    ++m_embeddingRequests;
    if (m_loading)
        return Reply::json(503, dumped(errorBody(503, "unavailable_error", "Loading model")));
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const QString model = textOf(body, "model");
    // The model must be listed and have "embed" in its name. A body that did not parse has an
    // empty model and stops here, so the code below can rely on an object.
    if (!m_models.contains(model) || !model.contains(QStringLiteral("embed")))
        return Reply::json(400, dumped(errorBody(400, "invalid_request_error", "the model does not embed")));
    // The set reply goes out unchanged, but only after the loading and model checks.
    if (m_embeddingReply)
        return Reply::json(200, *m_embeddingReply);
    // An entry that is not a string becomes empty text rather than being skipped, so vector i
    // still belongs to input i. Empty text gives a vector of zeros.
    QStringList texts;
    if (body.contains("input") && body["input"].is_string())
        texts.append(textOf(body, "input"));
    else if (body.contains("input") && body["input"].is_array())
        for (const Json &text : body["input"])
            texts.append(text.is_string() ? QString::fromStdString(text.get<std::string>()) : QString());
    // Each word lands on the dimension of its meaning group (or of itself),
    // with a sign: a stand-in for a model, alike for alike meanings only.
    static const QRegularExpression word(QStringLiteral("[a-z0-9]+"));
    const QList<QStringList> groups = meaningGroups();
    Json vectors = Json::array();
    for (const QString &text : texts) {
        std::vector<double> vector(size_t(m_embeddingWidth), 0.0);
        for (const auto &match : word.globalMatch(text.toLower())) {
            QString meaning = match.captured();
            for (const QStringList &group : groups)
                if (group.contains(meaning))
                    meaning = group.first();
            // A digest places a word on the same dimension in every run, which Qt's randomly
            // seeded qHash would not. "Fee" is lowered, replaced by "cost", and so lands where
            // "price" does.
            const QByteArray digest = QCryptographicHash::hash(meaning.toUtf8(), QCryptographicHash::Sha1);
            const quint32 at
                = (quint32(quint8(digest[0])) << 16) | (quint32(quint8(digest[1])) << 8) | quint8(digest[2]);
            // Three digest bytes form the number: 0, 1 and 4 give 260, which at a width of 64 is
            // dimension 4. The lowest bit of the fourth byte sets the sign. Repeated words add up,
            // and the vector is not normalised.
            vector[at % size_t(m_embeddingWidth)] += (digest[3] & 1) ? 1.0 : -1.0;
        }
        vectors.push_back(vector);
    }
    // One format is a bare list of vectors in input order; the other wraps each vector in an
    // object with its index.
    if (ollama)
        return Reply::json(200, dumped(Json {{"model", model.toStdString()}, {"embeddings", vectors}}));
    Json data = Json::array();
    for (size_t i = 0; i < vectors.size(); ++i)
        data.push_back(Json {{"object", "embedding"}, {"index", i}, {"embedding", vectors[i]}});
    return Reply::json(200, dumped(Json {{"object", "list"}, {"model", model.toStdString()}, {"data", data}}));
}

FakeModelServer::~FakeModelServer() = default;

QUrl FakeModelServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

// Ends the listener and its connections. It must not run inside a route handler, because the
// handler belongs to the server being destroyed.
void FakeModelServer::goAway()
{
    m_server.reset();
}

// Builds the emptiest object with the schema's properties: an array becomes [], and each other
// type becomes "", numbers and nested objects included. Without properties the result is {}.
Json FakeModelServer::instanceOf(const Json &schema)
{
    Json object = Json::object();
    if (!schema.is_object() || !schema.contains("properties"))
        return object;
    for (const auto &[name, property] : schema["properties"].items()) {
        const std::string type = property.value("type", std::string());
        if (type == "array")
            object[name] = Json::array();
        else
            object[name] = "";
    }
    return object;
}

Reply FakeModelServer::chat(const Request &request)
{
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    Chat call;
    call.model = textOf(body, "model");
    if (body.is_object() && body.contains("messages") && body["messages"].is_array()) {
        // The last message of each role wins, so in a longer conversation call.user is the newest
        // question.
        for (const Json &message : body["messages"]) {
            if (textOf(message, "role") == QStringLiteral("system"))
                call.system = textOf(message, "content");
            else if (textOf(message, "role") == QStringLiteral("user"))
                call.user = textOf(message, "content");
        }
    }
    // value() throws on anything but an object, so a body that did not parse needs this guard and
    // is still recorded, with empty fields.
    call.maxTokens = body.is_object() ? body.value("max_tokens", 0) : 0;
    call.hasTemperature = body.is_object() && body.contains("temperature");
    if (body.is_object() && body.contains("response_format")) {
        const Json &format = body["response_format"];
        if (format.contains("json_schema")) {
            call.schemaName = textOf(format["json_schema"], "name");
            call.schema = format["json_schema"].value("schema", Json());
        }
    }
    // Recorded before the loading check, so calls answered 503 are listed too. Such calls leave
    // the script untouched: its next step waits for a call made after loading.
    m_chats.append(call);
    if (m_loading)
        return Reply::json(503, dumped(errorBody(503, "unavailable_error", "Loading model")));
    Step step;
    // Scripted steps go first, one per call; the responder takes over once the script is empty.
    if (!m_script.empty()) {
        step = m_script.front();
        m_script.pop_front();
    } else if (m_responder) {
        step = m_responder(call);
    } else {
        step = Step::answer(instanceOf(call.schema));
    }
    return reply(step, call);
}

Reply FakeModelServer::reply(const Step &step, const Chat &chat)
{
    using Kind = Step::Kind;
    Reply out;
    switch (step.kind) {
    case Kind::Answer: out = Reply::json(200, dumped(completion(chat.model, step.object.dump(), "stop"))); break;
    case Kind::Partial: {
        // The answer stops before its last property: a JSON object, but not
        // a whole instance of the schema.
        Json cut = step.object;
        // An empty object has no last property, and stepping back from its end would be invalid.
        if (cut.is_object() && !cut.empty())
            cut.erase(std::prev(cut.end()).key());
        out = Reply::json(200, dumped(completion(chat.model, cut.dump(), "stop")));
        break;
    }
    case Kind::Cut: {
        // The answer reached its token limit mid-object.
        const std::string text = step.object.dump();
        // Half of {"a":"b"}, 4 of its 9 characters, leaves {"a" and so never a complete object.
        out = Reply::json(200, dumped(completion(chat.model, text.substr(0, text.size() / 2), "length")));
        break;
    }
    case Kind::Malformed:
        out = Reply::json(200, dumped(completion(chat.model, "Sure! Here is the summary you asked for.", "stop")));
        break;
    // Here the response body itself is the deep nesting; DeepAnswer puts it inside the content
    // string of a well-formed completion, so it is met only when the answer is parsed.
    case Kind::Deep: out = Reply::json(200, nested(1'000'000)); break;
    case Kind::DeepAnswer:
        out = Reply::json(200, dumped(completion(chat.model, nested(1'000'000).toStdString(), "stop")));
        break;
    case Kind::ContextExceeded:
        out = Reply::json(400,
                          dumped(errorBody(400, "exceed_context_size_error",
                                           "the request exceeds the available context size, try increasing it")));
        break;
    case Kind::Busy: out = Reply::json(503, dumped(errorBody(503, "unavailable_error", "Server busy"))); break;
    case Kind::RateLimited:
        out = Reply::json(429, dumped(errorBody(429, "rate_limit_error", "Too many requests")));
        break;
    case Kind::ServerError:
        out = Reply::json(500, dumped(errorBody(500, "server_error", "Internal server error")));
        break;
    case Kind::GoAway:
        // The transfer breaks off, then nothing listens on the port.
        out = Reply::json(200, QByteArray("{\"choices\":"));
        // Far above the 11 bytes of the body, which makes DevServer close the connection after
        // sending them.
        out.announcedLength = 4096;
        // Put off to the event loop because reply() runs inside a handler of m_server; destroying
        // the server right here would pull it from under its own call.
        QTimer::singleShot(0, this, [this] { goAway(); });
        break;
    }
    // Applies to each kind of step; DevServer does the waiting, so this call returns at once.
    out.delay = step.delay;
    return out;
}

} // namespace ph::devserver

#include "moc_FakeModelServer.cpp"
