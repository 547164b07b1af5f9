#pragma once

// The seller knowledge: what the backend's analysis of the seller's website
// found (the company, its products, pains and outcomes, the company sizes and
// industries it sells into, competitors, jargon, integrations, the speech
// lexicon and where it all came from). It arrives as the "seller_knowledge"
// object of the onboarding report.
//
// Every member is optional and read on its own: a member that is missing,
// null or of the wrong type is absent and never fails its record. A list
// keeps its good elements and counts the bad ones in the tally. Writing
// leaves absent members out.

#include "records/Tolerant.h"

#include <QStringList>

namespace ph::records {

struct SellerKnowledgeCompany
{
    std::optional<QString> name;
    std::optional<QString> url;
    std::optional<QString> oneLiner;
    std::optional<double> confidence;

    static SellerKnowledgeCompany read(const Json &value, DecodeTally &tally);
    Json toJson() const;
    friend bool operator==(const SellerKnowledgeCompany &, const SellerKnowledgeCompany &) = default;
};

struct SellerKnowledgeProduct
{
    std::optional<QString> rawId;
    std::optional<QString> name;
    std::optional<QString> segment;
    std::optional<QString> summary;
    std::optional<QStringList> evidenceUrls;
    std::optional<QStringList> asrAliases;

    // rawId, else name, else an identity of the whole entry (the same on every read).
    QString id() const;
    static SellerKnowledgeProduct read(const Json &value, DecodeTally &tally);
    Json toJson() const;
    friend bool operator==(const SellerKnowledgeProduct &, const SellerKnowledgeProduct &) = default;
};

struct SellerKnowledgeSpineItem
{
    std::optional<QString> rawId;
    std::optional<QString> text;
    std::optional<QStringList> evidenceUrls;

    // rawId, else text, else an identity of the whole entry.
    QString id() const;
    static SellerKnowledgeSpineItem read(const Json &value, DecodeTally &tally);
    Json toJson() const;
    friend bool operator==(const SellerKnowledgeSpineItem &, const SellerKnowledgeSpineItem &) = default;
};

struct SellerKnowledgeHowItHelps
{
    std::optional<QString> challenge;
    std::optional<QString> solution;

    static SellerKnowledgeHowItHelps read(const Json &value, DecodeTally &tally);
    Json toJson() const;
    friend bool operator==(const SellerKnowledgeHowItHelps &, const SellerKnowledgeHowItHelps &) = default;
};

struct SellerKnowledgeSpine
{
    std::optional<QList<SellerKnowledgeSpineItem>> pains;
    std::optional<QList<SellerKnowledgeSpineItem>> outcomes;
    std::optional<QList<SellerKnowledgeHowItHelps>> howItHelps;

    static SellerKnowledgeSpine read(const Json &value, DecodeTally &tally);
    Json toJson() const;
    friend bool operator==(const SellerKnowledgeSpine &, const SellerKnowledgeSpine &) = default;
};

struct SellerKnowledgeIndustry
{
    std::optional<QString> ziPrimary;
    std::optional<QString> ziSub;
    std::optional<QString> source;
    std::optional<bool> confirmed;
    std::optional<QString> rawLabel;
    std::optional<QStringList> evidenceUrls;

    // "primary|sub|label", an absent part as empty text.
    QString id() const;
    static SellerKnowledgeIndustry read(const Json &value, DecodeTally &tally);
    Json toJson() const;
    friend bool operator==(const SellerKnowledgeIndustry &, const SellerKnowledgeIndustry &) = default;
};

struct SellerKnowledgeCompetitor
{
    std::optional<QString> name;
    std::optional<QString> whyTheyAppear;
    std::optional<QString> ourAngleSeed;
    std::optional<QStringList> evidenceUrls;
    std::optional<QStringList> asrAliases;
    std::optional<QString> source;
    std::optional<double> confidence;

    // name, else an identity of the whole entry.
    QString id() const;
    static SellerKnowledgeCompetitor read(const Json &value, DecodeTally &tally);
    Json toJson() const;
    friend bool operator==(const SellerKnowledgeCompetitor &, const SellerKnowledgeCompetitor &) = default;
};

struct SellerKnowledgeJargon
{
    std::optional<QString> term;
    std::optional<QString> gloss;
    std::optional<QString> industryTag;
    std::optional<QStringList> asrAliases;

