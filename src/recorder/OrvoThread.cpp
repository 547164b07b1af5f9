/*
 * Picks follow-up sentences out of a transcript by fixed word rules and maps them to and from
 * JSON. Extraction splits a line into sentences, tests a lowercased copy for commitment cues first
 * and then applies the question rules. The owner is settled before the id is built, because the id
 * contains it, and the id is what removes duplicates within one call. Decoding and encoding share
 * one field table, whose codecs compare against the same texts they write.
 */
#include "recorder/OrvoThread.h"

#include "core/JsonRecord.h"
#include "recorder/MeetingDate.h"
#include "recorder/TextRules.h"

#include <QSet>

#include <algorithm>

namespace ph::recorder {

namespace {

// Reading compares with the texts that ownerText writes, so the two directions cannot drift apart.
// The comparison is case-sensitive: "You" is refused.
struct OwnerCodec
{
    static OrvoThread::Owner read(const Json &value, const char *key)
    {
        const QString text = wire::read<QString>(value, key);
        for (const auto owner : {OrvoThread::Owner::You, OrvoThread::Owner::Them, OrvoThread::Owner::Unknown}) {
            if (text == OrvoThread::ownerText(owner))
                return owner;
        }
        // No return follows, so wire::fail must not come back to the caller. The same holds in
        // StateCodec.
        wire::fail(key, "\"you\", \"them\" or \"unknown\"");
    }
    static Json write(OrvoThread::Owner owner) { return OrvoThread::ownerText(owner).toStdString(); }
};

struct StateCodec
{
    static OrvoThread::State read(const Json &value, const char *key)
    {
        const QString text = wire::read<QString>(value, key);
        for (const auto state : {OrvoThread::State::Open, OrvoThread::State::Resolved}) {
            if (text == OrvoThread::stateText(state))
                return state;
        }
        wire::fail(key, "\"open\" or \"resolved\"");
    }
    static Json write(OrvoThread::State state) { return OrvoThread::stateText(state).toStdString(); }
};

// The strings are the stored keys. fromJson and toJson both walk this table, so an entry added
// here is read and written alike, and a renamed key changes the stored form.
constexpr std::tuple threadFields {
    wire::field("id", &OrvoThread::id),
    wire::field("companyKey", &OrvoThread::companyKey),
    wire::field("text", &OrvoThread::text),
    wire::fieldAs<OwnerCodec>("owner", &OrvoThread::owner),
    wire::fieldAs<UuidCodec>("sourceMeetingId", &OrvoThread::sourceMeetingId),
    wire::fieldAs<StateCodec>("state", &OrvoThread::state),
    wire::fieldAs<ReferenceDateCodec>("updatedAt", &OrvoThread::updatedAt),
};

// Entries must be lower case, since they are looked up in the lowercased sentence. A cue has to
// stand alone, which is why "next step" and "next steps" are both listed: the "s" after the
// shorter one is a letter and rules it out.
const QStringList kCommitmentCues {
    QStringLiteral("i'll"),
    QStringLiteral("i will"),
    QStringLiteral("we'll"),
    QStringLiteral("we will"),
    QStringLiteral("let's"),
    QStringLiteral("lets"),
    QStringLiteral("next step"),
    QStringLiteral("next steps"),
    QStringLiteral("follow up"),
    QStringLiteral("follow-up"),
    QStringLiteral("send you"),
    QStringLiteral("send over"),
    QStringLiteral("get back to you"),
    QStringLiteral("schedule"),
    QStringLiteral("set up a"),
    QStringLiteral("circle back"),
    QStringLiteral("loop in"),
};

// Looked at after a cue has matched, so these phrases choose the owner of a commitment but do not
// make one by themselves.
const QStringList kOwnerShifts {QStringLiteral("you'll"), QStringLiteral("you will"), QStringLiteral("can you")};

// The comma belongs to the match: "We ship on Monday, right?" ends in a tag, "Is that right?" does
// not.
const QStringList kTagEndings {
    QStringLiteral(", right?"), QStringLiteral(", correct?"), QStringLiteral(", yeah?"), QStringLiteral(", yes?"),
    QStringLiteral(", no?"),    QStringLiteral(", ok?"),      QStringLiteral(", okay?"), QStringLiteral(", huh?"),
};

const QSet<QString> &stopWords()
{
    static const QSet<QString> words {
        "what",  "when",  "where",  "which", "how",   "does", "do",     "did",   "is",    "are",  "was",
        "were",  "the",   "a",      "an",    "and",   "or",   "if",     "we",    "you",   "they", "it",
        "that",  "this",  "for",    "to",    "of",    "in",   "on",     "with",  "have",  "has",  "will",
        "would", "could", "should", "be",    "been",  "our",  "your",   "their", "there", "here", "about",
        "just",  "like",  "yeah",   "okay",  "think", "know", "really", "going",
    };
    return words;
}

// An index outside the text counts as no letter, so a phrase at the very start or end of a
// sentence still stands alone.
bool isLetterAt(const QString &text, qsizetype index)
{
    if (index < 0 || index >= text.size())
        return false;
    const QChar c = text.at(index);
    // Looking left of a phrase can land on the second half of a surrogate pair, looking right on
    // the first half. The pair is joined before the test, because a lone half is not a letter.
    if (c.isLowSurrogate() && index > 0)
        return QChar::isLetter(QChar::surrogateToUcs4(text.at(index - 1), c));
    if (c.isHighSurrogate() && index + 1 < text.size())
        return QChar::isLetter(QChar::surrogateToUcs4(c, text.at(index + 1)));
    return c.isLetter();
}

// The phrase occurs with no letter right before or right after it.
bool containsStandingPhrase(const QString &lower, const QString &phrase)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = lower.indexOf(phrase, from);
        if (at < 0)
            return false;
        if (!isLetterAt(lower, at - 1) && !isLetterAt(lower, at + phrase.size()))
            return true;
        // Goes on one character later, not past the whole phrase. In "reschedule the schedule" the
        // hit at 2 has a letter before it, and the search from 3 finds the one at 15.
        from = at + 1;
    }
}

