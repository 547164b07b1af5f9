#pragma once

// Sentence vectors for recall by meaning. A `SentenceEmbedder` turns a text
// into a vector; `WorkMemoryEmbedding` owns them and runs every call into
// them on its own thread, one at a time, and gives unit-length 512-value
// vectors (none when the model gives none, the wrong width, or all zeros),
// each with the name of the embedder that made it.
//
// Three embedders: the user's local model server when it offers an
// embedding model (intelligence/LocalModelServerEmbedder.h, set as the
// preferred one at launch); without it, `SynonymSentenceEmbedder`, hashed
// words with their synonyms from the WordNet dictionary on this computer;
// and `HashedSentenceEmbedder` when that dictionary is not installed.
// Vectors of different embedders are never compared: each is stored under
// its embedder's name (LocalWorkMemoryStore.h), and a day whose rows another
// embedder made is embedded again before a question reads it.
//
// `HashedSentenceEmbedder` needs no model file: it hashes the text's words
// (less stop words, weight 1), adjacent word pairs (0.5) and the character
// trigrams of each space-padded word (0.25) into 512 signed dimensions. It
// matches shared words, their near spellings and word order; it does not
// know synonyms or paraphrases without shared words. Its constants are
// frozen: stored rows stay comparable with new questions.

#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/WorkMemoryRecord.h"
#include "workmemory/WorkMemoryVectorIndex.h"

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThreadPool;

namespace ph::workmemory {

class SentenceEmbedder
{
public:
    using Vector = std::vector<double>;

    virtual ~SentenceEmbedder() = default;
    virtual int dimension() const = 0;
    // The text's vector, or none.
    virtual std::optional<Vector> embed(const QString &text) = 0;
    // The texts' vectors in order (none for a text that gives none), or
    // nothing at all when the embedder cannot work now (a server gone): the
    // fallback takes over. One text after another unless overridden.
    virtual std::optional<std::vector<std::optional<Vector>>> embedAll(const QStringList &texts);
    // The name the vectors are stored under, read after an embedding: two
    // vectors are compared only when their names are equal. "" is the
    // built-in hashed embedder's.
    virtual QString name() const { return {}; }
};

class HashedSentenceEmbedder : public SentenceEmbedder
{
public:
    static constexpr int kDimension = 512;
    static constexpr double kWordWeight = 1.0;
    static constexpr double kPairWeight = 0.5;
    static constexpr double kTrigramWeight = 0.25;

    int dimension() const override { return kDimension; }
    std::optional<Vector> embed(const QString &text) override;

    // 64-bit FNV-1a of the bytes.
    static quint64 fnv1a(QByteArrayView bytes);

protected:
    // Adds `feature` at `weight` to the vector.
    using Adder = void (*)(Vector &vector, QByteArrayView feature, double weight);

    // A vector of every word, word pair and trigram of `words`, each added
    // through `add`; none without words.
    static std::optional<Vector> hashWords(const QStringList &words, Adder add);
    // Adds `feature` at `weight` to its one hashed dimension.
    static void add(Vector &vector, QByteArrayView feature, double weight);
};

// The WordNet dictionary (Debian's "wordnet-base"): the senses (synsets) a
// word belongs to, from the sorted "index.<pos>" files by a binary search,
// and the words of each sense, from "data.<pos>" at the synset's offset; all
// over memory mappings, so nothing is loaded up front. Irregular forms
// ("bought", "paid", "mice") are brought to their base form through the
// "<pos>.exc" lists, regular endings by rule. Thread-safe once open.
class WordNetSenses
{
public:
    static constexpr int kSensesPerPartOfSpeech = 3;
    static constexpr int kMaxWordsPerSense = 64;

    // The dictionary under `folder`; it is opened on first use.
    explicit WordNetSenses(QString folder = QStringLiteral("/usr/share/wordnet"));
    ~WordNetSenses();
    WordNetSenses(const WordNetSenses &) = delete;
    WordNetSenses &operator=(const WordNetSenses &) = delete;

    bool isAvailable();
    // The common senses of a lower-case word, as "n05145118" (part of speech
    // and synset offset), nouns first: per part of speech up to three of the
    // senses the dictionary saw in use (its tagged senses, most frequent
    // first), so that rare senses (the noun "begin", a surname) stay out;
    // a word none of whose senses was seen in use gets the first sense of
    // each part of speech. A plural or inflected form ("prices", "bought")
    // is found through its base form. Empty for an unknown word.
    QStringList senses(const QString &word);
    // The words of those senses, the word itself among them, each with the
    // number of senses that hold it: "cost" gives cost 5, price 2, toll 1,
    // monetary_value 1, ... (lower case, the words of a phrase joined by
    // "_").
    QMap<QString, int> synonyms(const QString &word);

private:
    struct Part;
    bool open();
    QStringList lookUp(const QByteArray &lemma) const;
    QList<QByteArray> baseForms(const QByteArray &word) const;
    const Part *part(QChar partOfSpeech) const;

