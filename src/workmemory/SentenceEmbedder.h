#pragma once

// Sentence vectors for recall by meaning. A `SentenceEmbedder` turns a text
// into a vector; `WorkMemoryEmbedding` owns one and runs every call into it
// on its own thread, one at a time, and gives unit-length 512-value vectors
// (none when the model gives none, the wrong width, or all zeros).
//
// The embedder that ships, `HashedSentenceEmbedder`, needs no model file: it
// hashes the text's words (less stop words, weight 1), adjacent word pairs
// (0.5) and the character trigrams of each space-padded word (0.25) into 512
// signed dimensions. It matches shared words, their near spellings and word
// order; it does not know synonyms or paraphrases without shared words. Its
// constants are frozen: stored rows stay comparable with new questions.

#include "workmemory/WorkMemoryRecord.h"
#include "workmemory/WorkMemoryVectorIndex.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace ph::workmemory {

class SentenceEmbedder
{
public:
    virtual ~SentenceEmbedder() = default;
    virtual int dimension() const = 0;
    // The text's vector, or none.
    virtual std::optional<std::vector<double>> embed(const QString &text) = 0;
};

class HashedSentenceEmbedder final : public SentenceEmbedder
{
public:
    static constexpr int kDimension = 512;
    static constexpr double kWordWeight = 1.0;
    static constexpr double kPairWeight = 0.5;
    static constexpr double kTrigramWeight = 0.25;

    int dimension() const override { return kDimension; }
    std::optional<std::vector<double>> embed(const QString &text) override;

    // 64-bit FNV-1a of the bytes.
    static quint64 fnv1a(QByteArrayView bytes);
};

class WorkMemoryEmbedding
{
public:
    // None: nothing is embedded.
    explicit WorkMemoryEmbedding(std::unique_ptr<SentenceEmbedder> model);
    ~WorkMemoryEmbedding();
    WorkMemoryEmbedding(const WorkMemoryEmbedding &) = delete;
    WorkMemoryEmbedding &operator=(const WorkMemoryEmbedding &) = delete;

    // The process's embedding, with the shipped embedder.
    static WorkMemoryEmbedding &shared();

    bool hasModel() const { return m_model != nullptr; }
    // 512 unit-length floats, or none. Blocks its caller while the model
    // thread works: not for the GUI thread.
    std::optional<std::vector<float>> embedText(const QString &text);
    // The rows of the record's chunks that could be embedded, in chunk order.
    QList<WorkMemoryVectorIndex::Row> embedRecord(const WorkMemoryRecord &record);

private:
    std::unique_ptr<SentenceEmbedder> m_model;
    std::unique_ptr<QThreadPool> m_thread;
};

} // namespace ph::workmemory
