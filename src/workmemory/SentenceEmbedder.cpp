/*
 * Turns texts into vectors that can be compared by cosine, and records into rows for the vector
 * index. The terms of a text are hashed into signed slots; where WordNet files are found, synonyms
 * of its words are mixed in as extra features. WorkMemoryEmbedding runs its embedders on one
 * worker thread, a preferred one before the built-in model, while the caller blocks for the batch.
 * A batch carries its embedder's name, since vectors of two embedders can't be compared, and
 * unit() scales its vectors to length one before they are used.
 */
#include "workmemory/SentenceEmbedder.h"

#include "workmemory/WorkMemoryChunk.h"
#include "workmemory/WorkMemoryRetrieval.h"

#include <QFile>
#include <QSet>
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
    // Results stay in the order of the texts, and a text without a vector keeps its place as
    // nullopt, so callers can match them by index. The outer optional is for a batch that fails as
    // a whole, which this version never reports.
    std::vector<std::optional<Vector>> vectors;
    vectors.reserve(size_t(texts.size()));
    for (const QString &text : texts)
        vectors.push_back(embed(text));
    return vectors;
}

namespace {

// The SplitMix64 step: unsigned overflow wraps by design, and inputs that differ in one bit give
// unrelated outputs. Both spread() and projectToIndexWidth() depend on its exact values, so a
// change here makes earlier vectors incomparable with new ones.
quint64 splitMix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

// HashedSentenceEmbedder ----------------------------------------------------

quint64 HashedSentenceEmbedder::fnv1a(QByteArrayView bytes)
{
    quint64 hash = 14695981039346656037ull;
    for (char byte : bytes) {
        // The cast to quint8 matters where char is signed: a byte such as 0xC3 would otherwise be
        // sign-extended and flip the upper 56 bits, giving other hashes for non-ASCII text.
        hash ^= quint64(quint8(byte));
        hash *= 1099511628211ull;
    }
    return hash;
}

// The remainder of the hash picks the slot and its top bit the sign. Features that share a slot
// therefore cancel as often as they add up, so collisions don't push the similarity of unrelated
// texts upwards.
void HashedSentenceEmbedder::add(Vector &vector, QByteArrayView feature, double weight)
{
    const quint64 hash = fnv1a(feature);
    const size_t dimension = size_t(hash % kDimension);
    vector[dimension] += (hash >> 63) ? -weight : weight;
}

// Adds three kinds of feature: words, pairs of neighbours and letter trigrams. The adder decides
// how a feature lands in the vector, which lets both embedders share this code. Repeated words add
// their weight again, and no words at all gives nullopt instead of a zero vector.
std::optional<SentenceEmbedder::Vector> HashedSentenceEmbedder::hashWords(const QStringList &words, Adder add)
{
    if (words.isEmpty())
        return std::nullopt;
    Vector vector(kDimension, 0.0);
    for (qsizetype i = 0; i < words.size(); ++i) {
        add(vector, words[i].toUtf8(), kWordWeight);
        if (i + 1 < words.size())
            add(vector, (words[i] + u' ' + words[i + 1]).toUtf8(), kPairWeight);
        // The spaces mark where a word starts and ends: "cat" gives " ca", "cat" and "at ", and
        // even a one-letter word gives one trigram. UTF-32 keeps a character outside the basic
        // plane whole, where UTF-16 would cut it into surrogates.
        const std::u32string padded = (u' ' + words[i] + u' ').toStdU32String();
        for (size_t k = 0; k + 3 <= padded.size(); ++k)
            add(vector, QString::fromUcs4(padded.data() + k, 3).toUtf8(), kTrigramWeight);
    }
    return vector;
}

std::optional<SentenceEmbedder::Vector> HashedSentenceEmbedder::embed(const QString &text)
{
    return hashWords(WorkMemoryRetrieval::terms(text), &HashedSentenceEmbedder::add);
}

// WordNetSenses -------------------------------------------------------------

namespace {

// A dictionary file mapped into memory; empty when missing.
struct MappedFile
{
    // The file object owns the mapping and unmaps it when destroyed, so the views handed out by
    // findLine() and fieldsOf() are good only as long as this struct lives.
    QFile file;
    QByteArrayView bytes;

