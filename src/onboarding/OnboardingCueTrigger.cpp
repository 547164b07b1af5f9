/*
 * Builds a sample cue from a report and decides whether the judged names let it fire. demoCue()
 * tries three builders in order; each picks the first filled texts it needs, clips them to word
 * limits and passes the frame through validated(), so a builder yields either a frame within the
 * limits or nothing. cuePill() then wraps a frame for display. outcome() is separate: it compares
 * the enrolment's matches with a competitor's name. Nothing here keeps state between calls apart
 * from constant tables.
 */
#include "onboarding/OnboardingCueTrigger.h"

#include "livecoach/Decode.h"

#include <QSet>
#include <QStringList>

namespace ph::onboarding::OnboardingCueTrigger {
namespace {

const QChar kEllipsis(0x2026);

const QSet<QString> &knownCueTypes()
{
    static const QSet<QString> types {
        QStringLiteral("signal"),   QStringLiteral("recommend"), QStringLiteral("competitor"),
        QStringLiteral("roi"),      QStringLiteral("champion"),  QStringLiteral("question"),
        QStringLiteral("research"), QStringLiteral("next_step"),
    };
    return types;
}

// Types that need evidence, a subset of knownCueTypes(). "question" is not among them, which is
// why costQuestionCue() may pass an empty evidence text.
const QSet<QString> &evidenceCueTypes()
{
    static const QSet<QString> types {QStringLiteral("signal"), QStringLiteral("recommend"),
                                      QStringLiteral("competitor"), QStringLiteral("roi"), QStringLiteral("champion")};
    return types;
}

QStringList words(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// Entries that are blank after trimming are passed over, so {" ", " Acme "} gives "Acme". A
// missing list behaves like an empty one.
std::optional<QString> firstFilledEntry(const std::optional<QStringList> &list)
{
    for (const QString &entry : list.value_or(QStringList())) {
        if (!entry.trimmed().isEmpty())
            return entry.trimmed();
    }
    return std::nullopt;
}

// The last gate of each builder: a known type, a pill of 1 to 7 words, a detail of at most 40, and
// evidence where the type asks for it. A frame that fails is dropped rather than repaired, and
// demoCue() then moves on to its next choice.
std::optional<livecoach::CueFrame> validated(livecoach::CueFrame cue)
{
    const QString type = cue.cueType.value_or(QString());
    const QString pill = cue.pill.value_or(QString());
    if (!knownCueTypes().contains(type) || pill.isEmpty() || wordCount(pill) > 7
        || wordCount(cue.detail.value_or(QString())) > 40)
        return std::nullopt;
    if (evidenceCueTypes().contains(type) && cue.evidence.value_or(QString()).isEmpty())
        return std::nullopt;
    return cue;
}

livecoach::CueFrame cue(const char *type, const char *severity, QString pill, QString detail, QString evidence)
{
    livecoach::CueFrame frame;
    frame.id = QStringLiteral("onboarding-demo");
    frame.cueType = QString::fromLatin1(type);
    frame.pill = std::move(pill);
    frame.detail = std::move(detail);
    frame.evidence = std::move(evidence);
    frame.severity = QString::fromLatin1(severity);
    return frame;
}

// Strips from both ends any character found in the given set, leaving the inside alone. The begin
// < end checks keep the indexes in range when the whole text is stripped, which gives an empty
// string.
QString trimmedOf(const QString &text, const QString &characters)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && characters.contains(text.at(begin)))
        ++begin;
    while (end > begin && characters.contains(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

// Counts the starts of words, so runs of separators add nothing. A newline separates words here,
// while words() splits on spaces alone: "a\nb" counts 2 here and 1 there.
int wordCount(const QString &text)
{
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool separator = c == u' ' || c == u'\n';
        if (!separator && !inWord)
            ++count;
        inWord = !separator;
    }
    return count;
}

// Shortens in three stages: whole sentences that fit, then a cut at the last comma, semicolon or
// colon, then a plain cut after the word limit. Text already within the limit comes back trimmed
// but otherwise unchanged.
QString clipWords(const QString &text, int limit)
{
    const QString trimmed = text.trimmed();
    const QStringList all = words(trimmed);
    if (all.size() <= limit)
        return trimmed;

    QStringList kept;
    int total = 0;
    for (const QString &piece : trimmed.split(u'.', Qt::SkipEmptyParts)) {
        const QString sentence = piece.trimmed();
        if (sentence.isEmpty())
            continue;
        const int count = int(words(sentence).size());
        // Stops at the first sentence that does not fit, without trying later, shorter ones, so
        // the result is an unbroken opening. With limit 7, sentences of 3 and 7 words leave just
        // the first, since 3 + 7 exceeds 7.
        if (total + count > limit)
            break;
        kept.append(sentence);
        total += count;
    }
    if (!kept.isEmpty())
        return kept.join(QStringLiteral(". ")) + u'.';

    const QString w = all.mid(0, limit).join(u' ');
    // lastIndexOf() gives -1 for a mark that is absent, so cut is negative only when none of the
    // three occurs.
    const qsizetype cut = std::max({w.lastIndexOf(u','), w.lastIndexOf(u';'), w.lastIndexOf(u':')});
    if (cut >= 0) {
        const QString before = w.left(cut);
        // A cut at a mark must leave enough words to make sense: 4 for limits below 12, else a
        // third of the limit, so 5 for 16 and 7 for 22. With limit 7, "a b c d, e f g h" becomes
        // "a b c d…".
        const int needed = limit < 12 ? 4 : limit / 3;
        if (words(before).size() >= needed)
            return before + kEllipsis;
    }
    // The ellipsis is attached without a space, so it does not add a word to the count that
    // validated() checks later.
    return trimmedOf(w, QStringLiteral(",;:. ") + kEllipsis) + kEllipsis;
}

QString firstSentence(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QStringList pieces = trimmed.split(u'.', Qt::SkipEmptyParts);
    const QString first = pieces.isEmpty() ? trimmed : pieces.first().trimmed();
    const QString clipped = clipWords(first, 16);
    // A sentence cut to 16 words already ends in the ellipsis, which takes the place of the full
    // stop.
    return clipped.endsWith(kEllipsis) ? clipped : clipped + u'.';
}

std::optional<QString> firstFilled(const QList<std::optional<QString>> &texts)
{
    for (const auto &text : texts) {
        if (text && !text->trimmed().isEmpty())
            return text->trimmed();
    }
    return std::nullopt;
}

// Needs a competitor, an answer and evidence; lacking one of them gives no cue. The answer is the
// first filled solution, else the first key feature; the evidence is the first pain solved, else
// the company overview.
std::optional<livecoach::CueFrame> competitorCue(const records::OnboardingReport &report)
{
    const auto competitor = firstFilledEntry(report.mainCompetitors);
    if (!competitor)
        return std::nullopt;
    std::optional<QString> solution;
    for (const auto &pair : report.howItHelps.value_or(QList<records::ChallengeSolution>())) {
        if (pair.solution && !pair.solution->trimmed().isEmpty()) {
            solution = pair.solution->trimmed();
            break;
        }
    }
    const auto answer = firstFilled({solution, firstFilledEntry(report.keyFeatures)});
    if (!answer)
        return std::nullopt;
    const auto evidence = firstFilled({firstFilledEntry(report.painsSolved), report.companyOverview});
    if (!evidence)
        return std::nullopt;
    // The " came up" ending is also searched for by OnboardingEnrollmentModel::demoCueSubject(),
    // so the two texts must change together. The detail has two lead words and a sentence clipped
    // to 16, which stays below its limit of 40.
    return validated(cue("competitor", "warn", clipWords(*competitor + QStringLiteral(" came up"), 7),
                         clipWords(QStringLiteral("Your answer: ") + firstSentence(*answer), 40),
                         clipWords(*evidence, 22)));
}

std::optional<livecoach::CueFrame> problemCue(const records::OnboardingReport &report)
{
    const auto pain = firstFilledEntry(report.painsSolved);
    if (!pain)
        return std::nullopt;
    const QString overview = report.companyOverview.value_or(QString()).trimmed();
    if (overview.isEmpty())
        return std::nullopt;
    return validated(cue(
        "signal", "info", clipWords(*pain, 7),
        clipWords(QStringLiteral("They just described a problem you fix. Name the cost before you name the product."),
                  40),
        clipWords(overview, 22)));
}

// Gathers the pain points of the whole matrix in cell order and asks about the first filled one,
// so empty cells at the front do no harm.
std::optional<livecoach::CueFrame> costQuestionCue(const records::OnboardingReport &report)
{
    QStringList pains;
    for (const auto &cell : report.icpMatrix.value_or(QList<records::ICPMatrixItem>()))
        pains.append(cell.painPoints.value_or(QStringList()));
    const auto pain = firstFilledEntry(pains);
    if (!pain)
        return std::nullopt;
    // The pain is clipped to 4 words first: with "Ask about" that makes 6, so the outer limit of 7
    // does not cut the question again.
    return validated(cue("question", "info", clipWords(QStringLiteral("Ask about ") + clipWords(*pain, 4), 7),
                         clipWords(QStringLiteral("Nobody has said what this is costing them yet. That number is "
                                                  "your whole business case."),
                                   40),
                         QString()));
}

std::optional<livecoach::CueFrame> demoCue(const records::OnboardingReport &report)
{
    if (auto frame = competitorCue(report))
        return frame;
    if (auto frame = problemCue(report))
        return frame;
    return costQuestionCue(report);
}

QVariant cuePill(const std::optional<livecoach::CueFrame> &cue, bool expanded)
{
    if (!cue)
        return {};
    // The frame goes through JSON into plain variants. "voted" holds an invalid QVariant, meaning
    // no vote yet, so the key is present even without a value.
    return QVariantMap {
        {QStringLiteral("frame"), livecoach::toVariant(cue->toJson())},
        {QStringLiteral("shownAt"), 0},
        {QStringLiteral("expanded"), expanded},
        {QStringLiteral("voted"), QVariant()},
    };
}

// The first match whose token equals the competitor, ignoring case and outer blanks, decides
// alone; later duplicates are not looked at. A hit fires, a miss with a heard word awaits
// correction, and a miss without one gives none. The outcome carries the match's own spelling of
// the token.
Outcome outcome(const QList<EnrollmentMatch> &matches, const std::optional<QString> &competitor)
{
    if (!competitor || competitor->trimmed().isEmpty())
        return Outcome::none();
    const QString wanted = competitor->trimmed();
    for (const EnrollmentMatch &match : matches) {
        if (match.token.trimmed().compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        if (match.kind == EnrollmentMatch::Kind::Hit)
            return Outcome::fire(match.token);
        if (match.heardAs && !match.heardAs->isEmpty())
            return Outcome::awaitingCorrection(match.token, *match.heardAs);
        return Outcome::none();
    }
    return Outcome::none();
}

} // namespace ph::onboarding::OnboardingCueTrigger
