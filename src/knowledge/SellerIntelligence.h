#pragma once

// What the seller-intelligence view shows of an onboarding report, as pure
// functions: the seven domains, the counts behind the picker's badges and
// the header, the company's identity, the glossary and its search, and how
// the seller wins against its rivals. An absent report, seller knowledge or
// list reads as empty everywhere. Safe on any thread.

#include "records/OnboardingReport.h"
#include "records/SellerText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ph::knowledge {

using Report = std::optional<records::OnboardingReport>;

enum class SalesKnowledgeDomain { Overview, Products, Buyers, Markets, Competitors, Glossary, HowYouWin };

// The domains in the picker's order.
const QList<SalesKnowledgeDomain> &allDomains();
// "overview", "products", "buyers", "markets", "competitors", "glossary",
// "howYouWin".
QString rawValue(SalesKnowledgeDomain domain);
// "Overview", "Products", "Buyers & ICP", ...
QString pickerLabel(SalesKnowledgeDomain domain);
// Matches the raw values exactly (letter case counts).
std::optional<SalesKnowledgeDomain> domainFromRaw(const QString &raw);

// The text trimmed of white space and line breaks; empty when absent.
QString trimmedText(const std::optional<QString> &text);
// User-perceived characters (grapheme clusters).
int graphemeCount(const QString &text);
// The non-empty pieces between plain spaces.
int wordCount(const QString &text);

struct IntelligenceCounts
{
    int products = 0;
    int buyerSignals = 0;
    int markets = 0;
    int competitors = 0;
    int glossary = 0;
    int howYouWin = 0;

    friend bool operator==(const IntelligenceCounts &, const IntelligenceCounts &) = default;
};

IntelligenceCounts countsOf(const Report &report);
// The picker badge's number; none for the overview. A badge shows only from 1.
std::optional<int> countFor(const IntelligenceCounts &counts, SalesKnowledgeDomain domain);
// "5 products · 3 buyers · 2 competitors" (the parts that are at least 1);
// the selected domain's label when none is.
QString countsLine(const IntelligenceCounts &counts, SalesKnowledgeDomain selected);

struct CompanyIdentity
{
    QString name;
    QString url; // may be empty
    QString subtitle;

    friend bool operator==(const CompanyIdentity &, const CompanyIdentity &) = default;
};

CompanyIdentity identityOf(const Report &report);

// One glossary row; `id` is its term trimmed and lower-cased.
struct GlossaryEntry
{
    QString id;
    QString term;
    QString meaning;
    std::optional<QString> tag;

    friend bool operator==(const GlossaryEntry &, const GlossaryEntry &) = default;
};

inline constexpr int kJargonMaxLength = 48;
inline constexpr int kJargonMaxWords = 6;
inline constexpr int kFeatureTermMaxLength = 40;
inline constexpr int kFeatureTermMaxWords = 5;

// The glossary from the first source that gives any entry: the seller's
// jargon, else the short key features, else the product mappings.
QList<GlossaryEntry> glossaryEntries(const Report &report);
// The search as entries are matched against it: trimmed, lower-cased.
QString glossaryQueryKey(const QString &query);
// An empty key matches every entry; else the term or meaning must contain it.
bool glossaryMatches(const QString &term, const QString &meaning, const QString &queryKey);

// The angle every rival shares: at least two, all cleaning to the same text.
std::optional<QString> sharedAngle(const Report &report);

struct Positioning
{
    enum class Kind { None, Pairs, SharedAngle, NoMaterial };
    Kind kind = Kind::None;
    QList<records::TextPair> pairs; // objection, answer (Pairs)
    QString angle; // SharedAngle

    friend bool operator==(const Positioning &, const Positioning &) = default;
};

inline constexpr int kPositioningPairs = 3;

// How the seller wins against any rival, shown only above the seller
// knowledge's rivals (none without them): up to three objection pairs from
// the challenges, else the shared angle, else a line asking for material
// when there are no key features either, else nothing.
Positioning positioningOf(const Report &report, const std::optional<QString> &shared);
// A rival's own angle, none when it is blank, names the pipeline or is the
// shared angle.
std::optional<QString> competitorAngle(const records::SellerKnowledgeCompetitor &competitor,
                                       const std::optional<QString> &shared);

// The company-size bands of the markets domain: the seller knowledge's list
// when it carries one (even empty), else the report's sell-to sizes.
QStringList sizeBandsOf(const Report &report);

} // namespace ph::knowledge
