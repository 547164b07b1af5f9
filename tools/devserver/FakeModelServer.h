#pragma once

#include "devserver/DevServer.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace ph::devserver {

// A local model server as llama-server and Ollama answer on loopback, for
// tests: "GET /v1/models", llama-server's "GET /props" and "POST /tokenize"
// (switched off, it answers as Ollama does: 404), and
// "POST /v1/chat/completions" answered from a script, one step per call:
// an answer, a malformed or partial one, a context-exceeded error, a busy or
// rate-limited server, a slow answer, a server error, or a server that goes
// away (the transfer breaks off and nothing listens any more). Calls the
// script holds nothing for go to the responder. Listens on 127.0.0.1.
class FakeModelServer : public QObject
{
    Q_OBJECT
public:
    using Json = nlohmann::json;

    // One chat request as it came.
    struct Chat
    {
        QString model;
        QString system; // the instructions
        QString user; // the prompt and the schema note
        QString schemaName;
        Json schema; // response_format's JSON schema
        int maxTokens = 0;
        bool hasTemperature = false;
    };

    struct Step
    {
        // Deep: the reply itself nested a million deep (2 MB); DeepAnswer: a
        // whole reply whose answer text is so nested.
        enum class Kind {
            Answer,
            Malformed,
            Partial,
            ContextExceeded,
            Busy,
            RateLimited,
            ServerError,
            GoAway,
            Cut,
            Deep,
            DeepAnswer
        };
        Kind kind = Kind::Answer;
        Json object; // Answer and Partial: the instance (Partial drops its last property)
        std::chrono::milliseconds delay {0};

        static Step answer(Json object, std::chrono::milliseconds delay = {})
        {
            return Step {Kind::Answer, std::move(object), delay};
        }
        static Step partial(Json object) { return Step {Kind::Partial, std::move(object), {}}; }
        static Step of(Kind kind) { return Step {kind, Json(), {}}; }
    };
    using Responder = std::function<Step(const Chat &chat)>;

    explicit FakeModelServer(QObject *parent = nullptr);
    ~FakeModelServer() override;

    // "http://127.0.0.1:<port>/"; the port stays known after goAway().
    QUrl baseUrl() const;
    quint16 port() const { return m_port; }
    bool isListening() const { return m_server != nullptr; }

    // What the server offers: its models (none: an empty list), a model still
    // loading (503 everywhere), llama-server's routes, the context size
    // "/props" reports and the characters per token "/tokenize" counts.
    void setModels(const QStringList &models) { m_models = models; }
    void setLoading(bool loading) { m_loading = loading; }
    void setLlamaRoutes(bool on) { m_llamaRoutes = on; }
    void setContextSize(int tokens) { m_contextSize = tokens; }
    void setCharactersPerToken(double ratio) { m_charactersPerToken = ratio; }

    // Sentence vectors of an embedding model among the models (a name with
    // "embed" in it): "POST /v1/embeddings" and Ollama's "POST /api/embed"
    // (the first answers 404 while OpenAI-style embeddings are off). The
    // vectors are `width` wide and stand for meaning: the words of one of
    // meaningGroups() share their dimensions, so paraphrases without a shared
    // word come out alike. A reply body set here is answered instead
    // (malformed replies); nullopt returns to the vectors.
    void setOpenAIEmbeddings(bool on) { m_openAIEmbeddings = on; }
    void setEmbeddingWidth(int width) { m_embeddingWidth = width; }
    void setEmbeddingReply(std::optional<QByteArray> body) { m_embeddingReply = std::move(body); }
    int embeddingRequests() const { return m_embeddingRequests; }
    static QList<QStringList> meaningGroups();

    // The next chat calls' steps, in order; then the responder.
    void queue(const Step &step) { m_script.push_back(step); }
    // Default: a generic complete instance of the requested schema.
    void setResponder(Responder responder) { m_responder = std::move(responder); }

    QList<Chat> chats() const { return m_chats; }
    int tokenizeRequests() const { return m_tokenizeRequests; }
    int modelRequests() const { return m_modelRequests; }

    // Nothing listens on the port from now on.
    void goAway();

    // A complete instance of a JSON schema: empty strings and lists.
    static Json instanceOf(const Json &schema);

private:
    Reply chat(const Request &request);
    Reply reply(const Step &step, const Chat &chat);
    Reply embeddings(const Request &request, bool ollama);

    std::unique_ptr<DevServer> m_server;
    quint16 m_port = 0;
    QStringList m_models {QStringLiteral("qwen2.5-3b-instruct-q4_k_m.gguf")};
    bool m_loading = false;
    bool m_llamaRoutes = true;
    int m_contextSize = 8192;
    double m_charactersPerToken = 4.0;
    std::deque<Step> m_script;
    Responder m_responder;
    QList<Chat> m_chats;
    int m_tokenizeRequests = 0;
    int m_modelRequests = 0;
    bool m_openAIEmbeddings = true;
    int m_embeddingWidth = 768;
    std::optional<QByteArray> m_embeddingReply;
    int m_embeddingRequests = 0;
};

} // namespace ph::devserver