    // term, else an identity of the whole entry.
    QString id() const;
    static SellerKnowledgeJargon read(const Json &value, DecodeTally &tally);
    Json toJson() const;
    friend bool operator==(const SellerKnowledgeJargon &, const SellerKnowledgeJargon &) = default;
};

struct SellerKnowledgeIntegration
{
    std::optional<QString> name;
    std::optional<QString> kind;
    std::optional<QStringList> asrAliases;
    std::optional<QStringList> evidenceUrls;

    // name, else an identity of the whole entry.
    QString id() const;
    static SellerKnowledgeIntegration read(const Json &value, DecodeTally &tally);
    Json toJson() const;
    friend bool operator==(const SellerKnowledgeIntegration &, const SellerKnowledgeIntegration &) = default;
};

struct SellerKnowledgeKeyterm
{
    std::optional<QString> canonical;
    std::optional<QStringList> aliases;
    std::optional<QString> kind;
    std::optional<qint64> boostPriority; // smaller first

    // "canonical|kind".
    QString id() const;
    static SellerKnowledgeKeyterm read(const Json &value, DecodeTally &tally);
    Json toJson() const;
    friend bool operator==(const SellerKnowledgeKeyterm &, const SellerKnowledgeKeyterm &) = default;
};

struct SellerKnowledgeASRLexicon
{
    std::optional<QList<SellerKnowledgeKeyterm>> keyterms;

    static SellerKnowledgeASRLexicon read(const Json &value, DecodeTally &tally);
    Json toJson() const;
    friend bool operator==(const SellerKnowledgeASRLexicon &, const SellerKnowledgeASRLexicon &) = default;
};

struct SellerKnowledgePageFetch
{
    std::optional<QString> url;
    std::optional<bool> ok;
    std::optional<qint64> chars;

    // url, else an identity of the whole entry.
    QString id() const;
    static SellerKnowledgePageFetch read(const Json &value, DecodeTally &tally);
    Json toJson() const;
    friend bool operator==(const SellerKnowledgePageFetch &, const SellerKnowledgePageFetch &) = default;
};

struct SellerKnowledgeFetchError
{
    std::optional<QString> url;
    std::optional<QString> error;

    // "url|error".
    QString id() const;
    static SellerKnowledgeFetchError read(const Json &value, DecodeTally &tally);
    Json toJson() const;
    friend bool operator==(const SellerKnowledgeFetchError &, const SellerKnowledgeFetchError &) = default;
};

struct SellerKnowledgeProvenance
{
    std::optional<QList<SellerKnowledgePageFetch>> pagesFetched;
    std::optional<QList<SellerKnowledgeFetchError>> fetchErrors;
    std::optional<QString> method;
    std::optional<QString> generatedAt; // the backend's text, not parsed
    std::optional<QString> notes;

    static SellerKnowledgeProvenance read(const Json &value, DecodeTally &tally);
    Json toJson() const;
    friend bool operator==(const SellerKnowledgeProvenance &, const SellerKnowledgeProvenance &) = default;
};

struct SellerKnowledge
{
    std::optional<SellerKnowledgeCompany> company;
    std::optional<QList<SellerKnowledgeProduct>> products;
    std::optional<SellerKnowledgeSpine> spine;
    std::optional<QStringList> sellIntoEmployeeBands;
    std::optional<QList<SellerKnowledgeIndustry>> industryPriors;
    std::optional<QList<SellerKnowledgeCompetitor>> competitors;
    std::optional<QList<SellerKnowledgeJargon>> jargon;
    std::optional<QList<SellerKnowledgeIntegration>> integrationsTech;
    std::optional<SellerKnowledgeASRLexicon> asrLexicon;
    std::optional<SellerKnowledgeProvenance> provenance;

    // The lexicon's aliases for speech recognition: key terms by priority
    // (none last, ties in lexicon order), each alias trimmed, blanks and
    // repeats (ignoring case) left out.
    QStringList asrAliases() const;

    // Fails only when the value is not an object; the tally counts the list
    // elements left out at any depth.
    static SellerKnowledge read(const Json &value, DecodeTally &tally);
    static SellerKnowledge fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const SellerKnowledge &, const SellerKnowledge &) = default;
};

} // namespace ph::records
