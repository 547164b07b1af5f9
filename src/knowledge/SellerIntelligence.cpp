/*
 * Derives what the seller view shows from two layers of one report: the nested seller knowledge
 * and the report's own lists. The functions keep no state between calls and differ mainly in how
 * they choose between the layers: the longer list, the first one present, or the first one that
 * yields something usable. The result of sharedAngle() is meant to be passed to both
 * positioningOf() and competitorAngle(), so that an angle common to the rivals is told once. The
 * raw domain names lead back to their domains through domainFromRaw().
 */
#include "knowledge/SellerIntelligence.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace ph::knowledge {
namespace {

// An absent list and an empty one both count as 0.
template<typename T> qsizetype sizeOf(const std::optional<T> &list)
{
    return list ? list->size() : 0;
}

// The pointer leads into `report`, so it is valid only while that report lives unchanged. It is
// null when either the report or its seller knowledge is absent.
const records::SellerKnowledge *knowledgeOf(const Report &report)
{
    return report && report->sellerKnowledge ? &*report->sellerKnowledge : nullptr;
}

// Text made of white space alone counts as not filled.
bool isFilled(const std::optional<QString> &text)
{
    return !trimmedText(text).isEmpty();
}

// Both limits are inclusive and both must hold. With 48 and 6, a term of 48 characters in six
// words passes, while seven one-letter words fail. Pass trimmed text, as outer white space would
// count towards the length.
bool isShortTerm(const QString &trimmed, int maxLength, int maxWords)
{
    return graphemeCount(trimmed) <= maxLength && wordCount(trimmed) <= maxWords;
}

// Key features carry a term but no explanation, so they share this one. Because glossaryMatches()
// also searches meanings, a query such as "buyer" matches every entry that uses it.
const QString kFeatureMeaning = QStringLiteral(
    "A capability called out as a differentiator in your analysis. Use it when the buyer cares about this outcome.");

} // namespace

// The position in this list is the row in the picker, and domainFromRaw() searches nothing else: a
// new domain has to be added here as well as to the two switches below. The list is built on the
// first call and shared afterwards.
const QList<SalesKnowledgeDomain> &allDomains()
{
    static const QList<SalesKnowledgeDomain> domains {
        SalesKnowledgeDomain::Overview,  SalesKnowledgeDomain::Products,    SalesKnowledgeDomain::Buyers,
        SalesKnowledgeDomain::Markets,   SalesKnowledgeDomain::Competitors, SalesKnowledgeDomain::Glossary,
        SalesKnowledgeDomain::HowYouWin,
    };
    return domains;
}

// These texts are also what a stored preselection is compared with, so changing one makes settings
// that hold the old text stop matching.
QString rawValue(SalesKnowledgeDomain domain)
{
    switch (domain) {
    case SalesKnowledgeDomain::Overview: return QStringLiteral("overview");
    case SalesKnowledgeDomain::Products: return QStringLiteral("products");
    case SalesKnowledgeDomain::Buyers: return QStringLiteral("buyers");
    case SalesKnowledgeDomain::Markets: return QStringLiteral("markets");
    case SalesKnowledgeDomain::Competitors: return QStringLiteral("competitors");
    case SalesKnowledgeDomain::Glossary: return QStringLiteral("glossary");
    case SalesKnowledgeDomain::HowYouWin: return QStringLiteral("howYouWin");
    }
    return {};
}

// For display only. "Overview" differs from the raw "overview" by its capital, so a label can't be
// passed to domainFromRaw().
QString pickerLabel(SalesKnowledgeDomain domain)
{
    switch (domain) {
    case SalesKnowledgeDomain::Overview: return QStringLiteral("Overview");
    case SalesKnowledgeDomain::Products: return QStringLiteral("Products");
    case SalesKnowledgeDomain::Buyers: return QStringLiteral("Buyers & ICP");
    case SalesKnowledgeDomain::Markets: return QStringLiteral("Markets");
    case SalesKnowledgeDomain::Competitors: return QStringLiteral("Competitors");
    case SalesKnowledgeDomain::Glossary: return QStringLiteral("Glossary");
    case SalesKnowledgeDomain::HowYouWin: return QStringLiteral("How you win");
    }
    return {};
}

