#pragma once

// Sentence vectors from the user's local model server (the one the
// on-device summaries use), for work memory's recall by meaning. The server
// offers an embedding model when one of its models is named as one
// ("nomic-embed-text", "all-minilm", "bge-m3", "e5-large", "gte-base",
// ...); a chat model is never asked for vectors. Texts go in batches to
// "/v1/embeddings" (llama-server, and Ollama's OpenAI routes), or to
// Ollama's "/api/embed" where the first is missing. The vectors are brought
// to the index's 512 values by work memory's fixed projection.
//
// Every reply is outside input: bounded in size and time while it arrives,
// parsed within the JSON depth bound, and refused unless it holds one
// vector of finite numbers per text, all of one width.

#include "core/Expected.h"
#include "workmemory/SentenceEmbedder.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace ph::intelligence {

class LocalModelServer;

class LocalModelServerEmbedder final : public workmemory::SentenceEmbedder
{
public:
    static constexpr int kBatch = 16;
    static constexpr int kMaxWidth = 8192;
    static constexpr qint64 kMaxReplyBytes = qint64(16) * 1024 * 1024;
    static constexpr std::chrono::seconds kDeadline {60};

    struct Model
    {
        QUrl base;
        QString name;
    };

    explicit LocalModelServerEmbedder(std::shared_ptr<LocalModelServer> server);

    int dimension() const override { return workmemory::WorkMemoryVectorIndex::kDimension; }
    std::optional<Vector> embed(const QString &text) override;
    std::optional<std::vector<std::optional<Vector>>> embedAll(const QStringList &texts) override;
    // "model-server/<model>" of the model that embedded last.
    QString name() const override;

    // Whether a model's name marks it as an embedding model.
    static bool isEmbeddingModel(const QString &name);
    // The vectors of a reply of either route, in the texts' order, or why it
    // is refused.
    static Expected<std::vector<Vector>, QString> decodeReply(const QByteArray &body, qsizetype count);

private:
    std::optional<Model> findModel();
    std::optional<std::vector<Vector>> request(const Model &model, const QStringList &texts);

    std::shared_ptr<LocalModelServer> m_server;
    std::optional<Model> m_model;
    bool m_ollamaRoute = false; // "/v1/embeddings" is missing here
};

} // namespace ph::intelligence
