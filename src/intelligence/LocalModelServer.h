#pragma once

// The on-device model on Linux: a model server the user runs on this
// computer (llama.cpp's llama-server or Ollama), spoken to over the
// OpenAI-style chat completions both offer, with the requested type's JSON
// schema as the response format. Only loopback addresses are ever contacted:
// an address off this computer is refused before anything is sent, no proxy
// is used and redirects are not followed.
//
// `LocalModelServer` is the process's one connection to the server: what the
// last probe found (address, model, context size, whether the server counts
// tokens) and the rule that one generation runs at a time. Every call blocks
// until the server answers or the whole-request deadline passes, so callers
// run them on a worker thread, never on the GUI thread. The language model
// the summarizer uses is a handle over it (`makeSystemLanguageModel`), each
// handle with its own interruption, so quitting or deleting a meeting ends
// only its own generation.
//
// Token counts and the context size come from llama-server's "/tokenize" and
// "/props" routes. A server without them (Ollama) reports no context size, so
// the summarizer's static character cap applies, and counts are estimated at
// three characters a token, more tokens than English text takes.

#include "core/NetworkClient.h"
#include "intelligence/LanguageModel.h"

#include <QByteArray>
#include <QMutex>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>

namespace ph::intelligence {

namespace ModelServerAddress {

// The user's address setting; empty or unset: the usual addresses.
inline constexpr char kSettingKey[] = "orvoModelServer";

// The usual loopback addresses, tried in turn: llama-server's port 8080,
// then Ollama's 11434.
QList<QUrl> defaults();
// The base URLs a setting names: the usual ones for an empty text, else one
// ("8081", "localhost:8081", "http://127.0.0.1:8081/", "[::1]:8081"). An
// address off this computer, or not plain http, gives the sentence that
// refuses it.
Expected<QList<QUrl>, QString> parse(const QString &setting);

} // namespace ModelServerAddress

class LocalModelServer
{
public:
    struct Limits
    {
        std::chrono::milliseconds probe {3'000};
        std::chrono::milliseconds count {15'000};
        // A slow computer writes a 1,400-token answer in minutes.
        std::chrono::milliseconds generation {300'000};
        qint64 maxReplyBytes = qint64(4) * 1024 * 1024;
        // Once an answer has begun, the longest wait for its next byte (its
        // headers' included); the wait for the first byte is the model at
        // work and may take the whole deadline.
        std::chrono::milliseconds silence {30'000};
    };

    // What the last probe learnt of the server that answered.
    struct Found
    {
        QUrl base;
        QString model;
        std::optional<int> contextSize;
        bool tokenizer = false; // "/tokenize" counts tokens
    };

    static constexpr double kEstimatedCharactersPerToken = 3.0;

    explicit LocalModelServer(QString address = {});
    LocalModelServer(QString address, Limits limits);

    // Takes effect at the next probe.
    void setAddress(const QString &address);
    QString address() const;
    void setLimits(const Limits &limits);

    ModelAvailability availability() const;
    std::optional<Found> found() const;
    // How many times the server was found gone since this object was made.
    quint64 losses() const { return m_losses.load(); }

    // Quit: the calls in flight end at once and every later one fails
    // without reaching the server.
    void close() { m_closing = true; }
    bool isClosing() const { return m_closing.load(); }

    // Blocking: asks each candidate address in turn for its models.
    ModelAvailability probe(const std::atomic_bool &interrupted);
    Expected<Json, GenerationError> generate(const QString &instructions, const QString &prompt,
                                             const GenerationSchema &schema, int maximumResponseTokens,
                                             const std::atomic_bool &interrupted);
    Expected<int, GenerationError> countTokens(const QString &text, const std::atomic_bool &interrupted);

    // One request to the server at `url` (loopback only), blocking until
    // the reply, the deadline, the caller's interruption or quit; the
    // answer's headers count toward `maxBytes` as its body does. For the
    // embeddings client (LocalModelServerEmbedder.h).
    NetworkClient::Transfer send(const QUrl &url, const QByteArray &method, const std::optional<QByteArray> &body,
                                 std::chrono::milliseconds deadline, qint64 maxBytes,
                                 const std::atomic_bool &interrupted);

    // The request and the answer, without the network: what one generation
    // costs us besides the model.
    static QByteArray chatRequestBody(const QString &model, const QString &instructions, const QString &prompt,
                                      const GenerationSchema &schema, int maximumResponseTokens);
    // The reply of "/v1/chat/completions" as an object or the error case it
    // stands for; the object is not yet checked against the schema.
    static Expected<Json, GenerationError> decodeChatReply(int status, const QByteArray &body);
    // The schema as JSON Schema ("type", "properties" in declaration order,
    // every property required, no others allowed).
    static QByteArray jsonSchema(const GenerationSchema &schema);
    // What the prompt carries of the schema, after the prompt text.
    static QString schemaNote(const GenerationSchema &schema);

    // The process's server (its address set by the application at start).
    static std::shared_ptr<LocalModelServer> shared();

private:
    void lost();
    // The caller's interruption or this server's closing.
    struct Stop
    {
        const std::atomic_bool &interrupted;
        const std::atomic_bool &closing;
        bool now() const { return interrupted.load() || closing.load(); }
    };

    mutable QMutex m_mutex;
    QString m_address;
    Limits m_limits;
    ModelAvailability m_availability = ModelAvailability::notAvailable(ModelAvailability::Reason::NotChecked);
    std::optional<Found> m_found;
    std::atomic<quint64> m_losses {0};
    std::atomic_bool m_closing {false};
    QMutex m_generation; // one generation at a time, process-wide
};

// A language model over a local model server, with its own interruption.
class LocalServerModel : public LanguageModel
{
public:
    explicit LocalServerModel(std::shared_ptr<LocalModelServer> server);

    LocalModelServer &server() { return *m_server; }

    ModelAvailability availability() const override;
    ModelAvailability probe() override;
    void interrupt(bool on) override;
    bool lostSinceProbe() const override;
    std::unique_ptr<LanguageModelSession> openSession(Guardrails guardrails, const QString &instructions) override;
    std::optional<int> contextSize() const override;
    Expected<int, GenerationError> instructionTokens(const QString &instructions) override;
    Expected<int, GenerationError> schemaTokens(const GenerationSchema &schema) override;
    Expected<int, GenerationError> promptTokens(const QString &prompt) override;

private:
    class Session;
    std::shared_ptr<LocalModelServer> m_server;
    std::atomic_bool m_interrupted {false};
    std::atomic<quint64> m_lossesAtProbe {0};
};

} // namespace ph::intelligence