// Compares with rawValue() instead of keeping a second table, so the two directions can't drift
// apart.
std::optional<SalesKnowledgeDomain> domainFromRaw(const QString &raw)
{
    for (SalesKnowledgeDomain domain : allDomains()) {
        if (rawValue(domain) == raw)
            return domain;
    }
    return std::nullopt;
}

QString trimmedText(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

// Each call moves the finder to the end of the next cluster, and -1 follows after the last one. An
// "e" with a separate combining accent has a size() of 2 but counts as 1. Empty text gives 0.
int graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Other white space doesn't separate words: "go", a tab and "to market" make two pieces, not
// three. Double spaces add none.
int wordCount(const QString &text)
{
    return int(text.split(u' ', Qt::SkipEmptyParts).size());
}

IntelligenceCounts countsOf(const Report &report)
{
    IntelligenceCounts counts;
    if (!report)
        return counts;
    const records::SellerKnowledge *knowledge = knowledgeOf(report);
    // Takes a pointer to a list member, so that the check for absent seller knowledge stands in
    // one place.
    const auto knowledgeSize = [knowledge](auto member) -> qsizetype {
        return knowledge ? sizeOf(knowledge->*member) : 0;
    };
    // The two lists are alternative accounts of the same products, so the longer one counts rather
    // than the sum: 3 and 5 give 5. Markets and competitors follow the same rule.
    counts.products
        = int(std::max(knowledgeSize(&records::SellerKnowledge::products), sizeOf(report->productMappings)));
    // These three lists hold different things and are added: 4 personas, 3 roles and 6 matrix
    // cells give 13.
    counts.buyerSignals
        = int(sizeOf(report->personasArray) + sizeOf(report->idealBuyerRoles) + sizeOf(report->icpMatrix));
    counts.markets = int(
        std::max(knowledgeSize(&records::SellerKnowledge::industryPriors), sizeOf(report->servedIndustriesArray)));
    counts.competitors
        = int(std::max(knowledgeSize(&records::SellerKnowledge::competitors), sizeOf(report->mainCompetitors)));
    counts.howYouWin = int(sizeOf(report->howItHelps) + sizeOf(report->painsSolved));

    // The glossary's badge: the first of three tallies that is not 0.
    // Repeated terms each count.
    int jargon = 0;
    if (knowledge && knowledge->jargon) {
        for (const records::SellerKnowledgeJargon &item : *knowledge->jargon) {
            const QString term = trimmedText(item.term);
            // The same conditions as in glossaryEntries(); change the two together so that badge
            // and list agree on what a term is.
            if (isFilled(item.gloss) && !term.isEmpty() && isShortTerm(term, kJargonMaxLength, kJargonMaxWords))
                ++jargon;
        }
    }
    int features = 0;
    if (report->keyFeatures) {
        for (const QString &feature : *report->keyFeatures) {
            const QString term = feature.trimmed();
            if (!term.isEmpty() && isShortTerm(term, kFeatureTermMaxLength, kFeatureTermMaxWords))
                ++features;
        }
    }
    int mappings = 0;
    if (report->productMappings) {
        // A mapping counts when its name is present, even a blank one, and its summary isn't
        // looked at.
        mappings = int(
            std::count_if(report->productMappings->begin(), report->productMappings->end(),
                          [](const records::ProductMapping &mapping) { return mapping.productName.has_value(); }));
    }
    // With 0 jargon terms, 4 features and 7 mappings the badge is 4. The tallies are not added, as
    // the glossary uses one source at a time.
    counts.glossary = jargon != 0 ? jargon : features != 0 ? features : mappings;
    return counts;
}

// No value means that the domain has no count at all, which differs from a count of 0.
std::optional<int> countFor(const IntelligenceCounts &counts, SalesKnowledgeDomain domain)
{
    switch (domain) {
    case SalesKnowledgeDomain::Overview: return std::nullopt;
    case SalesKnowledgeDomain::Products: return counts.products;
    case SalesKnowledgeDomain::Buyers: return counts.buyerSignals;
    case SalesKnowledgeDomain::Markets: return counts.markets;
    case SalesKnowledgeDomain::Competitors: return counts.competitors;
    case SalesKnowledgeDomain::Glossary: return counts.glossary;
    case SalesKnowledgeDomain::HowYouWin: return counts.howYouWin;
    }
    return std::nullopt;
}

// Markets, glossary and "how you win" have no part here. A report with nothing but 4 markets
// therefore shows the label of the selected domain.
QString countsLine(const IntelligenceCounts &counts, SalesKnowledgeDomain selected)
{
    QStringList parts;
    if (counts.products >= 1)
        parts << QString::number(counts.products) + QStringLiteral(" products");
    if (counts.buyerSignals >= 1)
        parts << QString::number(counts.buyerSignals) + QStringLiteral(" buyers");
    if (counts.competitors >= 1)
        parts << QString::number(counts.competitors) + QStringLiteral(" competitors");
    return parts.isEmpty() ? pickerLabel(selected) : parts.join(QStringLiteral(" · "));
}

// Each field picks its source by itself, so the name may come from the seller knowledge and the
// address from the report.
CompanyIdentity identityOf(const Report &report)
{
    CompanyIdentity identity;
    const records::SellerKnowledge *knowledge = knowledgeOf(report);
    const records::SellerKnowledgeCompany *company = knowledge && knowledge->company ? &*knowledge->company : nullptr;

    if (company && company->name)
        identity.name = *company->name; // as it stands, even empty
    else if (report && report->companyName)
        identity.name = *report->companyName;
    else
        identity.name = QStringLiteral("Your company");

    // There is no placeholder for the address; it stays empty when neither source has one.
    if (company && company->url)
        identity.url = *company->url;
    else if (report && report->productOrServiceUrl)
        identity.url = *report->productOrServiceUrl;

    // Unlike name and address, the subtitle goes by content: a one-liner of spaces gives way to
    // the overview, and a blank overview to the fixed sentence.
    if (const QString oneLiner = company ? trimmedText(company->oneLiner) : QString(); !oneLiner.isEmpty())
        identity.subtitle = oneLiner;
    else if (const QString overview = report ? trimmedText(report->companyOverview) : QString(); !overview.isEmpty())
        identity.subtitle = overview;
    else
        identity.subtitle
            = QStringLiteral("Your structured seller intelligence: products, buyers, markets, and how you win.");
    return identity;
}

QList<GlossaryEntry> glossaryEntries(const Report &report)
{
    QList<GlossaryEntry> entries;
    if (!report)
        return entries;
    QSet<QString> taken;
    // The first entry for a term wins. "SLA" followed by "sla" leaves one row with the first
    // spelling and meaning, which keeps the ids unique within the list.
    const auto take = [&](const QString &term, const QString &meaning, const QString &tag) {
        const QString key = term.toLower();
        if (taken.contains(key))
            return;
        taken.insert(key);
        entries.append({key, term, meaning, tag});
    };

    if (const records::SellerKnowledge *knowledge = knowledgeOf(report); knowledge && knowledge->jargon) {
        for (const records::SellerKnowledgeJargon &item : *knowledge->jargon) {
            const QString term = trimmedText(item.term);
            const QString gloss = trimmedText(item.gloss);
            if (term.isEmpty() || gloss.isEmpty() || !isShortTerm(term, kJargonMaxLength, kJargonMaxWords))
                continue;
            const QString tag = trimmedText(item.industryTag);
            take(term, gloss, tag.isEmpty() ? QStringLiteral("Product language") : tag);
        }
    }
    // Sources are not mixed: a single usable jargon term keeps features and mappings out. `taken`
    // grows only along with `entries`, so the next source starts with an empty set.
    if (!entries.isEmpty())
        return entries;

    if (report->keyFeatures) {
        for (const QString &feature : *report->keyFeatures) {
            const QString term = feature.trimmed();
            if (term.isEmpty() || !isShortTerm(term, kFeatureTermMaxLength, kFeatureTermMaxWords))
                continue;
            take(term, kFeatureMeaning, QStringLiteral("Differentiator"));
        }
    }
    if (!entries.isEmpty())
        return entries;

    if (report->productMappings) {
        for (const records::ProductMapping &mapping : *report->productMappings) {
            const QString name = trimmedText(mapping.productName);
            const QString summary = trimmedText(mapping.plainSummary);
            // Product names have no length limit, but a mapping without a summary has no meaning
            // to show and is left out.
            if (name.isEmpty() || summary.isEmpty())
                continue;
            take(name, summary, QStringLiteral("Product"));
        }
    }
    return entries;
}

QString glossaryQueryKey(const QString &query)
{
    return query.trimmed().toLower();
}

// queryKey must come from glossaryQueryKey(). Only term and meaning are lower-cased here, so a raw
// "SLA" would match nothing.
bool glossaryMatches(const QString &term, const QString &meaning, const QString &queryKey)
{
    return queryKey.isEmpty() || term.toLower().contains(queryKey) || meaning.toLower().contains(queryKey);
}

std::optional<QString> sharedAngle(const Report &report)
{
    const records::SellerKnowledge *knowledge = knowledgeOf(report);
    if (!knowledge || !knowledge->competitors)
        return std::nullopt;
    QList<std::optional<QString>> seeds;
    // Absent angles go in as well, so that cleanSellerTexts() sees one item per rival and not just
    // the filled ones.
    for (const records::SellerKnowledgeCompetitor &competitor : *knowledge->competitors)
        seeds.append(competitor.ourAngleSeed);
    return records::cleanSellerTexts(seeds);
}

Positioning positioningOf(const Report &report, const std::optional<QString> &shared)
{
    Positioning positioning;
    const records::SellerKnowledge *knowledge = knowledgeOf(report);
    // Rivals known only from the report's mainCompetitors are not enough: the kind stays None.
    if (!knowledge || !knowledge->competitors || knowledge->competitors->isEmpty())
        return positioning;
    if (report->howItHelps) {
        QList<records::OptionalTextPair> pairs;
        for (const records::ChallengeSolution &entry : *report->howItHelps)
            pairs.append({entry.challenge, entry.solution});
        positioning.pairs = records::dedupeTextPairs(pairs, kPositioningPairs);
    }
    // The order sets the priority: a single usable pair hides the shared angle. Key features
    // without pairs or a shared angle leave the kind at None.
    if (!positioning.pairs.isEmpty()) {
        positioning.kind = Positioning::Kind::Pairs;
    } else if (shared) {
        positioning.kind = Positioning::Kind::SharedAngle;
        positioning.angle = *shared;
    } else if (!report->keyFeatures || report->keyFeatures->isEmpty()) {
        positioning.kind = Positioning::Kind::NoMaterial;
    }
    return positioning;
}

// The comparison is exact and made on cleaned text, so `shared` has to be the sharedAngle() of the
// same report.
std::optional<QString> competitorAngle(const records::SellerKnowledgeCompetitor &competitor,
                                       const std::optional<QString> &shared)
{
    std::optional<QString> angle = records::cleanSellerText(competitor.ourAngleSeed);
    if (angle && shared && *angle == *shared)
        return std::nullopt;
    return angle;
}

// Presence decides here, not length as in countsOf(): an empty band list is returned as it is, and
// the report's sizes are not consulted.
QStringList sizeBandsOf(const Report &report)
{
    if (const records::SellerKnowledge *knowledge = knowledgeOf(report); knowledge && knowledge->sellIntoEmployeeBands)
        return *knowledge->sellIntoEmployeeBands;
    if (report && report->sellToCompanySize)
        return *report->sellToCompanySize;
    return {};
}

} // namespace ph::knowledge