int spaceWordCount(const QString &text)
{
    return int(text.split(u' ', Qt::SkipEmptyParts).size());
}

QSet<QString> keywords(const QString &text)
{
    QSet<QString> words;
    for (const QString &word : splitWords(text.toLower())) {
        if (word.size() >= 4 && !stopWords().contains(word))
            words.insert(word);
    }
    return words;
}

// Looks at the next two lines at most, whoever speaks them. An answer comes from another speaker,
// has four or more words and shares a keyword with the question. The keywords are taken from the
// asker's whole line, and a line without any cannot count as answered.
bool isAnswered(qsizetype position, const QList<TranscriptLine> &lines, TranscriptLine::Speaker asker)
{
    if (position >= lines.size())
        return false;
    const QSet<QString> question = keywords(lines.at(position).text);
    for (qsizetype next = position + 1; next <= position + 2 && next < lines.size(); ++next) {
        const TranscriptLine &line = lines.at(next);
        if (line.speaker != asker && spaceWordCount(line.text) >= 4 && keywords(line.text).intersects(question))
            return true;
    }
    return false;
}

OrvoThread::Owner speakerOwner(TranscriptLine::Speaker speaker)
{
    return speaker == TranscriptLine::Speaker::Me ? OrvoThread::Owner::You : OrvoThread::Owner::Them;
}

OrvoThread::Owner decideOwner(const QString &lower, TranscriptLine::Speaker speaker)
{
    const bool shifted = std::any_of(kOwnerShifts.begin(), kOwnerShifts.end(),
                                     [&lower](const QString &phrase) { return containsStandingPhrase(lower, phrase); });
    if (!shifted)
        return speakerOwner(speaker);
    return speaker == TranscriptLine::Speaker::Me ? OrvoThread::Owner::Them : OrvoThread::Owner::You;
}

} // namespace

QString OrvoThread::ownerText(Owner owner)
{
    switch (owner) {
    case Owner::You: return QStringLiteral("you");
    case Owner::Them: return QStringLiteral("them");
    case Owner::Unknown: break;
    }
    return QStringLiteral("unknown");
}

QString OrvoThread::stateText(State state)
{
    return state == State::Open ? QStringLiteral("open") : QStringLiteral("resolved");
}

// The meeting is not part of the id, so the same sentence from a later meeting with the same
// company and owner yields the same id.
QString OrvoThread::makeId(const QString &companyKey, const QString &text, Owner owner)
{
    return companyKey + u'|' + ownerText(owner) + u'|' + normalizedText(text);
}

// Cuts at the characters alone, without looking at what follows: "It costs 2.5 million." becomes
// "It costs 2." and "5 million.".
QStringList OrvoThread::splitSentences(const QString &text)
{
    QStringList sentences;
    QString buffer;
    for (const QChar c : text) {
        buffer.append(c);
        if (c == u'.' || c == u'!' || c == u'?') {
            const QString sentence = buffer.trimmed();
            if (!sentence.isEmpty())
                sentences.append(sentence);
            buffer.clear();
        }
    }
    const QString rest = buffer.trimmed();
    if (!rest.isEmpty())
        sentences.append(rest);
    return sentences;
}

QList<OrvoThread> OrvoThread::extract(const QList<TranscriptLine> &lines, const QString &companyKey,
                                      const QUuid &meetingId, const QDateTime &now)
{
    QList<OrvoThread> threads;
    QSet<QString> seen;
    const auto add = [&](const QString &sentence, Owner owner) {
        OrvoThread thread {
            makeId(companyKey, sentence, owner), companyKey, sentence, owner, meetingId, State::Open, now};
        // The first occurrence wins; a later sentence with the same id is dropped with its own
        // wording.
        if (!seen.contains(thread.id)) {
            seen.insert(thread.id);
            threads.append(std::move(thread));
        }
    };
    for (qsizetype position = 0; position < lines.size(); ++position) {
        const TranscriptLine &line = lines.at(position);
        for (const QString &sentence : splitSentences(line.text)) {
            const QString lower = sentence.toLower();
            const bool committed = std::any_of(kCommitmentCues.begin(), kCommitmentCues.end(),
                                               [&](const QString &cue) { return containsStandingPhrase(lower, cue); });
            // Cues come before the question rules, so a short question such as "Can you send over
            // the draft?" is kept as a commitment.
            if (committed) {
                add(sentence, decideOwner(lower, line.speaker));
                continue;
            }
            // A question needs at least eight words separated by spaces; seven are still too few.
            if (!sentence.endsWith(u'?') || spaceWordCount(sentence) <= 7)
                continue;
            const bool tag = std::any_of(kTagEndings.begin(), kTagEndings.end(),
                                         [&lower](const QString &ending) { return lower.endsWith(ending); });
            if (tag || isAnswered(position, lines, line.speaker))
                continue;
            add(sentence, speakerOwner(line.speaker));
        }
    }
    return threads;
}

OrvoThread OrvoThread::fromJson(const Json &value)
{
    return wire::decodeFields<OrvoThread>(value, "thread", threadFields);
}

Json OrvoThread::toJson() const
{
    return wire::encodeFields(*this, threadFields);
}

void sortThreadsNewestFirst(QList<OrvoThread> &threads)
{
    std::stable_sort(threads.begin(), threads.end(),
                     [](const OrvoThread &a, const OrvoThread &b) { return a.updatedAt > b.updatedAt; });
}

} // namespace ph::recorder
