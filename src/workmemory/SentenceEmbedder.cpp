#include "workmemory/SentenceEmbedder.h"

#include "workmemory/WorkMemoryChunk.h"
#include "workmemory/WorkMemoryRetrieval.h"

#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <cmath>
#include <cstring>
#include <future>
#include <mutex>
#include <string>

namespace ph::workmemory {

// SentenceEmbedder ----------------------------------------------------------

std::optional<std::vector<std::optional<SentenceEmbedder::Vector>>> SentenceEmbedder::embedAll(const QStringList &texts)
{
    std::vector<std::optional<Vector>> vectors;
    vectors.reserve(size_t(texts.size()));
    for (const QString &text : texts)
        vectors.push_back(embed(text));
    return vectors;
}

// HashedSentenceEmbedder ----------------------------------------------------

quint64 HashedSentenceEmbedder::fnv1a(QByteArrayView bytes)
{
    quint64 hash = 14695981039346656037ull;
    for (char byte : bytes) {
        hash ^= quint64(quint8(byte));
        hash *= 1099511628211ull;
    }
    return hash;
}

void HashedSentenceEmbedder::add(Vector &vector, QByteArrayView feature, double weight)
{
    const quint64 hash = fnv1a(feature);
    const size_t dimension = size_t(hash % kDimension);
    vector[dimension] += (hash >> 63) ? -weight : weight;
}

std::optional<SentenceEmbedder::Vector> HashedSentenceEmbedder::embed(const QString &text)
{
    const QStringList words = WorkMemoryRetrieval::terms(text);
    if (words.isEmpty())
        return std::nullopt;
    Vector vector(kDimension, 0.0);
    for (qsizetype i = 0; i < words.size(); ++i) {
        add(vector, words[i].toUtf8(), kWordWeight);
        if (i + 1 < words.size())
            add(vector, (words[i] + u' ' + words[i + 1]).toUtf8(), kPairWeight);
        const std::u32string padded = (u' ' + words[i] + u' ').toStdU32String();
        for (size_t k = 0; k + 3 <= padded.size(); ++k)
            add(vector, QString::fromUcs4(padded.data() + k, 3).toUtf8(), kTrigramWeight);
    }
    return vector;
}

// WordNetSenses -------------------------------------------------------------

struct WordNetSenses::Index
{
    char partOfSpeech;
    QFile file;
    const char *begin = nullptr;
    const char *end = nullptr;
};

WordNetSenses::WordNetSenses(QString folder)
    : m_folder(std::move(folder))
{ }

WordNetSenses::~WordNetSenses() = default;

bool WordNetSenses::open()
{
    std::call_once(m_opened, [this] {
        using Part = std::pair<char, const char *>;
        for (const auto &[pos, name] : {Part {'n', "noun"}, Part {'v', "verb"}, Part {'a', "adj"}, Part {'r', "adv"}}) {
            auto index = std::make_unique<Index>();
            index->partOfSpeech = pos;
            index->file.setFileName(m_folder + QStringLiteral("/index.") + QLatin1String(name));
            if (!index->file.open(QIODevice::ReadOnly) || index->file.size() == 0)
                continue;
            const uchar *mapped = index->file.map(0, index->file.size());
            if (!mapped)
                continue;
            index->begin = reinterpret_cast<const char *>(mapped);
            index->end = index->begin + index->file.size();
            m_indexes.push_back(std::move(index));
        }
    });
    return !m_indexes.empty();
}

bool WordNetSenses::isAvailable()
{
    return open();
}

namespace {

// The start of the line that holds `at`.
const char *lineStart(const char *begin, const char *at)
{
    while (at > begin && at[-1] != '\n')
        --at;
    return at;
}

const char *lineEnd(const char *at, const char *end)
{
    const void *found = std::memchr(at, '\n', size_t(end - at));
    return found ? static_cast<const char *>(found) : end;
}

// The senses an index line lists: "lemma pos synset_cnt p_cnt [ptr...]
// sense_cnt tagsense_cnt offset...", the offsets most common first.
QList<QByteArray> offsetsOf(QByteArrayView line)
{
    const QList<QByteArray> fields = line.toByteArray().simplified().split(' ');
    bool ok = false;
    const int count = fields.value(2).toInt(&ok);
    if (!ok || count <= 0 || count > fields.size() - 3)
        return {};
    return fields.mid(fields.size() - count);
}

// Base forms to try for an inflected word, as the dictionary's own
// morphology does for regular endings.
QList<QByteArray> baseForms(const QByteArray &word)
{
    static const std::pair<const char *, const char *> kRules[] = {
        {"ies", "y"}, {"es", ""},  {"s", ""},  {"ing", ""}, {"ing", "e"},
        {"ed", ""},   {"ed", "e"}, {"er", ""}, {"est", ""},
    };
    QList<QByteArray> forms {word};
    for (const auto &[suffix, replacement] : kRules) {
        if (word.size() > qsizetype(std::strlen(suffix)) + 2 && word.endsWith(suffix))
            forms.append(word.chopped(qsizetype(std::strlen(suffix))) + replacement);
    }
    return forms;
}

} // namespace

QStringList WordNetSenses::lookUp(const QByteArray &lemma) const
{
    QStringList senses;
    for (const auto &index : m_indexes) {
        // Binary search over the lines; the licence lines at the top start
        // with spaces and sort before every word.
        const char *low = index->begin;
        const char *high = index->end;
        while (low < high) {
            const char *line = lineStart(index->begin, low + (high - low) / 2);
            const char *stop = lineEnd(line, index->end);
            const char *space = static_cast<const char *>(std::memchr(line, ' ', size_t(stop - line)));
            const QByteArrayView word(line, (space ? space : stop) - line);
            const int order = line[0] == ' ' ? -1 : word.compare(lemma);
            if (order == 0) {
                const QList<QByteArray> offsets = offsetsOf(QByteArrayView(line, stop - line));
                for (qsizetype i = 0; i < offsets.size() && i < kSensesPerPartOfSpeech; ++i)
                    senses.append(QLatin1Char(index->partOfSpeech) + QString::fromLatin1(offsets[i]));
                break;
            }
            if (order < 0)
                low = stop + 1;
            else
                high = line;
        }
    }
    return senses;
}

QStringList WordNetSenses::senses(const QString &word)
{
    if (word.isEmpty() || !open())
        return {};
    for (const QByteArray &form : baseForms(word.toUtf8())) {
        QStringList found = lookUp(form);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// SynonymSentenceEmbedder ---------------------------------------------------

SynonymSentenceEmbedder::SynonymSentenceEmbedder(std::shared_ptr<WordNetSenses> senses)
    : m_senses(std::move(senses))
{ }

std::optional<SentenceEmbedder::Vector> SynonymSentenceEmbedder::embed(const QString &text)
{
    std::optional<Vector> vector = HashedSentenceEmbedder::embed(text);
    if (!vector)
        return vector;
    for (const QString &word : WorkMemoryRetrieval::terms(text)) {
        const QStringList senses = m_senses->senses(word);
        const double weight = kSenseNorm / std::sqrt(double(senses.size()));
        for (const QString &sense : senses)
            add(*vector, QByteArray("sense:") + sense.toLatin1(), weight);
    }
    return vector;
}

// Projection ----------------------------------------------------------------

namespace {

quint64 splitMix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

SentenceEmbedder::Vector projectToIndexWidth(const SentenceEmbedder::Vector &values)
{
    constexpr size_t width = size_t(WorkMemoryVectorIndex::kDimension);
    if (values.size() <= width) {
        SentenceEmbedder::Vector padded(values);
        padded.resize(width, 0.0);
        return padded;
    }
    SentenceEmbedder::Vector projected(width, 0.0);
    for (size_t row = 0; row < width; ++row) {
        double sum = 0;
        // 64 signs from each hash.
        for (size_t column = 0; column < values.size(); column += 64) {
            const quint64 signs = splitMix((quint64(row) << 32) | quint64(column / 64));
            const size_t stop = std::min(values.size(), column + 64);
            for (size_t k = column; k < stop; ++k)
                sum += ((signs >> (k - column)) & 1) ? values[k] : -values[k];
        }
        projected[row] = sum;
    }
    return projected;
}

// WorkMemoryEmbedding -------------------------------------------------------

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
    static WorkMemoryEmbedding embedding([]() -> std::unique_ptr<SentenceEmbedder> {
        auto senses = std::make_shared<WordNetSenses>();
        if (senses->isAvailable())
            return std::make_unique<SynonymSentenceEmbedder>(std::move(senses));
        return std::make_unique<HashedSentenceEmbedder>();
    }());
    return embedding;
}

void WorkMemoryEmbedding::setPreferred(std::unique_ptr<SentenceEmbedder> preferred)
{
    // Handed to the model thread, where it is used.
    auto handed = std::make_shared<std::unique_ptr<SentenceEmbedder>>(std::move(preferred));
    m_thread->start([this, handed] {
        m_preferred = std::move(*handed);
        m_preferredFailedAt.reset();
    });
}

std::optional<WorkMemoryEmbedding::Batch> WorkMemoryEmbedding::runOnThisThread(const QStringList &texts)
{
    const auto now = std::chrono::steady_clock::now();
    if (m_preferred && (!m_preferredFailedAt || now - *m_preferredFailedAt >= kRetryPreferred)) {
        std::optional<std::vector<std::optional<SentenceEmbedder::Vector>>> vectors;
        try {
            vectors = m_preferred->embedAll(texts);
        } catch (...) {
            vectors.reset();
        }
        if (vectors && vectors->size() == size_t(texts.size())) {
            m_preferredFailedAt.reset();
            return Batch {std::move(*vectors), m_preferred->name()};
        }
        m_preferredFailedAt = now;
    }
    if (!m_model)
        return std::nullopt;
    std::optional<std::vector<std::optional<SentenceEmbedder::Vector>>> vectors;
    try {
        vectors = m_model->embedAll(texts);
    } catch (...) {
        vectors.reset();
    }
    if (!vectors || vectors->size() != size_t(texts.size()))
        return std::nullopt;
    return Batch {std::move(*vectors), m_model->name()};
}

std::optional<WorkMemoryEmbedding::Batch> WorkMemoryEmbedding::run(const QStringList &texts)
{
    if (!m_model)
        return std::nullopt;
    std::promise<std::optional<Batch>> promise;
    auto result = promise.get_future();
    m_thread->start([this, &texts, &promise] { promise.set_value(runOnThisThread(texts)); });
    return result.get();
}

std::optional<std::vector<float>> WorkMemoryEmbedding::unit(const std::optional<SentenceEmbedder::Vector> &values)
{
    if (!values || values->size() != size_t(WorkMemoryVectorIndex::kDimension))
        return std::nullopt;
    double sum = 0;
    for (double value : *values)
        sum += value * value;
    if (!(sum > 0) || !std::isfinite(sum))
        return std::nullopt;
    const double norm = std::sqrt(sum);
    std::vector<float> result(values->size());
    for (size_t i = 0; i < values->size(); ++i)
        result[i] = float((*values)[i] / norm);
    return result;
}

std::optional<WorkMemoryEmbedding::Embedded> WorkMemoryEmbedding::embed(const QString &text)
{
    const std::optional<Batch> batch = run({text});
    if (!batch)
        return std::nullopt;
    std::optional<std::vector<float>> vector = unit(batch->vectors.front());
    if (!vector)
        return std::nullopt;
    return Embedded {std::move(*vector), batch->embedder};
}

std::optional<std::vector<float>> WorkMemoryEmbedding::embedText(const QString &text)
{
    std::optional<Embedded> embedded = embed(text);
    if (!embedded)
        return std::nullopt;
    return std::move(embedded->vector);
}

QList<WorkMemoryVectorIndex::Row> WorkMemoryEmbedding::embedRecord(const WorkMemoryRecord &record)
{
    if (!m_model)
        return {};
    const QList<WorkMemoryChunk::Chunk> chunks = WorkMemoryChunk::chunk(record.text);
    if (chunks.isEmpty())
        return {};
    QStringList texts;
    for (const WorkMemoryChunk::Chunk &chunk : chunks)
        texts.append(chunk.text);
    const std::optional<Batch> batch = run(texts);
    if (!batch)
        return {};
    const qint64 millis = captureMillis(record.capturedAt);
    QList<WorkMemoryVectorIndex::Row> rows;
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        std::optional<std::vector<float>> vector = unit(batch->vectors[size_t(i)]);
        if (vector) {
            rows.append({record.id, millis, qint32(chunks[i].start), qint32(chunks[i].count), std::move(*vector),
                         batch->embedder});
        }
    }
    return rows;
}

std::optional<QString> WorkMemoryEmbedding::reembedDay(LocalWorkMemoryStore &store, const QDateTime &day)
{
    if (!m_model)
        return std::nullopt;
    QList<LocalWorkMemoryStore::FileRows> files;
    std::optional<QString> embedder;
    for (const QString &file : store.dayRecordFiles(day)) {
        LocalWorkMemoryStore::FileRows entry {file, {}};
        if (const auto record = LocalWorkMemoryStore::readRecordFile(file)) {
            entry.rows = embedRecord(*record);
            // One embedder for the whole day: when the preferred one went
            // away halfway, the day is left for the next question.
            const QString made = entry.rows.isEmpty() ? embedder.value_or(QString()) : entry.rows.first().embedder;
            if (embedder && made != *embedder)
                return std::nullopt;
            if (!entry.rows.isEmpty())
                embedder = made;
        }
        files.append(std::move(entry));
    }
    if (!embedder)
        embedder = m_model->name(); // nothing to embed: the day is current all the same
    if (!store.replaceDayVectors(day, files, *embedder))
        return std::nullopt;
    return embedder;
}

} // namespace ph::workmemory
