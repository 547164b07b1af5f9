#pragma once

// The fixed vocabulary of a sales call: six stages and ten qualification
// terms, with their wire names, titles and readers.

#include "core/Json.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace ph::livecoach {

enum class CallStage {
    StartCall,
    UnderstandProblem,
    UncoverChallenges,
    Stakeholders,
    ProcessTimeline,
    SummarizeNextSteps
};

inline constexpr std::array<CallStage, 6> kAllCallStages {CallStage::StartCall,         CallStage::UnderstandProblem,
                                                          CallStage::UncoverChallenges, CallStage::Stakeholders,
                                                          CallStage::ProcessTimeline,   CallStage::SummarizeNextSteps};

QString rawValue(CallStage stage);
QString title(CallStage stage);
std::optional<CallStage> callStageFromRaw(const QString &raw);
// Raw value, then the alias table (both exact), then the first raw value
// contained in the lower-cased text.
std::optional<CallStage> parseCallStage(const QString &text);

enum class SalesTerm {
    CurrentSituation,
    PainPoint,
    Metrics,
    DecisionCriteria,
    EconomicBuyer,
    Champion,
    DecisionProcess,
    Timeline,
    Competition,
    PaperProcess,
};

inline constexpr std::array<SalesTerm, 10> kAllSalesTerms {
    SalesTerm::CurrentSituation, SalesTerm::PainPoint,   SalesTerm::Metrics,         SalesTerm::DecisionCriteria,
    SalesTerm::EconomicBuyer,    SalesTerm::Champion,    SalesTerm::DecisionProcess, SalesTerm::Timeline,
    SalesTerm::Competition,      SalesTerm::PaperProcess};

QString rawValue(SalesTerm term);
QString displayName(SalesTerm term);
CallStage stageOf(SalesTerm term);
int stageOrder(SalesTerm term);
std::optional<SalesTerm> salesTermFromRaw(const QString &raw);
// Absent, empty or "none" (any case) give nothing; else the exact raw value,
// else the raw value with one trailing "s" dropped.
std::optional<SalesTerm> salesTermFromChecklistKey(const std::optional<QString> &key);
// The terms of a stage, in their order within it.
QList<SalesTerm> termsOf(CallStage stage);

struct ProgressionItem
{
    QString id; // conversation id of the guidance insight
    QString summary;
    QString strength;
    bool operator==(const ProgressionItem &) const = default;
};

struct TermGroup
{
    SalesTerm term;
    QList<ProgressionItem> items;
    QString id() const { return rawValue(term); }
    bool operator==(const TermGroup &) const = default;
};

struct KeywordItem
{
    QString keyword;
    std::optional<QString> definition;

    static KeywordItem read(const Json &object);
    // The same, under the name the field tables of core/JsonRecord.h call.
    static KeywordItem fromJson(const Json &object) { return read(object); }
    Json toJson() const;
    bool operator==(const KeywordItem &) const = default;
};

} // namespace ph::livecoach
