/*
 * Sentences are cut from the transcript lines and scored by word lists and cues; the best become
 * key points, put back in the order they were spoken. Commitment sentences are gathered in a
 * separate pass over the same candidates, so one sentence can be both a key point and an action
 * item. The word lists are function-local statics, built on first use and read-only afterwards,
 * and nothing carries over from one summary to the next. The silence filter shares no data with
 * the summarizer: it compares normalized text with a phrase list of its own.
 */
#include "intelligence/ExtractiveSummarizer.h"

#include "intelligence/CleanupRules.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace ph::intelligence {

using recorder::OrvoSummary;
using recorder::TranscriptLine;

namespace {

constexpr int kMaxExtractedBullets = 5;
constexpr int kMaxExtractedActions = 4;
constexpr int kMaxSentenceLength = 160;

// Compared with whole lower-cased words from splitWords, so entries have to be lower case, without
// spaces or punctuation, and each inflected form needs its own entry: "plans" is not found through
// "plan".
const QSet<QString> &extractiveKeywords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *word :
             {"decision",    "decisions", "decide",      "decided",   "agree",    "agreed",     "agreement",
              "approve",     "approved",  "confirm",     "confirmed", "align",    "aligned",    "plan",
              "plans",       "planning",  "goal",        "goals",     "priority", "priorities", "milestone",
              "owner",       "owns",      "responsible", "assign",    "assigned", "action",     "task",
              "deliverable", "problem",   "problems",    "issue",     "issues",   "blocker",    "blocked",
              "blocking",    "risk",      "concern",     "broken",    "bug",      "delay",      "delayed",
              "pain",        "timeline",  "deadline",    "quarter",   "month",    "months",     "week",
              "weeks",       "today",     "tomorrow",    "launch",    "ship",     "release",    "scope",
              "need",        "needs",     "want",        "looking",   "replace",  "migrate",    "upgrade",
              "change",      "start",     "stop",        "hire",      "hiring",   "budget",     "cost",
              "costs",       "price",     "pricing",     "spend",     "spending", "paying",     "pay",
              "contract",    "renewal",   "compliance",  "hipaa",     "security", "competitor", "evaluating",
              "alternative", "ceo",       "cto",         "churn"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// Looked up as substrings of lower-cased text, so entries must be lower case and may span several
// words. Word borders play no part: "rescheduled" counts through "schedule".
const QStringList &commitmentCues()
{
    static const QStringList cues {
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
    };
    return cues;
}

// Compared with the output of normalizedFillerText, so entries need lower case, single spaces and
// no closing punctuation; one ending in a full stop could not match. Apostrophes survive
// normalization, hence the spellings with "i'll" and with "ill".
const QSet<QString> &silenceFillerPhrases()
{
    static const QSet<QString> phrases {
        QStringLiteral("thank you"),
        QStringLiteral("thank you for watching"),
        QStringLiteral("thanks for watching"),
        QStringLiteral("thank you very much"),
        QStringLiteral("i'll see you in the next video"),
        QStringLiteral("ill see you in the next video"),
        QStringLiteral("see you in the next video"),
        QStringLiteral("i'll see you next time"),
        QStringLiteral("see you next time"),
        QStringLiteral("please subscribe"),
        QStringLiteral("please subscribe to my channel"),
        QStringLiteral("subscribe to my channel"),
        QStringLiteral("you"),
        QStringLiteral("bye"),
        QStringLiteral("bye bye"),
        QStringLiteral("bye bye bye"),
        QStringLiteral("okay"),
        QString(),
    };
    return phrases;
}

// One sentence on its way through summarize. The index is its place in the whole transcript and
// brings the picks back to spoken order after they were sorted by score.
struct Candidate
{
    int index = 0;
    TranscriptLine::Speaker speaker = TranscriptLine::Speaker::Me;
    QString text;
    int score = 0;
};

// Counts user-perceived characters, so an emoji or an accented letter is not cut in half. A
// sentence of 160 stays whole; one of 161 keeps its first 157 and gains a single ellipsis
// character, 158 in all.
QString cutSentence(const QString &sentence)
{
    const QString trimmed = sentence.trimmed();
    if (graphemeLength(trimmed) <= kMaxSentenceLength)
        return trimmed;
    return graphemeLeft(trimmed, kMaxSentenceLength - 3) + QChar(0x2026);
}

bool anyFarEnd(const QList<TranscriptLine> &lines)
{
    return std::any_of(lines.begin(), lines.end(),
                       [](const TranscriptLine &line) { return line.speaker == TranscriptLine::Speaker::Them; });
}

} // namespace

QString LocalExtractiveSummarizer::sourceLabel()
{
    return QStringLiteral("on-device");
}

// The end mark goes into neither piece: "Ship 2.0 today. Really?!" gives "Ship 2.0 today" and
// "Really", and the empty piece between "?" and "!" is dropped.
QStringList LocalExtractiveSummarizer::sentences(const QString &text)
{
    QStringList pieces;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        const QString piece = text.mid(start, end - start).trimmed();
        if (!piece.isEmpty())
            pieces.append(piece);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'.' && c != u'!' && c != u'?')
            continue;
        // A decimal point or a version number stays inside its sentence.
        if (c == u'.' && i > 0 && i + 1 < text.size() && text.at(i - 1).isDigit() && text.at(i + 1).isDigit())
            continue;
        take(i);
        start = i + 1;
    }
    // Text behind the last end mark is a sentence too, and so is a line without any end mark.
    take(text.size());
    return pieces;
}

