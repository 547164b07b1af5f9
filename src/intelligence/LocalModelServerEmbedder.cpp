/*
 * Turns texts into vectors through an embedding model on the local server that `LocalModelServer`
 * talks to. `embedAll` looks up a model on first use, keeps it, then posts the texts in batches;
 * each reply is checked before its vectors are projected to the index width. The kept model and
 * the route that worked are state shared between calls. One failed batch discards the whole result
 * and forgets the model, so the next call searches again. Calls block, so they belong on a worker
 * thread.
 */
#include "intelligence/LocalModelServerEmbedder.h"

#include "core/Json.h"
#include "intelligence/LocalModelServer.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <cmath>

namespace ph::intelligence {

using workmemory::SentenceEmbedder;

Q_LOGGING_CATEGORY(lcEmbedder, "com.Tarnwick.Mirel.intelligence.LocalModelServerEmbedder", QtInfoMsg)

namespace {

// Upper bound for a model list reply; `send` counts the headers toward it too.
constexpr qint64 kModelListBytes = qint64(1024) * 1024;

// `send` needs an interruption flag, and this client has none of its own: only the deadline or
// `close()` cuts a request short.
const std::atomic_bool kNeverInterrupted {false};

// A JSON array of finite numbers, at most kMaxWidth of them.
std::optional<SentenceEmbedder::Vector> numbers(const Json &value)
{
    // An empty array is refused too, so a vector that passes has at least one component.
    if (!value.is_array() || value.empty() || value.size() > size_t(LocalModelServerEmbedder::kMaxWidth))
        return std::nullopt;
    SentenceEmbedder::Vector vector;
    vector.reserve(value.size());
    for (const Json &number : value) {
        if (!number.is_number() || !std::isfinite(number.get<double>()))
            return std::nullopt;
        vector.push_back(number.get<double>());
    }
    return vector;
}

} // namespace

LocalModelServerEmbedder::LocalModelServerEmbedder(std::shared_ptr<LocalModelServer> server)
    : m_server(std::move(server))
{ }

// Judges by name alone. "embed" and "minilm" match anywhere, while the short names must not touch
// a letter: "multilingual-e5-large" matches, "code5" does not.
bool LocalModelServerEmbedder::isEmbeddingModel(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("embed|minilm|(^|[^a-z])(bge|e5|gte)([^a-z]|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

// Only the prefix "model-server/" while no model is held, so the result changes once a search
// succeeds or a request fails.
QString LocalModelServerEmbedder::name() const
{
    return QStringLiteral("model-server/") + (m_model ? m_model->name : QString());
}

// Takes the first matching model of the first address that lists one. An address that fails,
// answers oddly or lists no embedding model is passed over, not treated as an error.
std::optional<LocalModelServerEmbedder::Model> LocalModelServerEmbedder::findModel()
{
    const auto candidates = ModelServerAddress::parse(m_server->address());
    if (!candidates)
        return std::nullopt;
    for (const QUrl &base : *candidates) {
        // Uses the default probe limit of three seconds for each address, whatever `setLimits` was
        // given, so two silent addresses can take about six.
        const auto reply = m_server->send(base.resolved(QUrl(QStringLiteral("v1/models"))), "GET", std::nullopt,
                                          LocalModelServer::Limits().probe, kModelListBytes, kNeverInterrupted);
        if (reply.transportError || reply.status != 200)
            continue;
        const std::optional<Json> list = ph::json::parse(reply.body);
        if (!list || !list->is_object() || !list->contains("data") || !(*list)["data"].is_array())
            continue;
        for (const Json &entry : (*list)["data"]) {
            // An entry that is not an object gets `end()` here, and the next test skips it without
            // ending the search.
            const auto id = entry.is_object() ? entry.find("id") : entry.end();
            if (id == entry.end() || !id->is_string())
                continue;
            const QString name = QString::fromStdString(id->get<std::string>()).trimmed();
            if (isEmbeddingModel(name))
                return Model {base, name};
        }
    }
    return std::nullopt;
}

// Accepts either reply shape and returns exactly `count` vectors of one width, in the order of the
// texts, or a sentence saying why not.
Expected<std::vector<SentenceEmbedder::Vector>, QString> LocalModelServerEmbedder::decodeReply(const QByteArray &body,
                                                                                               qsizetype count)
{
    const std::optional<Json> reply = ph::json::parse(body);
    if (!reply || !reply->is_object())
        return QStringLiteral("the reply is not a JSON object");
    std::vector<std::optional<Vector>> vectors {size_t(count)};
    if (const auto data = reply->find("data"); data != reply->end() && data->is_array()) {
        // "/v1/embeddings": objects with "embedding" and "index".
        if (data->size() != size_t(count))
            return QStringLiteral("the reply holds %1 vectors for %2 texts").arg(data->size()).arg(count);
        for (size_t i = 0; i < data->size(); ++i) {
            const Json &entry = (*data)[i];
            if (!entry.is_object() || !entry.contains("embedding"))
                return QStringLiteral("an entry has no vector");
            // Without an "index" the entry's position counts. Indexes 2, 0, 1 for three texts put
            // the first entry in the last slot.
            size_t at = i;
            if (const auto index = entry.find("index"); index != entry.end()) {
                // The unsigned test refuses negative and fractional indexes before the value is
                // used to address a slot.
                if (!index->is_number_unsigned() || index->get<size_t>() >= size_t(count))
                    return QStringLiteral("an entry's index is out of range");
                at = index->get<size_t>();
            }
            // As there are as many entries as slots, refusing a repeated index also ensures that
            // no slot stays empty, which the dereference in the last loop relies on.
            if (vectors[at])
                return QStringLiteral("two entries share an index");
            vectors[at] = numbers(entry["embedding"]);
            if (!vectors[at])
                return QStringLiteral("a vector is not a list of numbers");
        }
    } else if (const auto embeddings = reply->find("embeddings");
               embeddings != reply->end() && embeddings->is_array()) {
        // "/api/embed": a list of vectors in the texts' order.
        if (embeddings->size() != size_t(count))
            return QStringLiteral("the reply holds %1 vectors for %2 texts").arg(embeddings->size()).arg(count);
        for (size_t i = 0; i < embeddings->size(); ++i) {
            vectors[i] = numbers((*embeddings)[i]);
            if (!vectors[i])
                return QStringLiteral("a vector is not a list of numbers");
        }
    } else {
        return QStringLiteral("the reply holds no vectors");
    }
    std::vector<Vector> result;
    result.reserve(vectors.size());
    for (auto &vector : vectors) {
        // The first vector sets the width: 384 numbers followed by 768 refuses the whole reply.
        if (!result.empty() && vector->size() != result.front().size())
            return QStringLiteral("the vectors differ in width");
        result.push_back(std::move(*vector));
    }
    return result;
}

std::optional<std::vector<SentenceEmbedder::Vector>> LocalModelServerEmbedder::request(const Model &model,
                                                                                       const QStringList &texts)
{
    Json input = Json::array();
    for (const QString &text : texts)
        input.push_back(text.toStdString());
    const QByteArray body
        = QByteArray::fromStdString(Json {{"model", model.name.toStdString()}, {"input", input}}.dump());
    // The second pass exists only for the change of route. A 404 from "api/embed" falls through to
    // the status check and fails.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString route = m_ollamaRoute ? QStringLiteral("api/embed") : QStringLiteral("v1/embeddings");
        const auto reply = m_server->send(model.base.resolved(QUrl(route)), "POST", body,
                                          std::chrono::milliseconds(kDeadline), kMaxReplyBytes, kNeverInterrupted);
        if (reply.transportError)
            return std::nullopt;
        if (reply.status == 404 && !m_ollamaRoute) {
            // Stays set for later batches, so they skip the route that gave 404.
            m_ollamaRoute = true; // an Ollama without the OpenAI routes
            continue;
        }
        if (reply.status != 200) {
            qCInfo(lcEmbedder, "the model server answered embeddings with HTTP %d", reply.status);
            return std::nullopt;
        }
        auto vectors = decodeReply(reply.body, texts.size());
        if (!vectors) {
            qCWarning(lcEmbedder, "refused the model server's embeddings: %s", qUtf8Printable(vectors.error()));
            return std::nullopt;
        }
        return std::move(*vectors);
    }
    return std::nullopt;
}

// All or nothing: a result has one entry for each text, in order.
std::optional<std::vector<std::optional<SentenceEmbedder::Vector>>>
LocalModelServerEmbedder::embedAll(const QStringList &texts)
{
    if (m_server->isClosing())
        return std::nullopt;
    if (!m_model) {
        m_model = findModel();
        // The server found now may be a different one, so "v1/embeddings" is tried first again.
        m_ollamaRoute = false;
        if (!m_model)
            return std::nullopt;
        qCInfo(lcEmbedder, "sentence vectors come from the local model server's embedding model");
    }
    std::vector<std::optional<Vector>> result;
    result.reserve(size_t(texts.size()));
    for (qsizetype from = 0; from < texts.size(); from += kBatch) {
        // `mid` shortens the last batch to what remains, and the reply is checked against that
        // length.
        const auto vectors = request(*m_model, texts.mid(from, kBatch));
        if (!vectors) {
            m_model.reset(); // found again at the next try
            return std::nullopt;
        }
        for (const Vector &vector : *vectors)
            result.push_back(workmemory::projectToIndexWidth(vector));
    }
    return result;
}

std::optional<SentenceEmbedder::Vector> LocalModelServerEmbedder::embed(const QString &text)
{
    auto vectors = embedAll({text});
    if (!vectors)
        return std::nullopt;
    // Still an optional: the entry is handed on as the projection left it.
    return std::move(vectors->front());
}

} // namespace ph::intelligence
