/*
 * Checks how the onboarding records are read from JSON and written back, how their identities are
 * formed, and how seller text is cleaned and kept, without a server or a window. Reading is
 * tolerant at set levels: a bad member becomes absent, a bad list element is left out and counted,
 * and only a body of the wrong shape or without a required member fails as a whole. Each test
 * builds its own values, so they share no state and can run in any order. Larger JSON inputs mix
 * good and bad parts on purpose, and the expected counts depend on the exact number of bad ones.
 */
#include "core/CompanyDomain.h"
#include "platform/UserDefaults.h"
#include "records/IntegrationStatus.h"
#include "records/OnboardingEndpoints.h"
#include "records/SellerText.h"

#include <QTest>

// JSON values compare as their text (QTest cannot print them).
#define QCOMPARE_JSON(actual, expected)                                                                                \
    QCOMPARE(QString::fromStdString(ph::Json(actual).dump()), QString::fromStdString(ph::Json(expected).dump()))

using namespace ph;
using namespace ph::records;

namespace {

// Sets just the two parts under test. An absent part (nullopt) and an empty text are different
// inputs here, and the identity test uses both.
ICPMatrixItem icp(std::optional<QString> role, std::optional<QString> industry)
{
    ICPMatrixItem item;
    item.role = std::move(role);
    item.industry = std::move(industry);
    return item;
}

// Runs the same decoding as a response body would get. The result tests false when the body as a
// whole is refused, and is dereferenced for the record otherwise.
template<typename T> auto decodeText(const QByteArray &body)
{
    return decode<T>(QByteArrayView(body));
}

} // namespace