    bool map(const QString &path)
    {
        file.setFileName(path);
        // An empty file is refused like a missing one; bytes then stays empty and searches in it
        // find nothing.
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
            return false;
        const uchar *mapped = file.map(0, file.size());
        if (!mapped)
            return false;
        bytes = QByteArrayView(reinterpret_cast<const char *>(mapped), file.size());
        return true;
    }
};

// The whole line around a position, without its newline. A position on a newline belongs to the
// line which that newline ends, so a binary search may probe any byte below the size.
QByteArrayView lineAt(QByteArrayView bytes, qsizetype at)
{
    while (at > 0 && bytes[at - 1] != '\n')
        --at;
    const qsizetype end = bytes.indexOf('\n', at);
    return bytes.sliced(at, (end < 0 ? bytes.size() : end) - at);
}

// The line of a sorted dictionary file whose first field is `key`, by a
// binary search; the licence lines at the top of the index files start
// with spaces and sort before every word.
std::optional<QByteArrayView> findLine(QByteArrayView bytes, QByteArrayView key)
{
    qsizetype low = 0;
    qsizetype high = bytes.size();
    while (low < high) {
        const QByteArrayView line = lineAt(bytes, low + (high - low) / 2);
        const qsizetype start = line.data() - bytes.data();
        const qsizetype space = line.indexOf(' ');
        // Compares just the first field, byte by byte, so the file must be sorted in byte order.
        // Comparing the whole line would never give a match, as the line goes on after the key.
        const int order = line.startsWith(' ') ? -1 : line.first(space < 0 ? line.size() : space).compare(key);
        if (order == 0)
            return line;
        // Both bounds move to line starts, so the range shrinks by at least the probed line each
        // time. The extra one steps over the newline; after a last line without one, low ends up
        // past high and the loop stops.
        if (order < 0)
            low = start + line.size() + 1;
        else
            high = start;
    }
    return std::nullopt;
}

QList<QByteArrayView> fieldsOf(QByteArrayView line)
{
    QList<QByteArrayView> fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        // The end of the line closes the last field as a space would. Runs of spaces yield no
        // empty fields, so field numbers count actual words.
        if (i == line.size() || line[i] == ' ') {
            if (i > start)
                fields.append(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

} // namespace

struct WordNetSenses::Part
{
    char partOfSpeech;
    MappedFile index;
    MappedFile data;
    MappedFile exceptions;
};

WordNetSenses::WordNetSenses(QString folder)
    : m_folder(std::move(folder))
{ }

// Defined here, where Part is a complete type, because destroying the unique_ptr elements of
// m_parts needs its definition.
WordNetSenses::~WordNetSenses() = default;

bool WordNetSenses::open()
{
    // Concurrent first callers wait here until one of them has mapped the files; the part list
    // isn't changed afterwards, so lookups read it without a lock. Files that appear in the folder
    // later are not picked up by this object.
    std::call_once(m_opened, [this] {
        using Name = std::pair<char, const char *>;
        for (const auto &[pos, name] : {Name {'n', "noun"}, Name {'v', "verb"}, Name {'a', "adj"}, Name {'r', "adv"}}) {
            auto part = std::make_unique<Part>();
            part->partOfSpeech = pos;
            const QString suffix = QLatin1String(name);
            // The index is the one file a part of speech can't do without: lookUp() finds senses
            // there, and without it the part is left out.
            if (!part->index.map(m_folder + QStringLiteral("/index.") + suffix))
                continue;
            // Without its data file a part of speech still gives senses;
            // without its exception list, regular endings only.
            part->data.map(m_folder + QStringLiteral("/data.") + suffix);
            part->exceptions.map(m_folder + u'/' + suffix + QStringLiteral(".exc"));
            m_parts.push_back(std::move(part));
        }
    });
    return !m_parts.empty();
}

bool WordNetSenses::isAvailable()
{
    return open();
}

const WordNetSenses::Part *WordNetSenses::part(QChar partOfSpeech) const
{
    for (const auto &candidate : m_parts) {
        if (partOfSpeech == QLatin1Char(candidate->partOfSpeech))
            return candidate.get();
    }
    return nullptr;
}

// An index line: "lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt
// tagsense_cnt synset_offset...", the offsets most frequent first and the
// first tagsense_cnt of them seen in use.
QStringList WordNetSenses::lookUp(const QByteArray &lemma) const
{
    QStringList tagged;
    QStringList firsts;
    for (const auto &part : m_parts) {
        const std::optional<QByteArrayView> line = findLine(part->index.bytes, lemma);
        if (!line)
            continue;
        // Field 4 starts the pointer symbols, so their number shifts all that follows. With 7
        // synsets and 5 pointers, the tagged count is field 10, the offsets are fields 11 to 17,
        // and the line must have exactly 18 fields. A line that doesn't add up is skipped.
        const QList<QByteArrayView> fields = fieldsOf(*line);
        bool ok = false;
        const qsizetype count = fields.value(2).toInt(&ok);
        const qsizetype pointers = ok ? fields.value(3).toInt(&ok) : 0;
        const qsizetype inUse = ok ? fields.value(5 + pointers).toInt(&ok) : 0;
        if (!ok || count <= 0 || pointers < 0 || fields.size() != 6 + pointers + count)
            continue;
        const QList<QByteArrayView> offsets = fields.last(count);
        const QString pos = QChar::fromLatin1(part->partOfSpeech);
        // A sense is written as the part's letter followed by the offset digits, the form
        // synonyms() takes apart again. The first sense of each part is kept in reserve for a
        // lemma with no tagged sense in any part.
        firsts.append(pos + QString::fromLatin1(offsets.first()));
        for (qsizetype i = 0; i < std::min<qsizetype>(inUse, kSensesPerPartOfSpeech); ++i)
            tagged.append(pos + QString::fromLatin1(offsets[i]));
    }
    return tagged.isEmpty() ? firsts : tagged;
}

// Base forms to try for an inflected word: the word itself, the forms the
// exception lists give, then regular endings as the dictionary's own
// morphology strips them.
QList<QByteArray> WordNetSenses::baseForms(const QByteArray &word) const
{
    static const std::pair<const char *, const char *> kRules[] = {
        {"ies", "y"}, {"es", ""},  {"s", ""},  {"ing", ""}, {"ing", "e"},
        {"ed", ""},   {"ed", "e"}, {"er", ""}, {"est", ""},
    };
    QList<QByteArray> forms {word};
    for (const auto &part : m_parts) {
        if (const std::optional<QByteArrayView> line = findLine(part->exceptions.bytes, word)) {
            for (QByteArrayView base : fieldsOf(*line).sliced(1))
                forms.append(base.toByteArray());
        }
    }
    for (const auto &[suffix, replacement] : kRules) {
        // At least three bytes must remain after the ending is cut. "ponies" gives "pony", "poni"
        // and "ponie", while "ties" is too short for the first two rules and gives just "tie".
        // Wrong guesses do little harm, as senses() drops forms the index doesn't know.
        if (word.size() > qsizetype(std::strlen(suffix)) + 2 && word.endsWith(suffix))
            forms.append(word.chopped(qsizetype(std::strlen(suffix))) + replacement);
    }
    return forms;
}

QStringList WordNetSenses::senses(const QString &word)
{
    if (word.isEmpty() || !open())
        return {};
    // The first form with any sense wins and later ones are not tried, so the order from
    // baseForms() is a ranking: the word as written comes before its exceptions, and those before
    // the stripped endings.
    for (const QByteArray &form : baseForms(word.toUtf8())) {
        QStringList found = lookUp(form);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// A data line: "synset_offset lex_filenum ss_type w_cnt word lex_id [word
// lex_id...] p_cnt ...", w_cnt in two hexadecimal digits; an adjective may
// carry a marker such as "(a)" after its word.
QMap<QString, int> WordNetSenses::synonyms(const QString &word)
{
    // Maps each lemma to the number of the word's senses that contain it, the word's own lemma
    // included. A lemma that shares two senses with the word counts 2 and later weighs twice as
    // much as one that shares a single sense.
    QMap<QString, int> counts;
    for (const QString &sense : senses(word)) {
        const Part *found = part(sense.front());
        bool ok = false;
        const qsizetype offset = sense.sliced(1).toLongLong(&ok);
        if (!found || !ok || offset < 0 || offset >= found->data.bytes.size())
            continue;
        const QList<QByteArrayView> fields = fieldsOf(lineAt(found->data.bytes, offset));
        const qsizetype words = fields.value(3).toInt(&ok, 16);
        // A data line begins with its own offset, so a mismatch shows that index and data don't
        // belong together. The size check guards the indexing below: 3 words need at least 4 + 2 *
        // 3 = 10 fields.
        if (!ok || fields.value(0).toLongLong() != offset || words <= 0 || words > kMaxWordsPerSense
            || fields.size() < 4 + 2 * words)
            continue;
        // Dropping the marker or the capitals can make two entries of one sense equal; the set
        // keeps them from being counted twice.
        QSet<QString> seen;
        for (qsizetype i = 0; i < words; ++i) {
            QString lemma = QString::fromLatin1(fields[4 + 2 * i]).toLower();
            if (const qsizetype marker = lemma.indexOf(u'('); marker > 0)
                lemma.truncate(marker);
            if (!seen.contains(lemma)) {
                seen.insert(lemma);
                ++counts[lemma];
            }
        }
    }
    return counts;
}

// SynonymSentenceEmbedder ---------------------------------------------------

SynonymSentenceEmbedder::SynonymSentenceEmbedder(std::shared_ptr<WordNetSenses> senses)
    : m_senses(std::move(senses))
{ }

void SynonymSentenceEmbedder::spread(Vector &vector, QByteArrayView feature, double weight)
{
    // Dividing by the square root of the slot count keeps a feature's length equal to its weight
    // when its slots differ: four slots would get half the weight each, and 4 * 0.25 = 1.
    const double share = weight / std::sqrt(double(kSlotsPerFeature));
    quint64 hash = fnv1a(feature);
    for (int slot = 0; slot < kSlotsPerFeature; ++slot) {
        // Each slot's hash is made from the previous one, so a feature takes the same slots and
        // signs in every text.
        hash = splitMix(hash);
        vector[size_t(hash % kDimension)] += (hash >> 63) ? -share : share;
    }
}

std::optional<SentenceEmbedder::Vector> SynonymSentenceEmbedder::embed(const QString &text)
{
    const QStringList words = WorkMemoryRetrieval::terms(text);
    std::optional<Vector> vector = hashWords(words, &SynonymSentenceEmbedder::spread);
    if (!vector)
        return vector;
    for (const QString &word : words) {
        const QMap<QString, int> synonyms = m_senses->synonyms(word);
        // Scales the synonyms of one word to a joint length of kSynonymNorm, so a word with many
        // synonyms doesn't drown one with few. Counts 2, 1 and 2 have squares summing to 9 and get
        // 2/3, 1/3 and 2/3 of the norm. Without synonyms the loop below doesn't run, so nothing is
        // divided by zero.
        double squares = 0;
        for (const int count : synonyms)
            squares += double(count) * count;
        // The prefix keeps a synonym apart from the same word as a plain feature; terms hold no
        // colon, so the two can't be the same bytes.
        for (auto it = synonyms.cbegin(); it != synonyms.cend(); ++it)
            spread(*vector, QByteArray("syn:") + it.key().toUtf8(), kSynonymNorm * it.value() / std::sqrt(squares));
    }
    return vector;
}

// Projection ----------------------------------------------------------------

SentenceEmbedder::Vector projectToIndexWidth(const SentenceEmbedder::Vector &values)
{
    constexpr size_t width = size_t(WorkMemoryVectorIndex::kDimension);
    // Zeros at the end change neither lengths nor dot products, so narrow vectors keep their
    // cosines exactly.
    if (values.size() <= width) {
        SentenceEmbedder::Vector padded(values);
        padded.resize(width, 0.0);
        return padded;
    }
    // Each output is the sum of all inputs under its own pseudo-random signs, which roughly
    // preserves the angles between vectors. The sums are not scaled down for the width; unit()
    // takes out any such common factor.
    SentenceEmbedder::Vector projected(width, 0.0);
    for (size_t row = 0; row < width; ++row) {
        double sum = 0;
        // 64 signs from each hash.
        for (size_t column = 0; column < values.size(); column += 64) {
            // The signs are recomputed from row and block instead of stored, and so are the same
            // in every run. Column 130 lies in block 2, which starts at 128, and takes bit 2.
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
    // One thread means jobs run one at a time in the order queued, which is why m_preferred and
    // m_preferredFailedAt are used without a lock. The negative expiry keeps that thread alive
    // between jobs.
    m_thread->setMaxThreadCount(1);
    m_thread->setExpiryTimeout(-1);
    m_thread->setThreadPriority(QThread::LowPriority);
}

WorkMemoryEmbedding::~WorkMemoryEmbedding()
{
    // Queued jobs hold this, so they must finish before the members go.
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
    // Batches queued earlier still use the old embedder, later ones the new. The shared pointer
    // keeps the lambda copyable, which a captured unique_ptr would prevent. Clearing the failure
    // time lets the new embedder be tried at once; a null one switches the preference off.
    m_thread->start([this, handed] {
        m_preferred = std::move(*handed);
        m_preferredFailedAt.reset();
    });
}

std::optional<WorkMemoryEmbedding::Batch> WorkMemoryEmbedding::runOnThisThread(const QStringList &texts)
{
    const auto now = std::chrono::steady_clock::now();
    // After a failure the preferred embedder rests for kRetryPreferred, counted from the start of
    // the failed attempt, and the built-in model answers meanwhile. A throw, a nullopt and a wrong
    // number of vectors all count as failure.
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
    // The job borrows texts and promise from this stack frame, so the wait below can't be dropped
    // or given a timeout. Calling this from the model thread would deadlock, as the sole worker
    // would wait for itself.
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
    // Written as a negation so that NaN fails too; a zero vector has no direction, and an infinite
    // sum would scale everything to zero or NaN. Otherwise 3 and 4 become 0.6 and 0.8, and a dot
    // product of two results is their cosine.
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
    // All chunks go in one batch, so the rows of a record share one embedder. A chunk whose vector
    // can't be scaled gets no row, so there may be fewer rows than chunks.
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
    // Rows are gathered for the whole day before the store is touched, so giving up halfway leaves
    // the stored vectors as they were. A file that can't be read as a record still gets an entry,
    // with no rows.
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
