/*
 * Translates the stages and terms of a sales call between enum values and wire text, using
 * constant tables in place of switches. Going out, the enum value is the row index, so each name,
 * title, stage or order is a single lookup. Coming in, the readers scan the tables and return
 * nothing when no text matches. termsOf links the two vocabularies by collecting the terms whose
 * row names the given stage.
 */
#include "livecoach/CallStage.h"

#include "livecoach/Decode.h"

#include <algorithm>

namespace ph::livecoach {

namespace {

struct StageInfo
{
    const char *raw;
    const char *title;
};

// Row order must follow CallStage, because info() indexes by the enum's number and no row names
// its stage. Two swapped rows would still compile and give both stages each other's wire name and
// title.
constexpr std::array<StageInfo, 6> kStages {{
    {"start_call", "Start of the Call"},
    {"understand_problem", "Understand the Problem"},
    {"uncover_challenges", "Uncover Challenges and Needs"},
    {"stakeholders", "Stakeholders & Priorities"},
    {"process_timeline", "Process & Timeline"},
    {"summarize_next_steps", "Summarize & Next Step"},
}};

struct Alias
{
    const char *alias;
    CallStage stage;
};

// Spellings accepted on input and never written out. "start_of_call" needs its row because it does
// not contain "start_call", so the containment search in parseCallStage would miss it.
constexpr std::array<Alias, 10> kAliases {{
    {"stakeholders_priorities", CallStage::Stakeholders},
    {"stakeholders_and_priorities", CallStage::Stakeholders},
    {"start_of_call", CallStage::StartCall},
    {"start_of_the_call", CallStage::StartCall},
    {"understand_the_problem", CallStage::UnderstandProblem},
    {"uncover_challenges_and_needs", CallStage::UncoverChallenges},
    {"uncover_challenges_needs", CallStage::UncoverChallenges},
    {"process_and_timeline", CallStage::ProcessTimeline},
    {"summarize_and_next_step", CallStage::SummarizeNextSteps},
    {"summarize_next_step", CallStage::SummarizeNextSteps},
}};

struct TermInfo
{
    const char *raw;
    const char *displayName;
    CallStage stage;
    int order;
};

// Rows must follow SalesTerm, as info() indexes here too. The last column counts from 0 within a
// stage: in UncoverChallenges, pain_point has 0 and metrics has 1.
constexpr std::array<TermInfo, 10> kTerms {{
    {"current_situation", "Current Situation", CallStage::UnderstandProblem, 0},
    {"pain_point", "Pain Points", CallStage::UncoverChallenges, 0},
    {"metrics", "Business Impact", CallStage::UncoverChallenges, 1},
    {"decision_criteria", "Buying Priorities", CallStage::Stakeholders, 0},
    {"economic_buyer", "Decision Maker", CallStage::Stakeholders, 1},
    {"champion", "Internal Support", CallStage::Stakeholders, 2},
    {"decision_process", "Buying Process", CallStage::ProcessTimeline, 0},
    {"timeline", "Timeline", CallStage::ProcessTimeline, 1},
    {"competition", "Competitor Identified", CallStage::ProcessTimeline, 2},
    {"paper_process", "Paper Process", CallStage::SummarizeNextSteps, 0},
}};

const StageInfo &info(CallStage stage)
{
    return kStages[std::size_t(stage)];
}

const TermInfo &info(SalesTerm term)
{
    return kTerms[std::size_t(term)];
}

} // namespace

QString rawValue(CallStage stage)
{
    return QString::fromLatin1(info(stage).raw);
}

QString title(CallStage stage)
{
    return QString::fromUtf8(info(stage).title);
}

std::optional<CallStage> callStageFromRaw(const QString &raw)
{
    for (const CallStage stage : kAllCallStages) {
        if (raw == QLatin1String(info(stage).raw))
            return stage;
    }
    return std::nullopt;
}

std::optional<CallStage> parseCallStage(const QString &text)
{
    if (const auto exact = callStageFromRaw(text))
        return exact;
    for (const Alias &alias : kAliases) {
        if (text == QLatin1String(alias.alias))
            return alias.stage;
    }
    // Last resort for text that wraps a raw value: "Stage: PROCESS_TIMELINE" is lower-cased,
    // contains "process_timeline" and gives ProcessTimeline. If several raw values occur, the
    // earliest in enum order wins, not the earliest in the text.
    const QString lower = text.toLower();
    for (const CallStage stage : kAllCallStages) {
        if (lower.contains(QLatin1String(info(stage).raw)))
            return stage;
    }
    return std::nullopt;
}

QString rawValue(SalesTerm term)
{
    return QString::fromLatin1(info(term).raw);
}

QString displayName(SalesTerm term)
{
    return QString::fromLatin1(info(term).displayName);
}

CallStage stageOf(SalesTerm term)
{
    return info(term).stage;
}

int stageOrder(SalesTerm term)
{
    return info(term).order;
}

std::optional<SalesTerm> salesTermFromRaw(const QString &raw)
{
    for (const SalesTerm term : kAllSalesTerms) {
        if (raw == QLatin1String(info(term).raw))
            return term;
    }
    return std::nullopt;
}

std::optional<SalesTerm> salesTermFromChecklistKey(const std::optional<QString> &key)
{
    if (!key || key->isEmpty() || key->compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // The exact match has to come first, since some raw values end in "s" themselves: "metrics"
    // would otherwise be cut to "metric" and match nothing. "pain_points" fails here, loses its
    // "s" below and gives PainPoint.
    if (const auto exact = salesTermFromRaw(*key))
        return exact;
    if (key->endsWith(QLatin1Char('s')))
        return salesTermFromRaw(key->chopped(1));
    return std::nullopt;
}

QList<SalesTerm> termsOf(CallStage stage)
{
    QList<SalesTerm> terms;
    for (const SalesTerm term : kAllSalesTerms) {
        if (stageOf(term) == stage)
            terms.append(term);
    }
    // Lets the order column decide, whatever sequence the enum has; terms of equal order would
    // keep their enum sequence. A stage without terms, such as StartCall, yields an empty list.
    std::stable_sort(terms.begin(), terms.end(),
                     [](SalesTerm a, SalesTerm b) { return stageOrder(a) < stageOrder(b); });
    return terms;
}

namespace {

constexpr std::tuple keywordFields {
    wire::field("keyword", &KeywordItem::keyword),
    wire::field("definition", &KeywordItem::definition),
};

} // namespace

KeywordItem KeywordItem::read(const Json &object)
{
    return wire::decodeFields<KeywordItem>(object, "keyword", keywordFields);
}

Json KeywordItem::toJson() const
{
    return wire::encodeFields(*this, keywordFields);
}

} // namespace ph::livecoach
