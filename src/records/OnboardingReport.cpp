#include "records/OnboardingReport.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace ph::records {
namespace {

using wire::field;

constexpr std::tuple bucketFields {
    field("bucket_name", &ProductBucket::bucketName),
    field("description", &ProductBucket::description),
};
constexpr std::tuple challengeFields {
    field("solution", &ChallengeSolution::solution),
    field("challenge", &ChallengeSolution::challenge),
};
constexpr std::tuple buyerFields {
    field("role", &BuyerRole::role),
    field("cares_about", &BuyerRole::caresAbout),
};
constexpr std::tuple icpFields {
    field("role", &ICPMatrixItem::role),
    field("industry", &ICPMatrixItem::industry),
    field("call_opener", &ICPMatrixItem::callOpener),
    field("pain_points", &ICPMatrixItem::painPoints),
    field("sell_strategy", &ICPMatrixItem::sellStrategy),
    field("value_proposition", &ICPMatrixItem::valueProposition),
};
constexpr std::tuple storyFields {
    field("name", &PersonaStoryData::name),
    field("gender", &PersonaStoryData::gender),
    field("description", &PersonaStoryData::description),
};
constexpr std::tuple exampleFields {
    field("industry", &PersonaExampleData::industry),
    field("department", &PersonaExampleData::department),
    field("role", &PersonaExampleData::role),
};
constexpr std::tuple personaFields {
    field("persona_story", &PersonaItem::story),
    field("persona_example", &PersonaItem::example),
    field("top_pain_points", &PersonaItem::topPainPoints),
    field("relevant_products", &PersonaItem::relevantProducts),
    field("value_proposition", &PersonaItem::valueProposition),
    field("desired_outcomes", &PersonaItem::desiredOutcomes),
};
constexpr std::tuple mappingFields {
    field("product_name", &ProductMapping::productName),
    field("target_buyer", &ProductMapping::targetBuyer),
    field("top_pain_points", &ProductMapping::topPainPoints),
    field("outcomes", &ProductMapping::outcomes),
    field("business_owner_value", &ProductMapping::businessOwnerValue),
    field("plain_summary", &ProductMapping::plainSummary),
};
constexpr std::tuple onboardingReportIndustryFields {
    field("industry_name", &ServedIndustry::industryName),
    field("roles", &ServedIndustry::roles),
    field("pain_points", &ServedIndustry::painPoints),
    field("relevant_products", &ServedIndustry::relevantProducts),
    field("outcomes", &ServedIndustry::outcomes),
};
constexpr std::tuple reportFields {
    field("status", &OnboardingReport::status),
    field("product_or_service_url", &OnboardingReport::productOrServiceUrl),
    field("company_overview", &OnboardingReport::companyOverview),
    field("product_buckets", &OnboardingReport::productBuckets),
    field("selected_product_bucket", &OnboardingReport::selectedProductBucket),
    field("ideal_customer", &OnboardingReport::idealCustomer),
    field("key_features", &OnboardingReport::keyFeatures),
    field("pains_solved", &OnboardingReport::painsSolved),
    field("average_deal_size", &OnboardingReport::averageDealSize),
    field("main_competitors", &OnboardingReport::mainCompetitors),
    field("how_it_helps", &OnboardingReport::howItHelps),
    field("company_name", &OnboardingReport::companyName),
    field("company_size", &OnboardingReport::companySize),
    field("ideal_buyer_roles", &OnboardingReport::idealBuyerRoles),
    field("sell_to_company", &OnboardingReport::sellToCompany),
    field("sell_to_company_size", &OnboardingReport::sellToCompanySize),
    field("product_mappings", &OnboardingReport::productMappings),
    field("personas", &OnboardingReport::personasArray),
    field("served_industries", &OnboardingReport::servedIndustriesArray),
    field("icp_matrix", &OnboardingReport::icpMatrix),
    field("seller_knowledge", &OnboardingReport::sellerKnowledge),
};

} // namespace

#define PH_STRICT_RECORD(Type, fields, name)                                                                           \
    Type Type::fromJson(const Json &value)                                                                             \
    {                                                                                                                  \
        return wire::decodeFields<Type>(value, name, fields);                                                          \
    }                                                                                                                  \
    Json Type::toJson() const                                                                                          \
    {                                                                                                                  \
        return wire::encodeFields(*this, fields);                                                                      \
    }

