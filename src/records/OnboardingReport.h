#pragma once

// The seller-intelligence report that the backend builds from the seller's
// company website (GET "api/onboarding/reports/"), with its nested records,
// the seller knowledge and AnyCodable, one loose JSON value.
//
// The report is read member by member: a member of the wrong type is absent
// and the rest of the report keeps its values. Nested records are strict
// within themselves; a list keeps the elements that decode and counts the
// ones it left out (droppedElements), so one bad element never costs the
// list. Only a value that is not an object fails the report.

#include "records/SellerKnowledge.h"

#include <QStringList>

#include <variant>
#include <vector>

namespace ph::records {

struct ProductBucket
{
    QString bucketName;
    std::optional<QString> description;

    QString id() const { return bucketName; }
    static ProductBucket fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const ProductBucket &, const ProductBucket &) = default;
};
size_t qHash(const ProductBucket &bucket, size_t seed = 0);

struct ChallengeSolution
{
    std::optional<QString> solution;
    std::optional<QString> challenge;

    static ChallengeSolution fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const ChallengeSolution &, const ChallengeSolution &) = default;
};

struct BuyerRole
{
    std::optional<QString> role;
    std::optional<QString> caresAbout;

    static BuyerRole fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const BuyerRole &, const BuyerRole &) = default;
};

// One cell of the ideal-customer-profile matrix: a buyer role in an industry.
struct ICPMatrixItem
{
    std::optional<QString> role;
    std::optional<QString> industry;
    std::optional<QString> callOpener;
    std::optional<QStringList> painPoints;
    std::optional<QString> sellStrategy;
    std::optional<QString> valueProposition;

    // The same role and industry always give the same identity; ("A", "B")
    // and ("AB", "") stay apart.
    QString id() const;
    static ICPMatrixItem fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const ICPMatrixItem &, const ICPMatrixItem &) = default;
};

struct PersonaStoryData
{
    std::optional<QString> name;
    std::optional<QString> gender;
    std::optional<QString> description;

    static PersonaStoryData fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const PersonaStoryData &, const PersonaStoryData &) = default;
};

struct PersonaExampleData
{
    std::optional<QString> industry;
    std::optional<QString> department;
    std::optional<QString> role;

    static PersonaExampleData fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const PersonaExampleData &, const PersonaExampleData &) = default;
};

struct PersonaItem
{
    std::optional<PersonaStoryData> story;
    std::optional<PersonaExampleData> example;
    std::optional<QStringList> topPainPoints;
    std::optional<QString> relevantProducts; // one text here, a list in ServedIndustry
    std::optional<QString> valueProposition;
    std::optional<QString> desiredOutcomes;

    static PersonaItem fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const PersonaItem &, const PersonaItem &) = default;
};

struct ProductMapping
{
    std::optional<QString> productName;
    std::optional<QString> targetBuyer;
    std::optional<QStringList> topPainPoints;
    std::optional<QStringList> outcomes;
    std::optional<QString> businessOwnerValue;
    std::optional<QString> plainSummary;

    // The product's name, else an identity of the whole mapping (the same on every read).
    QString id() const;
    static ProductMapping fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const ProductMapping &, const ProductMapping &) = default;
};

struct ServedIndustry
{
    std::optional<QString> industryName;
    std::optional<QStringList> roles;
    std::optional<QStringList> painPoints;
    std::optional<QStringList> relevantProducts;
    std::optional<QStringList> outcomes;

    // The industry's name, else an identity of the whole entry.
    QString id() const;
    static ServedIndustry fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const ServedIndustry &, const ServedIndustry &) = default;
};

struct OnboardingReport
{
    std::optional<QString> status; // "queued", "in_progress", "completed", "failed"
    std::optional<QString> productOrServiceUrl;
    std::optional<QString> companyOverview;
    std::optional<QList<ProductBucket>> productBuckets;
    std::optional<QList<ProductBucket>> selectedProductBucket; // a list despite the key
    std::optional<QString> idealCustomer;
    std::optional<QStringList> keyFeatures;
    std::optional<QStringList> painsSolved;
    std::optional<QString> averageDealSize;
    std::optional<QStringList> mainCompetitors;
    std::optional<QList<ChallengeSolution>> howItHelps;
    std::optional<QString> companyName;
    std::optional<QString> companySize;
    std::optional<QList<BuyerRole>> idealBuyerRoles;
    std::optional<QStringList> sellToCompany;
    std::optional<QStringList> sellToCompanySize;
    std::optional<QList<ProductMapping>> productMappings;
    std::optional<QList<PersonaItem>> personasArray; // "personas"
    std::optional<QList<ServedIndustry>> servedIndustriesArray; // "served_industries"
    std::optional<QList<ICPMatrixItem>> icpMatrix;
    std::optional<SellerKnowledge> sellerKnowledge;

    // List elements at any depth that did not decode and were left out.
    qint64 droppedElements = 0;

    // A report with only a status and the analysed website.
    static OnboardingReport withStatus(const QString &status, const QString &productOrServiceUrl);
    // What the screens may show while the full report is still awaited: the
    // status, website, overview, buckets and the who-you-sell-to answers.
    OnboardingReport trustedReport() const;

    static OnboardingReport read(const Json &value, DecodeTally &tally);
    // Fails only when the value is not an object.
    static OnboardingReport fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const OnboardingReport &, const OnboardingReport &) = default;
};

// One loose JSON value: nothing, a flag, an integer, a double, a text, a
// dictionary or a list. In JSON it is the bare value. Reading never fails; a
// whole number within the 64-bit range is an integer.
struct AnyCodable
{
    // One member of a dictionary. A struct of its own, not a std::pair: a
    // pair of an incomplete type cannot be instantiated under clang.
    struct Member;
    using Dictionary = std::vector<Member>; // in key order
    using List = std::vector<AnyCodable>;
    struct Absent
    {
        friend bool operator==(Absent, Absent) { return true; }
    };

    std::variant<Absent, bool, qint64, double, QString, Dictionary, List> value;

    bool isAbsent() const { return std::holds_alternative<Absent>(value); }

    // Values nested deeper than this read as absent (a reply nested without
    // end must not exhaust the stack, here or when the value is freed).
    static constexpr int kMaxDepth = 64;

    static AnyCodable fromJson(const Json &value);
    // Every kind is written as itself: absent as null, a dictionary as an
    // object, a list as an array.
    Json toJson() const;
    // Defined below the struct, where a member's value is complete.
    friend bool operator==(const AnyCodable &, const AnyCodable &);
};

struct AnyCodable::Member
{
    QString first; // the key
    AnyCodable second; // its value

    friend bool operator==(const Member &, const Member &) = default;
};

inline bool operator==(const AnyCodable &a, const AnyCodable &b)
{
    return a.value == b.value;
}

} // namespace ph::records