class TestOnboardingRecords : public QObject
{
    Q_OBJECT

private slots:
    // One bad member leaves only that member absent; one bad element leaves
    // only that element out, and is counted.
    void reportReadsMemberByMember()
    {
        // Each list holds good elements beside bad ones. A bucket needs a name, a persona's
        // relevant_products has to be text, and an industry's must not be. The "personasArray" key
        // is a decoy: the C++ member of that name is filled from "personas".
        const Json json = Json::parse(R"({
            "status": 3,
            "company_name": "Acme",
            "product_buckets": [{"bucket_name": "A"}, {"description": "no name"}, null, {"bucket_name": "B", "description": "b"}],
            "selected_product_bucket": {"bucket_name": "single"},
            "main_competitors": ["Rival", 7, "Other"],
            "personas": [{"relevant_products": ["list"]}, {"relevant_products": "one", "persona_story": {"name": "Pat"}}],
            "served_industries": [{"industry_name": "Retail", "relevant_products": "text"}, {"industry_name": "Banking"}],
            "personasArray": [{"relevant_products": "ignored"}],
            "seller_knowledge": "not an object",
            "unknown": true
        })");
        const OnboardingReport report = OnboardingReport::fromJson(json);
        QVERIFY(!report.status);
        QCOMPARE(report.companyName, QStringLiteral("Acme"));
        QCOMPARE(report.productBuckets->size(), 2);
        QCOMPARE(report.productBuckets->at(1), (ProductBucket {QStringLiteral("B"), QStringLiteral("b")}));
        // A single object is not taken for a list of one, so the member reads as absent.
        QVERIFY(!report.selectedProductBucket);
        QCOMPARE(*report.mainCompetitors, QStringList({QStringLiteral("Rival"), QStringLiteral("Other")}));
        QCOMPARE(report.personasArray->size(), 1);
        QCOMPARE(report.personasArray->at(0).story->name, QStringLiteral("Pat"));
        QCOMPARE(report.servedIndustriesArray->size(), 1);
        QCOMPARE(report.servedIndustriesArray->at(0).industryName, QStringLiteral("Banking"));
        QVERIFY(!report.sellerKnowledge);
        // Two buckets (the one without a name and the null), the competitor 7, the first persona
        // and the Retail industry make five. Members of the wrong type, such as the numeric
        // status, become absent without being counted.
        QCOMPARE(report.droppedElements, 5);
    }

    void reportFailsOnlyWhenNotAnObject_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        // An empty object is a valid report because no member is required.
        QTest::newRow("object") << QByteArray("{}") << true;
        QTest::newRow("array") << QByteArray("[]") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("text") << QByteArray("\"report\"") << false;
    }
    void reportFailsOnlyWhenNotAnObject()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QCOMPARE(bool(decodeText<OnboardingReport>(body)), decodes);
    }

    void reportWritesItsKeys()
    {
        QCOMPARE_JSON(OnboardingReport::withStatus(QStringLiteral("queued"), QStringLiteral("https://a.com")).toJson(),
                      Json({{"status", "queued"}, {"product_or_service_url", "https://a.com"}}));
        // Fills ten keys, each with a value of the right type, so that reading and writing back
        // has to give the same JSON. A key that is read but not written, or the reverse, shows up
        // as a difference.
        const Json full = Json::parse(R"({"status":"completed","product_or_service_url":"u","company_overview":"o",
            "product_buckets":[{"bucket_name":"A"}],"selected_product_bucket":[{"bucket_name":"A"}],
            "sell_to_company":["saas"],"sell_to_company_size":["small"],"main_competitors":["R"],
            "personas":[{"desired_outcomes":"x"}],"seller_knowledge":{"company":{"name":"Acme"}}})");
        const OnboardingReport report = OnboardingReport::fromJson(full);
        QCOMPARE_JSON(report.toJson(), full);
        const Json trusted = report.trustedReport().toJson();
        // Ten keys go in and the trusted report drops three: seller_knowledge, personas and
        // main_competitors. The exact count also catches a new member that slips into the trusted
        // report unnoticed.
        QCOMPARE(trusted.size(), size_t(7));
        QVERIFY(!trusted.contains("seller_knowledge") && !trusted.contains("personas")
                && !trusted.contains("main_competitors"));
        QVERIFY(trusted.contains("selected_product_bucket"));
    }

    // Identities are the same on every read, and joined parts stay apart.
    void identitiesAreStable()
    {
        // Joined without a separator, "A" with "B" and "AB" with an empty text would both give
        // "AB", and two different rows would share one identity.
        const ICPMatrixItem ab = icp(QStringLiteral("A"), QStringLiteral("B"));
        const ICPMatrixItem abEmpty = icp(QStringLiteral("AB"), QString());
        QVERIFY(ab.id() != abEmpty.id());
        QCOMPARE(ab.id(), icp(QStringLiteral("A"), QStringLiteral("B")).id());
        // The same text in different places has to give different identities, so an absent part
        // must still hold its position.
        const ICPMatrixItem roleOnly = icp(QStringLiteral("X"), std::nullopt);
        const ICPMatrixItem industryOnly = icp(std::nullopt, QStringLiteral("X"));
        QVERIFY(roleOnly.id() != industryOnly.id());

        // Without a product name the identity comes from the other fields. It has to be the same
        // on repeated calls, yet change when the buyer does. With a name, the name itself is the
        // identity.
        ProductMapping unnamed;
        unnamed.targetBuyer = QStringLiteral("CFO");
        QCOMPARE(unnamed.id(), unnamed.id());
        ProductMapping other = unnamed;
        other.targetBuyer = QStringLiteral("CTO");
        QVERIFY(unnamed.id() != other.id());
        ProductMapping named;
        named.productName = QStringLiteral("Forecasts");
        QCOMPARE(named.id(), QStringLiteral("Forecasts"));
        // Two separately built empty values get the same identity, which rules out a random
        // number, a counter or an address as the source.
        QCOMPARE(ServedIndustry {}.id(), ServedIndustry {}.id());

        SellerKnowledgeProduct product;
        product.summary = QStringLiteral("s");
        QCOMPARE(product.id(), product.id());
        product.rawId = QString();
        product.name = QStringLiteral("name");
        QCOMPARE(product.id(), QString()); // a present identifier wins, even empty
        SellerKnowledgeIndustry industry;
        // Three parts are joined with bars, and absent ones leave their places empty, so the first
        // part alone gives "Retail" followed by both bars.
        industry.ziPrimary = QStringLiteral("Retail");
        QCOMPARE(industry.id(), QStringLiteral("Retail||"));
    }

    void anyValue_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The numbers follow the order of the variant's alternatives: null, bool, integer, double,
        // text, dictionary, list. Reordering the alternatives breaks this table even if reading
        // still works.
        QTest::addColumn<int>("kind"); // the variant's index
        QTest::newRow("null") << QByteArray("null") << 0;
        QTest::newRow("true") << QByteArray("true") << 1;
        QTest::newRow("7") << QByteArray("7") << 2;
        // A number counts as whole by its value, not by how it is spelled, so 7.0 lands with the
        // integers while 7.5 stays a double.
        QTest::newRow("7.0") << QByteArray("7.0") << 2;
        QTest::newRow("7.5") << QByteArray("7.5") << 3;
        // This is 2^64-1, more than a signed 64-bit integer can hold (at most 2^63-1), so it reads
        // as a double instead of wrapping round to a negative number.
        QTest::newRow("2^64") << QByteArray("18446744073709551615") << 3;
        QTest::newRow("\"7\"") << QByteArray("\"7\"") << 4;
        QTest::newRow("object") << QByteArray(R"({"a":[1,"b",null],"c":{"d":false}})") << 5;
        QTest::newRow("array") << QByteArray(R"([1,2.5,"x",[true]])") << 6;
    }
    // Every kind, objects and arrays included, is written back as itself.
    void anyValue()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, kind);
        const Json value = Json::parse(json.toStdString());
        const AnyCodable any = AnyCodable::fromJson(value);
        QCOMPARE(int(any.value.index()), kind);
        // A whole 7.0 is written as 7, and 2^64-1 as the double it became.
        if (json != "7.0" && json != "18446744073709551615")
            QCOMPARE_JSON(any.toJson(), value);
    }

    // A value nested 100,000 levels deep (arrays, objects, both) reads
    // without exhausting the stack: the levels past the bound read as absent,
    // the levels above it as themselves.
    void anyValueDepthIsBounded_data()
    {
        QTest::addColumn<QByteArray>("open");
        QTest::addColumn<QByteArray>("close");
        QTest::newRow("arrays") << QByteArray("[") << QByteArray("]");
        QTest::newRow("objects") << QByteArray(R"({"a":)") << QByteArray("}");
        // One repeat opens two levels here, an array and an object, so this row nests twice as
        // deep as the others. It shows that both kinds draw on the same bound.
        QTest::newRow("both") << QByteArray(R"([{"a":)") << QByteArray("}]");
    }
    void anyValueDepthIsBounded()
    {
        QFETCH(QByteArray, open);
        QFETCH(QByteArray, close);
        constexpr int kLevels = 100'000;
        const QByteArray text = open.repeated(kLevels) + "1" + close.repeated(kLevels);
        const Json value = Json::parse(text.toStdString());
        const AnyCodable any = AnyCodable::fromJson(value);
        int depth = 0;
        const AnyCodable *at = &any;
        // Walks down the first child of each container in a loop, because a recursive walk could
        // itself run out of stack if the bound failed. Every level of the text has a single child,
        // so the number of steps is the number of containers kept.
        for (;;) {
            if (const auto *list = std::get_if<AnyCodable::List>(&at->value); list && !list->empty())
                at = &list->front();
            else if (const auto *dict = std::get_if<AnyCodable::Dictionary>(&at->value); dict && !dict->empty())
                at = &dict->front().second;
            else
                break;
            ++depth;
        }
        // With a bound of 3, for example, three containers would be kept and the innermost would
        // hold an absent value. The walk takes three steps and stops there, which is why the depth
        // equals the bound and the last value is absent.
        QCOMPARE(depth, AnyCodable::kMaxDepth);
        QVERIFY(at->isAbsent());
        // A shallow value keeps every level.
        const AnyCodable shallow = AnyCodable::fromJson(Json::parse("[[[[1]]]]"));
        QCOMPARE_JSON(shallow.toJson(), Json::parse("[[[[1]]]]"));
    }

    void sellerKnowledge()
    {
        // Mixes types that are accepted with types that are not. A whole number serves as a
        // confidence, but the text "0.8" does not, and the number 1 is not taken for true.
        const Json json = Json::parse(R"({
            "company": {"name": "Acme", "confidence": 1, "one_liner": 5},
            "products": [{"id": 9, "name": "Forecasts"}, "text", {"name": "Coach"}],
            "competitors": [{"name": "Rival", "confidence": "0.8"}],
            "sell_into_employee_bands": ["1-10", null, "11-50"],
            "provenance": {"pages_fetched": [{"url": "u", "ok": 1, "chars": 10}]},
            "asr_lexicon": {"keyterms": [
                {"canonical": "a", "aliases": [" Alpha ", "x"], "boost_priority": 5},
                {"canonical": "b", "aliases": ["none"], "boost_priority": "2"},
                {"canonical": "c", "aliases": ["alpha", "   ", "first"], "boost_priority": 1},
                {"canonical": "d", "aliases": ["second5"], "boost_priority": 5}]}
        })");
        DecodeTally tally;
        const SellerKnowledge knowledge = SellerKnowledge::read(json, tally);
        QCOMPARE(knowledge.company->confidence, 1.0);
        QVERIFY(!knowledge.company->oneLiner);
        QCOMPARE(knowledge.products->size(), 2);
        QVERIFY(!knowledge.products->at(0).rawId);
        // The numeric id is refused and reads as absent, so the identity falls back to the name.
        QCOMPARE(knowledge.products->at(0).id(), QStringLiteral("Forecasts"));
        QVERIFY(!knowledge.competitors->at(0).confidence);
        QCOMPARE(*knowledge.sellIntoEmployeeBands, QStringList({QStringLiteral("1-10"), QStringLiteral("11-50")}));
        QVERIFY(!knowledge.provenance->pagesFetched->at(0).ok);
        QCOMPARE(knowledge.provenance->pagesFetched->at(0).chars, 10);
        // The product "text" and the null employee band are the two. Wrong members inside an
        // element that was kept are not counted.
        QCOMPARE(tally.dropped, 2);
        // Entries go by ascending priority, ties keep their order, and those without a priority
        // come last. So c (1) gives "alpha" and "first", skipping the blank. Then a (5) adds "x",
        // its " Alpha " being a repeat once trimmed and compared without case. Next d (5) adds
        // "second5", and b comes last because its priority "2" is text and reads as absent.
        QCOMPARE(knowledge.asrAliases(),
                 QStringList({QStringLiteral("alpha"), QStringLiteral("first"), QStringLiteral("x"),
                              QStringLiteral("second5"), QStringLiteral("none")}));
        QCOMPARE_JSON(SellerKnowledge::fromJson(Json::object()).toJson(), Json::object());
        QVERIFY(SellerKnowledge::fromJson(Json::object()).asrAliases().isEmpty());
    }

    void requestsWriteOnlyWhatIsSet()
    {
        OnboardingReportUpdate update;
        QCOMPARE_JSON(update.toJson(), Json::object());
        // An empty list is a value and goes out as [], whereas an absent one leaves no key. The
        // difference lets a request clear the competitors without touching anything else.
        update.mainCompetitors = QStringList();
        QCOMPARE_JSON(update.toJson(), Json({{"main_competitors", Json::array()}}));
        OnboardingReportUpdate bucket;
        // The new bucket is sent as a list of one object, and its absent description leaves no key
        // rather than a null.
        bucket.newProductBucket = QList<ProductBucket> {{QStringLiteral("A"), std::nullopt}};
        QCOMPARE_JSON(bucket.toJson(), Json({{"new_product_bucket", {{{"bucket_name", "A"}}}}}));
        QCOMPARE_JSON(OnboardingSetStatusRequest {QStringLiteral("step_two")}.toJson(), Json({{"status", "step_two"}}));
        QCOMPARE_JSON(OnboardingReportStart {QStringLiteral("https://a.com")}.toJson(),
                      Json({{"product_or_service_url", "https://a.com"}}));
        // Here the status is required, so a null fails the whole response, unlike in the report,
        // where a bad status is simply absent. Unknown keys do no harm.
        QVERIFY(!decodeText<OnboardingStatusResponse>(QByteArray(R"({"status":null})")));
        QCOMPARE(decodeText<OnboardingStatusResponse>(QByteArray(R"({"status":"step_two","x":1})"))->status,
                 QStringLiteral("step_two"));
    }

    void integrationRowsThatFailAreLeftOut()
    {
        // A row needs a type and real booleans. The second row has 1 in place of true and the
        // third has no type, so one of three rows remains and two are counted. An object in place
        // of the array fails as a whole.
        const auto list = decodeText<IntegrationStatusList>(QByteArray(R"([
            {"integration_type": "hubspot", "is_connected": true, "is_expired": false},
            {"integration_type": "salesforce", "is_connected": 1, "is_expired": false},
            {"is_connected": true, "is_expired": false}])"));
        QVERIFY(list);
        QCOMPARE(list->items.size(), 1);
        QCOMPARE(list->items.at(0).id(), QStringLiteral("hubspot"));
        QCOMPARE(list->droppedRows, 2);
        QVERIFY(!decodeText<IntegrationStatusList>(QByteArray("{}")));
    }

    void cleanSellerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned"); // "-" for none
        QTest::newRow("trimmed") << "  Fast setup \n"
                                 << "Fast setup";
        QTest::newRow("blank") << "   "
                               << "-";
        QTest::newRow("onboarding any case") << "From ONBOARDING notes"
                                             << "-";
        QTest::newRow("asr word") << "ASR alias"
                                  << "-";
        QTest::newRow("stt word") << "the stt output"
                                  << "-";
        // Two blanks between the words still match, so the phrase is found whatever the spacing. A
        // match refuses the whole text instead of cutting the phrase out.
        QTest::newRow("phrase") << "also  heard as Gong"
                                << "-";
        QTest::newRow("underscore key") << "see pages_fetched"
                                        << "-";
        // Holds "asr" in the first word and "stt" in the second. The short terms match only as
        // whole words, or ordinary names like these would be lost.
        QTest::newRow("inside a name") << "Kasra Westtown"
                                       << "Kasra Westtown";
        QTest::newRow("inside words") << "Laser-sharp misspellings? no: Pasta"
                                      << "Laser-sharp misspellings? no: Pasta";
        // The accented letter counts as part of the word. A word boundary that knew only ASCII
        // letters would see a free-standing "asr" here and drop the text.
        QTest::newRow("accented neighbour") << "éasr"
                                            << "éasr";
    }
    void cleanSellerText()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        const auto result = records::cleanSellerText(text);
        QCOMPARE(result.value_or(QStringLiteral("-")), cleaned);
        QVERIFY(!records::cleanSellerText(std::nullopt));
    }

    void sellerTextHelpers()
    {
        const QString a = QStringLiteral("Lead with ROI");
        // In these cases a text comes back only when at least two entries are given and they agree
        // after trimming. One entry alone, an absent entry among equal ones or a difference in
        // case gives none.
        QVERIFY(!cleanSellerTexts({a}));
        QCOMPARE(cleanSellerTexts({a, QStringLiteral(" Lead with ROI ")}), a);
        QVERIFY(!cleanSellerTexts({a, a, std::nullopt}));
        QVERIFY(!cleanSellerTexts({a, a.toLower()}));

        // Each pair tests one rule: a closing full stop is removed, long dashes become hyphens, a
        // repeat is found without regard to case, and an incomplete pair is skipped. The
        // incomplete "Missing" does not reserve its text, so the complete one later still counts.
        // "Fifth" falls past the limit of three.
        const QList<OptionalTextPair> pairs {
            {QStringLiteral("Slow forecasts."), QStringLiteral("Fast — accurate")},
            {QStringLiteral("Missing"), std::nullopt},
            {QStringLiteral("slow forecasts"), QStringLiteral("dup")},
            {QStringLiteral("Missing"), QStringLiteral("now complete")},
            {QStringLiteral("A – b"), QStringLiteral("c")},
            {QStringLiteral("Fifth"), QStringLiteral("e")},
        };
        QCOMPARE(dedupeTextPairs(pairs, 3),
                 (QList<TextPair> {{QStringLiteral("Slow forecasts"), QStringLiteral("Fast - accurate")},
                                   {QStringLiteral("Missing"), QStringLiteral("now complete")},
                                   {QStringLiteral("A - b"), QStringLiteral("c")}}));
        QVERIFY(dedupeTextPairs(std::nullopt, 3).isEmpty());

        // A blank reason and the placeholder "found from analysis" both give way to the stock
        // sentence, which uses the trimmed name. A real reason is kept as it is, and without a
        // name there is no sentence at all.
        QCOMPARE(competitorReason(QStringLiteral("  Rival "), QStringLiteral(" ")),
                 QStringLiteral("Buyers often evaluate Rival when comparing options in your category."));
        QCOMPARE(competitorReason(QStringLiteral("Rival"), QStringLiteral("found from analysis")),
                 QStringLiteral("Buyers often evaluate Rival when comparing options in your category."));
        QCOMPARE(competitorReason(QStringLiteral("Rival"), QStringLiteral("Cheaper")), QStringLiteral("Cheaper"));
        QVERIFY(!competitorReason(QStringLiteral(" "), std::nullopt));
    }

    void storeSellerCompanyKeepsEarlierValues()
    {
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        // The second call has a blank address and a new name: the blank leaves the stored address
        // alone, while the name is trimmed and replaced. Absent values, further down, change
        // nothing either.
        storeSellerCompany(QStringLiteral(" https://www.acme.com "), QStringLiteral("Acme"), defaults);
        storeSellerCompany(QStringLiteral("  "), QStringLiteral(" Acme Inc \n"), defaults);
        QCOMPARE(defaults.string(QLatin1String(kSellerCompanyURLKey)), QStringLiteral("https://www.acme.com"));
        QCOMPARE(defaults.string(QLatin1String(kSellerCompanyNameKey)), QStringLiteral("Acme Inc"));
        QCOMPARE(sellerCompanyDomain(defaults), QStringLiteral("acme.com"));
        storeSellerCompany(std::nullopt, std::nullopt, defaults);
        QCOMPARE(defaults.string(QLatin1String(kSellerCompanyNameKey)), QStringLiteral("Acme Inc"));
    }
};

// Nothing here draws, so a core application is enough and the test needs no display platform.
QTEST_GUILESS_MAIN(TestOnboardingRecords)
#include "tst_onboardingrecords.moc"