PH_STRICT_RECORD(ProductBucket, bucketFields, "product bucket")
PH_STRICT_RECORD(ChallengeSolution, challengeFields, "challenge and solution")
PH_STRICT_RECORD(BuyerRole, buyerFields, "buyer role")
PH_STRICT_RECORD(ICPMatrixItem, icpFields, "ICP cell")
PH_STRICT_RECORD(PersonaStoryData, storyFields, "persona story")
PH_STRICT_RECORD(PersonaExampleData, exampleFields, "persona example")
PH_STRICT_RECORD(PersonaItem, personaFields, "persona")
PH_STRICT_RECORD(ProductMapping, mappingFields, "product mapping")
PH_STRICT_RECORD(ServedIndustry, onboardingReportIndustryFields, "served industry")

#undef PH_STRICT_RECORD

size_t qHash(const ProductBucket &bucket, size_t seed)
{
    return qHashMulti(seed, bucket.bucketName, bucket.description.has_value(), bucket.description.value_or(QString()));
}

QString ICPMatrixItem::id() const
{
    return contentIdentity({role.value_or(QString()), industry.value_or(QString())});
}

QString ProductMapping::id() const
{
    return productName ? *productName : encodedIdentity(toJson());
}

QString ServedIndustry::id() const
{
    return industryName ? *industryName : encodedIdentity(toJson());
}

OnboardingReport OnboardingReport::withStatus(const QString &status, const QString &productOrServiceUrl)
{
    OnboardingReport report;
    report.status = status;
    report.productOrServiceUrl = productOrServiceUrl;
    return report;
}

OnboardingReport OnboardingReport::trustedReport() const
{
    OnboardingReport trusted;
    trusted.status = status;
    trusted.productOrServiceUrl = productOrServiceUrl;
    trusted.companyOverview = companyOverview;
    trusted.productBuckets = productBuckets;
    trusted.selectedProductBucket = selectedProductBucket;
    trusted.sellToCompany = sellToCompany;
    trusted.sellToCompanySize = sellToCompanySize;
    return trusted;
}

OnboardingReport OnboardingReport::read(const Json &value, DecodeTally &tally)
{
    return tolerant::decodeFields<OnboardingReport>(value, "onboarding report", reportFields, tally);
}

OnboardingReport OnboardingReport::fromJson(const Json &value)
{
    DecodeTally tally;
    OnboardingReport report = read(value, tally);
    report.droppedElements = tally.dropped;
    return report;
}

Json OnboardingReport::toJson() const
{
    return wire::encodeFields(*this, reportFields);
}

namespace {

AnyCodable anyFromJson(const Json &json, int depth);

} // namespace

AnyCodable AnyCodable::fromJson(const Json &json)
{
    return anyFromJson(json, 0);
}

namespace {

AnyCodable anyFromJson(const Json &json, int depth)
{
    using Dictionary = AnyCodable::Dictionary;
    using List = AnyCodable::List;
    AnyCodable result;
    if ((json.is_object() || json.is_array()) && depth >= AnyCodable::kMaxDepth)
        return result;
    if (json.is_boolean()) {
        result.value = json.get<bool>();
    } else if (json.is_number_unsigned()) {
        const quint64 number = json.get<quint64>();
        if (number <= quint64(std::numeric_limits<qint64>::max()))
            result.value = qint64(number);
        else
            result.value = double(number);
    } else if (json.is_number_integer()) {
        result.value = json.get<qint64>();
    } else if (json.is_number_float()) {
        const double number = json.get<double>();
        // Whole numbers inside the 64-bit range read as integers (2^63 itself is outside).
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0
            && number < 9223372036854775808.0)
            result.value = qint64(number);
        else
            result.value = number;
    } else if (json.is_string()) {
        result.value = wire::toQString(json);
    } else if (json.is_object()) {
        Dictionary dictionary;
        dictionary.reserve(json.size());
        for (auto it = json.begin(); it != json.end(); ++it)
            dictionary.push_back({QString::fromStdString(it.key()), anyFromJson(it.value(), depth + 1)});
        result.value = std::move(dictionary);
    } else if (json.is_array()) {
        List list;
        list.reserve(json.size());
        for (const Json &element : json)
            list.push_back(anyFromJson(element, depth + 1));
        result.value = std::move(list);
    }
    return result;
}

} // namespace

Json AnyCodable::toJson() const
{
    return std::visit(
        [](const auto &held) -> Json {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, Absent>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, QString>) {
                return held.toStdString();
            } else if constexpr (std::is_same_v<T, Dictionary>) {
                Json object = Json::object();
                for (const auto &[key, member] : held)
                    object[key.toStdString()] = member.toJson();
                return object;
            } else if constexpr (std::is_same_v<T, List>) {
                Json array = Json::array();
                for (const AnyCodable &element : held)
                    array.push_back(element.toJson());
                return array;
            } else {
                return held;
            }
        },
        value);
}

} // namespace ph::records
