#pragma once

// Texts of the seller profile made ready for display: texts that talk about
// the analysis pipeline instead of the seller's business are dropped, a
// competitor gets a default reason, the one angle shared by all competitors
// is found, and challenge-solution pairs are tidied and de-duplicated. Pure
// functions, safe on any thread.

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ph::records {

// The text trimmed, or nothing when it is absent, blank or names the pipeline
// ("onboarding", "asr", "stt", "also heard as", ...) as a whole word or
// phrase, in any letter case. Words that merely contain one ("Kasra",
// "Westtown") are kept.
std::optional<QString> cleanSellerText(const std::optional<QString> &text);

// The common text of at least two entries when every entry survives the
// cleaning and all are identical (letter case included); else nothing.
std::optional<QString> cleanSellerTexts(const QList<std::optional<QString>> &texts);

using OptionalTextPair = std::pair<std::optional<QString>, std::optional<QString>>;
using TextPair = std::pair<QString, QString>;

// At most `limit` complete pairs in order: both texts trimmed, the first also
// stripped of ".!?;:, " at its ends, dashes made "-" in both; a pair whose
// first text repeats an earlier one (ignoring case) is left out.
QList<TextPair> dedupeTextPairs(const std::optional<QList<OptionalTextPair>> &pairs, qsizetype limit);

// The cleaned reason; else "Buyers often evaluate <name> when comparing
// options in your category." for a non-blank name; else nothing.
std::optional<QString> competitorReason(const std::optional<QString> &name, const std::optional<QString> &reason);

} // namespace ph::records