// Adds up independent signals. "We'll fix the budget by 3 May" gets 2 for "budget", 2 for the
// digit and 3 for the cue "we'll", 7 in all.
int LocalExtractiveSummarizer::lineScore(const QString &text)
{
    const QString lowered = text.toLower();
    const QStringList words = splitWords(lowered);
    // Short remarks score nothing, whatever they contain. An apostrophe splits a word here, so
    // "we'll" counts as two.
    if (words.size() < 5)
        return 0;
    int score = 0;
    for (const QString &word : words) {
        // A keyword said twice counts twice, as the words are a list and not a set.
        if (extractiveKeywords().contains(word))
            score += 2;
    }
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isNumber(); }))
        score += 2;
    if (text.contains(u'$'))
        score += 2;
    if (hasCommitmentCue(text))
        score += 3;
    if (lowered.endsWith(u'?'))
        score += 1;
    return score;
}

OrvoSummary LocalExtractiveSummarizer::summarize(const QList<TranscriptLine> &lines, qint64 durationSeconds)
{
    QList<Candidate> candidates;
    for (const TranscriptLine &line : lines) {
        // The index is the size of the list before the append, so it numbers the sentences from 0
        // across all lines.
        for (const QString &sentence : sentences(line.text))
            candidates.append(Candidate {int(candidates.size()), line.speaker, sentence, 0});
    }

    OrvoSummary summary;
    summary.source = sourceLabel();
    if (candidates.isEmpty()) {
        summary.headline = QStringLiteral("Nothing was transcribed");
        return summary;
    }

    QList<Candidate> picks;
    for (Candidate &candidate : candidates) {
        candidate.score = lineScore(candidate.text);
        if (candidate.score >= 1)
            picks.append(candidate);
    }
    // Stable, so among equal scores the earlier sentence stays ahead and is the one to survive the
    // cut below.
    std::stable_sort(picks.begin(), picks.end(),
                     [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
    if (picks.size() < 2) {
        // Too little scored: the longest sentences stand in.
        picks.clear();
        // A lone scored sentence was cleared as well and returns only if it has at least eight
        // words. If no sentence is that long, the summary has no bullets.
        for (const Candidate &candidate : candidates) {
            if (spaceWords(candidate.text).size() > 7)
                picks.append(candidate);
        }
        // The score now holds a length, so that the same ordering serves; it can't be compared
        // with a value from lineScore.
        for (Candidate &pick : picks)
            pick.score = graphemeLength(pick.text);
        std::stable_sort(picks.begin(), picks.end(),
                         [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
    }
    if (picks.size() > kMaxExtractedBullets)
        picks.resize(kMaxExtractedBullets);
    // Has to follow the cut: this drops the score order, and cutting afterwards would keep the
    // earliest sentences instead of the best.
    std::sort(picks.begin(), picks.end(), [](const Candidate &a, const Candidate &b) { return a.index < b.index; });

    for (const Candidate &pick : picks)
        summary.bullets.append(TranscriptLine::speakerText(pick.speaker) + QStringLiteral(": ")
                               + cutSentence(pick.text));

    for (const Candidate &candidate : candidates) {
        if (summary.actionItems.size() == kMaxExtractedActions)
            break;
        if (hasCommitmentCue(candidate.text))
            summary.actionItems.append(
                OrvoSummary::ActionItem {cutSentence(candidate.text), std::nullopt, std::nullopt});
    }

    summary.headline = durationCaption(lines, durationSeconds);
    return summary;
}

bool hasCommitmentCue(const QString &text)
{
    const QString lowered = text.toLower();
    const QStringList &cues = commitmentCues();
    return std::any_of(cues.begin(), cues.end(), [&](const QString &cue) { return lowered.contains(cue); });
}

QString normalizedFillerText(const QString &text)
{
    QString normalized = text.toLower().trimmed().split(u' ', Qt::SkipEmptyParts).join(u' ');
    qsizetype end = normalized.size();
    // Runs after the trim, since white space behind the marks would end the loop at once: "Bye
    // bye!! " becomes "bye bye".
    while (end > 0
           && (normalized.at(end - 1) == u'.' || normalized.at(end - 1) == u'!' || normalized.at(end - 1) == u'?'))
        --end;
    normalized.truncate(end);
    return normalized;
}

bool isOnlySilenceArtifacts(const QString &text)
{
    const QString normalized = normalizedFillerText(text);
    // Text with nothing left after normalization, such as "..." or spaces alone, counts as filler.
    if (normalized.isEmpty() || silenceFillerPhrases().contains(normalized))
        return true;
    // Several fillers in one line: "Thank you. Bye!" is normalized to "thank you. bye" and falls
    // into two known phrases. One unknown piece makes the whole line count as speech.
    QStringList pieces;
    QString current;
    const auto flush = [&] {
        const QString piece = trimSpacesAndTabs(current);
        if (!piece.isEmpty())
            pieces.append(piece);
        current.clear();
    };
    for (const QChar c : normalized) {
        if (c == u'.' || c == u'!' || c == u',')
            flush();
        else
            current += c;
    }
    flush();
    if (pieces.size() < 2)
        return false;
    return std::all_of(pieces.begin(), pieces.end(),
                       [](const QString &piece) { return silenceFillerPhrases().contains(piece); });
}

QString durationCaption(const QList<TranscriptLine> &lines, qint64 durationSeconds)
{
    // 150 s are 2.5 minutes and give 3; 20 s round to 0 and are raised to 1.
    const qint64 minutes = std::max<qint64>(1, qint64(std::lround(double(durationSeconds) / 60.0)));
    const QString tail = anyFarEnd(lines) ? QStringLiteral("both sides captured") : QStringLiteral("your side only");
    return QString::number(minutes) + QStringLiteral(" min \u00b7 ") + tail;
}

} // namespace ph::intelligence
