/*
 * Maps the tree of seller knowledge records to and from JSON, and derives from the decoded members
 * the entry identities and the alias list for speech recognition. Each record has a key table, and
 * a macro turns that table into the record's read and toJson. Reading passes one DecodeTally
 * along, while fromJson is the entry point for callers that don't need the tally. The id methods
 * work on whatever members were present, falling back to the written JSON or to empty parts.
 */
#include "records/SellerKnowledge.h"

#include <algorithm>
#include <limits>

namespace ph::records {
namespace {

using wire::field;

constexpr std::tuple companyFields {
    field("name", &SellerKnowledgeCompany::name),
    field("url", &SellerKnowledgeCompany::url),
    field("one_liner", &SellerKnowledgeCompany::oneLiner),
    field("confidence", &SellerKnowledgeCompany::confidence),
};
// The JSON "id" lands in rawId because id() is the computed identity, which must also work when
// the backend sent none.
constexpr std::tuple productFields {
    field("id", &SellerKnowledgeProduct::rawId),
    field("name", &SellerKnowledgeProduct::name),
    field("segment", &SellerKnowledgeProduct::segment),
    field("summary", &SellerKnowledgeProduct::summary),
    field("evidence_urls", &SellerKnowledgeProduct::evidenceUrls),
    field("asr_aliases", &SellerKnowledgeProduct::asrAliases),
};
constexpr std::tuple spineItemFields {
    field("id", &SellerKnowledgeSpineItem::rawId),
    field("text", &SellerKnowledgeSpineItem::text),
    field("evidence_urls", &SellerKnowledgeSpineItem::evidenceUrls),
};
constexpr std::tuple howItHelpsFields {
    field("challenge", &SellerKnowledgeHowItHelps::challenge),
    field("solution", &SellerKnowledgeHowItHelps::solution),
};
// Pains and outcomes share one item type and so one key table; how_it_helps has its own pair
// record.
constexpr std::tuple spineFields {
    field("pains", &SellerKnowledgeSpine::pains),
    field("outcomes", &SellerKnowledgeSpine::outcomes),
    field("how_it_helps", &SellerKnowledgeSpine::howItHelps),
};
constexpr std::tuple sellerKnowledgeIndustryFields {
    field("zi_primary", &SellerKnowledgeIndustry::ziPrimary),
    field("zi_sub", &SellerKnowledgeIndustry::ziSub),
    field("source", &SellerKnowledgeIndustry::source),
    field("confirmed", &SellerKnowledgeIndustry::confirmed),
    field("raw_label", &SellerKnowledgeIndustry::rawLabel),
    field("evidence_urls", &SellerKnowledgeIndustry::evidenceUrls),
};
constexpr std::tuple competitorFields {
    field("name", &SellerKnowledgeCompetitor::name),
    field("why_they_appear", &SellerKnowledgeCompetitor::whyTheyAppear),
    field("our_angle_seed", &SellerKnowledgeCompetitor::ourAngleSeed),
    field("evidence_urls", &SellerKnowledgeCompetitor::evidenceUrls),
    field("asr_aliases", &SellerKnowledgeCompetitor::asrAliases),
    field("source", &SellerKnowledgeCompetitor::source),
    field("confidence", &SellerKnowledgeCompetitor::confidence),
};
constexpr std::tuple jargonFields {
    field("term", &SellerKnowledgeJargon::term),
    field("gloss", &SellerKnowledgeJargon::gloss),
    field("industry_tag", &SellerKnowledgeJargon::industryTag),
    field("asr_aliases", &SellerKnowledgeJargon::asrAliases),
};
constexpr std::tuple integrationFields {
    field("name", &SellerKnowledgeIntegration::name),
    field("kind", &SellerKnowledgeIntegration::kind),
    field("asr_aliases", &SellerKnowledgeIntegration::asrAliases),
    field("evidence_urls", &SellerKnowledgeIntegration::evidenceUrls),
};
constexpr std::tuple keytermFields {
    field("canonical", &SellerKnowledgeKeyterm::canonical),
    field("aliases", &SellerKnowledgeKeyterm::aliases),
    field("kind", &SellerKnowledgeKeyterm::kind),
    field("boost_priority", &SellerKnowledgeKeyterm::boostPriority),
};
// Even a single key gets a table, so that the lexicon can go through the same macro as the larger
// records.
constexpr std::tuple lexiconFields {field("keyterms", &SellerKnowledgeASRLexicon::keyterms)};
constexpr std::tuple pageFetchFields {
    field("url", &SellerKnowledgePageFetch::url),
    field("ok", &SellerKnowledgePageFetch::ok),
    field("chars", &SellerKnowledgePageFetch::chars),
};
constexpr std::tuple fetchErrorFields {
    field("url", &SellerKnowledgeFetchError::url),
    field("error", &SellerKnowledgeFetchError::error),
};
constexpr std::tuple provenanceFields {
    field("pages_fetched", &SellerKnowledgeProvenance::pagesFetched),
    field("fetch_errors", &SellerKnowledgeProvenance::fetchErrors),
    field("method", &SellerKnowledgeProvenance::method),
    field("generated_at", &SellerKnowledgeProvenance::generatedAt),
    field("notes", &SellerKnowledgeProvenance::notes),
};
// The top of the tree: most entries are records or lists of records that have their own table
// above.
constexpr std::tuple knowledgeFields {
    field("company", &SellerKnowledge::company),
    field("products", &SellerKnowledge::products),
    field("spine", &SellerKnowledge::spine),
    field("sell_into_employee_bands", &SellerKnowledge::sellIntoEmployeeBands),
    field("industry_priors", &SellerKnowledge::industryPriors),
    field("competitors", &SellerKnowledge::competitors),
    field("jargon", &SellerKnowledge::jargon),
    field("integrations_tech", &SellerKnowledge::integrationsTech),
    field("asr_lexicon", &SellerKnowledge::asrLexicon),
    field("provenance", &SellerKnowledge::provenance),
};

// Joins the parts with "|" and keeps a slot for each absent one, so a value can't slide into its
// neighbour's place: "Software", absent, "Payroll" gives "Software||Payroll". An absent part and
// an empty one give the same text.
QString joined(std::initializer_list<std::optional<QString>> parts)
{
    QStringList texts;
    for (const auto &part : parts)
        texts.append(part.value_or(QString()));
    return texts.join(u'|');
}

} // namespace

// Defines read and toJson of one record from the same table, so both directions use the same keys.
// The caller's tally is handed on rather than created here, which lets one count cover a whole
// read.
#define PH_TOLERANT_RECORD(Type, fields, name)                                                                         \
    Type Type::read(const Json &value, DecodeTally &tally)                                                             \
    {                                                                                                                  \
        return tolerant::decodeFields<Type>(value, name, fields, tally);                                               \
    }                                                                                                                  \
    Json Type::toJson() const                                                                                          \
    {                                                                                                                  \
        return wire::encodeFields(*this, fields);                                                                      \
    }

// The order of these lines is free, since the header declares every read and toJson. A new record
// needs its declarations there, a key table above and a line here.
PH_TOLERANT_RECORD(SellerKnowledgeCompany, companyFields, "seller company")
PH_TOLERANT_RECORD(SellerKnowledgeProduct, productFields, "seller product")
PH_TOLERANT_RECORD(SellerKnowledgeSpineItem, spineItemFields, "spine item")
PH_TOLERANT_RECORD(SellerKnowledgeHowItHelps, howItHelpsFields, "how it helps")
PH_TOLERANT_RECORD(SellerKnowledgeSpine, spineFields, "spine")
PH_TOLERANT_RECORD(SellerKnowledgeIndustry, sellerKnowledgeIndustryFields, "industry")
PH_TOLERANT_RECORD(SellerKnowledgeCompetitor, competitorFields, "competitor")
PH_TOLERANT_RECORD(SellerKnowledgeJargon, jargonFields, "jargon")
PH_TOLERANT_RECORD(SellerKnowledgeIntegration, integrationFields, "integration")
PH_TOLERANT_RECORD(SellerKnowledgeKeyterm, keytermFields, "keyterm")
PH_TOLERANT_RECORD(SellerKnowledgeASRLexicon, lexiconFields, "lexicon")
PH_TOLERANT_RECORD(SellerKnowledgePageFetch, pageFetchFields, "page fetch")
PH_TOLERANT_RECORD(SellerKnowledgeFetchError, fetchErrorFields, "fetch error")
PH_TOLERANT_RECORD(SellerKnowledgeProvenance, provenanceFields, "provenance")
PH_TOLERANT_RECORD(SellerKnowledge, knowledgeFields, "seller knowledge")

#undef PH_TOLERANT_RECORD

SellerKnowledge SellerKnowledge::fromJson(const Json &value)
{
    // This tally is dropped on return; call read directly when the number of list elements left
    // out matters.
    DecodeTally tally;
    return read(value, tally);
}

QString SellerKnowledgeProduct::id() const
{
    // Presence decides, not content: an empty rawId that was sent is still returned and does not
    // fall through to the name.
    if (rawId)
        return *rawId;
    // Without a name the identity comes from the written JSON, so it changes when any written
    // member changes.
    return name ? *name : encodedIdentity(toJson());
}

QString SellerKnowledgeSpineItem::id() const
{
    // Same order as for products, with the item's text in place of a name; two items without rawId
    // but with equal text share an id.
    if (rawId)
        return *rawId;
    return text ? *text : encodedIdentity(toJson());
}

QString SellerKnowledgeIndustry::id() const
{
    // Source, confirmation and evidence are not part of the identity, so entries that differ just
    // in those share an id. With all three parts absent the result is "||".
    return joined({ziPrimary, ziSub, rawLabel});
}

QString SellerKnowledgeCompetitor::id() const
{
    // Competitors of the same name share an id whatever their other members say; the whole entry
    // counts just when the name is absent.
    return name ? *name : encodedIdentity(toJson());
}

QString SellerKnowledgeJargon::id() const
{
    // The term is used as received, so "API" and "api" are two identities.
    return term ? *term : encodedIdentity(toJson());
}

QString SellerKnowledgeIntegration::id() const
{
    // The kind plays no part while a name is present, so one name listed under two kinds gives one
    // id.
    return name ? *name : encodedIdentity(toJson());
}

QString SellerKnowledgeKeyterm::id() const
{
    // Aliases and priority are left out, so a key term keeps its id when either of them changes.
    return joined({canonical, kind});
}

QString SellerKnowledgePageFetch::id() const
{
    // Fetches of the same url share an id, whatever their outcome or size.
    return url ? *url : encodedIdentity(toJson());
}

QString SellerKnowledgeFetchError::id() const
{
    // The error text is included, so two different failures of one url stay distinct.
    return joined({url, error});
}

QStringList SellerKnowledge::asrAliases() const
{
    // Both the lexicon and its list may be absent; either case gives an empty list.
    if (!asrLexicon || !asrLexicon->keyterms)
        return {};
    // Sorts a copy, because the method is const and toJson has to keep writing the lexicon in its
    // own order.
    QList<SellerKnowledgeKeyterm> terms = *asrLexicon->keyterms;
    // An absent priority counts as the largest qint64 and so sorts last; the stable sort keeps
    // ties in lexicon order. Priorities 2, none, 1, 2 come out as 1, 2, 2, none, with the two 2s
    // in their former order.
    std::stable_sort(terms.begin(), terms.end(), [](const auto &a, const auto &b) {
        return a.boostPriority.value_or(std::numeric_limits<qint64>::max())
            < b.boostPriority.value_or(std::numeric_limits<qint64>::max());
    });
    QStringList result;
    // Holds the lower-case forms for comparison, while the result keeps the spelling as received.
    QSet<QString> seen;
    for (const SellerKnowledgeKeyterm &term : terms) {
        // Just the aliases are collected; the canonical form appears when it is listed among them.
        // A term without aliases adds nothing.
        for (const QString &alias : term.aliases.value_or(QStringList())) {
            const QString trimmed = alias.trimmed();
            if (trimmed.isEmpty())
                continue;
            // The first spelling met wins, which is the one of the term sorted first: " Acme ",
            // "ACME" and a blank yield just "Acme".
            const QString folded = trimmed.toLower();
            if (seen.contains(folded))
                continue;
            seen.insert(folded);
            result.append(trimmed);
        }
    }
    return result;
}

} // namespace ph::records