    QString m_folder;
    std::once_flag m_opened;
    std::vector<std::unique_ptr<Part>> m_parts;
};

// The hashed words with each word's synonyms: two words that share a sense
// share most of their synonyms ("cost" and "price", "buy" and "purchase"),
// so a paraphrase that replaces a word by its synonym stays close to the
// original. A word's synonyms, weighted by how many of its senses hold
// them, together weigh four times the word itself (norm 4 against 1). Each
// feature is spread over eight signed dimensions: a single shared dimension
// of two unrelated words then moves their cosine by an eighth of what it
// would, where one dimension per feature made unrelated words look alike.
class SynonymSentenceEmbedder final : public HashedSentenceEmbedder
{
public:
    static constexpr double kSynonymNorm = 4.0;
    static constexpr int kSlotsPerFeature = 8;

    explicit SynonymSentenceEmbedder(std::shared_ptr<WordNetSenses> senses);

    std::optional<Vector> embed(const QString &text) override;
    // Changes whenever the vectors do, so that stored days are embedded again.
    QString name() const override { return QStringLiteral("hashed+wordnet/2"); }

private:
    // Adds `feature` at `weight` over kSlotsPerFeature hashed dimensions.
    static void spread(Vector &vector, QByteArrayView feature, double weight);

    std::shared_ptr<WordNetSenses> m_senses;
};

// A vector of any width brought to the index's 512 values: a narrower one is
// padded with zeros, a wider one reduced by a fixed random projection (signs
// from a hash of row and column), which keeps cosines close. The same for
// every call and every process.
SentenceEmbedder::Vector projectToIndexWidth(const SentenceEmbedder::Vector &values);

class WorkMemoryEmbedding
{
public:
    // A preferred embedder that failed is tried again after this long.
    static constexpr std::chrono::minutes kRetryPreferred {5};

    struct Embedded
    {
        std::vector<float> vector; // 512 unit-length values
        QString embedder;
    };

    // None: nothing is embedded.
    explicit WorkMemoryEmbedding(std::unique_ptr<SentenceEmbedder> model);
    ~WorkMemoryEmbedding();
    WorkMemoryEmbedding(const WorkMemoryEmbedding &) = delete;
    WorkMemoryEmbedding &operator=(const WorkMemoryEmbedding &) = delete;

    // The process's embedding: the WordNet embedder where the dictionary is
    // installed, else the hashed one; the launch adds the model server.
    static WorkMemoryEmbedding &shared();

    // Tried first from now on; when it cannot work the model given at
    // construction serves until kRetryPreferred has passed.
    void setPreferred(std::unique_ptr<SentenceEmbedder> preferred);

    bool hasModel() const { return m_model != nullptr; }
    // 512 unit-length floats and their embedder, or none. Blocks its caller
    // while the model thread works: not for the GUI thread.
    std::optional<Embedded> embed(const QString &text);
    std::optional<std::vector<float>> embedText(const QString &text);
    // The rows of the record's chunks that could be embedded, in chunk
    // order, all by one embedder (named in each row).
    QList<WorkMemoryVectorIndex::Row> embedRecord(const WorkMemoryRecord &record);
    // Embeds every record of `day`'s folder again with the current
    // embedder and replaces the day's index with the rows. The embedder's
    // name, or none when nothing could be embedded or stored.
    std::optional<QString> reembedDay(LocalWorkMemoryStore &store, const QDateTime &day);

private:
    struct Batch
    {
        std::vector<std::optional<SentenceEmbedder::Vector>> vectors;
        QString embedder;
    };
    // On the model thread: the texts by the preferred embedder when it
    // works, else by the fallback; nothing without a model.
    std::optional<Batch> run(const QStringList &texts);
    std::optional<Batch> runOnThisThread(const QStringList &texts);
    static std::optional<std::vector<float>> unit(const std::optional<SentenceEmbedder::Vector> &values);

    std::unique_ptr<SentenceEmbedder> m_model;
    std::unique_ptr<SentenceEmbedder> m_preferred; // used on the model thread only
    std::optional<std::chrono::steady_clock::time_point> m_preferredFailedAt;
    std::unique_ptr<QThreadPool> m_thread;
};

} // namespace ph::workmemory
