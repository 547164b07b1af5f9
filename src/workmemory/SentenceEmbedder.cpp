#include "workmemory/SentenceEmbedder.h"

#include "workmemory/WorkMemoryChunk.h"
#include "workmemory/WorkMemoryRetrieval.h"

#include <QThread>
#include <QThreadPool>

#include <cmath>
#include <future>
#include <string>

namespace ph::workmemory {

namespace {

void addFeature(std::vector<double> &vector, const QByteArray &feature, double weight)
{
    const quint64 hash = HashedSentenceEmbedder::fnv1a(feature);
    const size_t dimension = size_t(hash % HashedSentenceEmbedder::kDimension);
    vector[dimension] += (hash >> 63) ? -weight : weight;
}

} // namespace

quint64 HashedSentenceEmbedder::fnv1a(QByteArrayView bytes)
{
    quint64 hash = 14695981039346656037ull;
    for (char byte : bytes) {
        hash ^= quint64(quint8(byte));
        hash *= 1099511628211ull;
    }
    return hash;
}

std::optional<std::vector<double>> HashedSentenceEmbedder::embed(const QString &text)
{
    const QStringList words = WorkMemoryRetrieval::terms(text);
    if (words.isEmpty())
        return std::nullopt;
    std::vector<double> vector(kDimension, 0.0);
    for (qsizetype i = 0; i < words.size(); ++i) {
        addFeature(vector, words[i].toUtf8(), kWordWeight);
        if (i + 1 < words.size())
            addFeature(vector, (words[i] + u' ' + words[i + 1]).toUtf8(), kPairWeight);
        const std::u32string padded = (u' ' + words[i] + u' ').toStdU32String();
        for (size_t k = 0; k + 3 <= padded.size(); ++k)
            addFeature(vector, QString::fromUcs4(padded.data() + k, 3).toUtf8(), kTrigramWeight);
    }
    return vector;
}

WorkMemoryEmbedding::WorkMemoryEmbedding(std::unique_ptr<SentenceEmbedder> model)
    : m_model(std::move(model))
    , m_thread(std::make_unique<QThreadPool>())
{
    m_thread->setMaxThreadCount(1);
    m_thread->setExpiryTimeout(-1);
    m_thread->setThreadPriority(QThread::LowPriority);
}

WorkMemoryEmbedding::~WorkMemoryEmbedding()
{
    m_thread->waitForDone();
}

WorkMemoryEmbedding &WorkMemoryEmbedding::shared()
{
    static WorkMemoryEmbedding embedding(std::make_unique<HashedSentenceEmbedder>());
    return embedding;
}

std::optional<std::vector<float>> WorkMemoryEmbedding::embedText(const QString &text)
{
    if (!m_model)
        return std::nullopt;
    std::promise<std::optional<std::vector<double>>> promise;
    auto result = promise.get_future();
    m_thread->start([this, &text, &promise] {
        try {
            promise.set_value(m_model->embed(text));
        } catch (...) {
            promise.set_value(std::nullopt);
        }
    });
    const std::optional<std::vector<double>> values = result.get();
    if (!values || values->size() != size_t(WorkMemoryVectorIndex::kDimension))
        return std::nullopt;
    double sum = 0;
    for (double value : *values)
        sum += value * value;
    if (!(sum > 0))
        return std::nullopt;
    const double norm = std::sqrt(sum);
    std::vector<float> unit(values->size());
    for (size_t i = 0; i < values->size(); ++i)
        unit[i] = float((*values)[i] / norm);
    return unit;
}

QList<WorkMemoryVectorIndex::Row> WorkMemoryEmbedding::embedRecord(const WorkMemoryRecord &record)
{
    if (!m_model)
        return {};
    const qint64 millis = captureMillis(record.capturedAt);
    QList<WorkMemoryVectorIndex::Row> rows;
    for (const WorkMemoryChunk::Chunk &chunk : WorkMemoryChunk::chunk(record.text)) {
        std::optional<std::vector<float>> vector = embedText(chunk.text);
        if (vector)
            rows.append({record.id, millis, qint32(chunk.start), qint32(chunk.count), std::move(*vector)});
    }
    return rows;
}

} // namespace ph::workmemory
