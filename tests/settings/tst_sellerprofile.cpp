// What the seller profile shows of a report, without a window: which
// sections show, the products and the buyers' parts, the personas' names,
// the empty cards' wording; the page's rows; the version line. Every model
// runs under QAbstractItemModelTester.

#include "records/OnboardingReport.h"
#include "settings/SellerProfileModels.h"
#include "settings/SettingsPageController.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace ph;
using namespace ph::settings;
using records::OnboardingReport;

namespace {

// Turns short JSON reports into what the settings page displays and compares titles, texts and
// flags with literal expectations. reportOf parses the JSON, SellerProfile::show spreads the
// report over its list models, and the helpers read those models back through their roles, as a
// view would. The call types are passed to show() beside the report, not inside it. Model testers
// stay attached while reports are shown, so a wrong row signal fails the test as well. The
// remaining tests cover the fixed rows of the settings page and the text functions of its
// controller, which need no profile.
OnboardingReport reportOf(const char *json)
{
    return OnboardingReport::fromJson(Json::parse(json));
}

// Keeps empty titles in the list, so a card without a name still shows up in a comparison as "".
QStringList titles(const ProfileCardsModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(model.index(row).data(ProfileCardsModel::TitleRole).toString());
    return out;
}

// The role's value is a pointer to a nested model. When the variant holds no such pointer the cast
// gives null, and the marker text keeps that case distinct from a model with no rows.
QStringList texts(const QVariant &rows)
{
    const auto *model = rows.value<design::TextRowsModel *>();
    return model ? model->texts() : QStringList {QStringLiteral("<no model>")};
}

} // namespace

// The helper testers() stands outside the slots section, so Qt Test does not run it as a test. The
// tests share no models, so they can run singly or in any order.
class TestSellerProfile : public QObject
{
    Q_OBJECT

    // Runs every model of `profile` under the tester.
    static std::vector<std::unique_ptr<QAbstractItemModelTester>> testers(SellerProfile &profile)
    {
        // Testers are QObjects and cannot be copied or moved, hence the pointers. Callers must
        // hold the result for as long as checking is wanted, and declare it after the profile so
        // that the testers go first; the otherwise unread `tested` variables do this.
        std::vector<std::unique_ptr<QAbstractItemModelTester>> out;
        for (QAbstractItemModel *model : std::initializer_list<QAbstractItemModel *> {
                 profile.keyFeatures(), profile.competitors(), profile.products(), profile.buyerRoles(),
                 profile.companyTypes(), profile.companySizes(), profile.industries(), profile.personas(),
                 profile.wins(), profile.callTypes()})
            out.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        return out;
    }

private slots:
    // A report with its fields missing shows each section's empty card, in
    // the page's own words; while a re-analysis runs the cards say research
    // is running.
    void missingFieldsShowTheEmptyCards()
    {
        SellerProfile profile;
        const auto tested = testers(profile);
        // Only a status and no content: a completed report must not by itself make a section
        // appear.
        profile.show(reportOf(R"({"status": "completed"})"), {});
        QVERIFY(!profile.showsCompany());
        QCOMPARE(profile.products()->count(), 0);
        QVERIFY(!profile.showsBuyers());
        QVERIFY(!profile.showsHowYouWin());
        QCOMPARE(profile.productsEmptyText(),
                 QStringLiteral("No products yet. Use Redo analysis above to rebuild from your company website."));
        QCOMPARE(profile.buyersEmptyText(),
                 QStringLiteral("No buyer intel yet. Use Redo analysis above after "
                                "products are selected in onboarding."));
        // The texts change with this flag alone, without another show().
        profile.setRegenerating(true);
        QCOMPARE(profile.productsEmptyText(),
                 QStringLiteral("Research is running. Products will appear here when it finishes."));
        QCOMPARE(profile.buyersEmptyText(),
                 QStringLiteral("Research is running. Buyer roles and personas will appear when it finishes."));
        // No report at all reads the same.
        profile.show(std::nullopt, {});
        QCOMPARE(profile.products()->count(), 0);
    }

    void sections_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("callTypes");
        QTest::addColumn<bool>("company");
        QTest::addColumn<QStringList>("products");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<bool>("buyerSummary");
        // This column and the four before it hold the expected results; only the JSON and the call
        // types are input.
        QTest::addColumn<bool>("win");

        // Empty text and an empty list count as missing, and a deal size does not open the company
        // section. With no products at all, productsAreGroups() is still true.
        QTest::newRow("deal size alone: no company")
            << QByteArray(R"({"company_overview": "", "average_deal_size": "$40k", "key_features": []})")
            << QStringList() << false << QStringList() << true << false << false;
        QTest::newRow("a competitor alone: company")
            << QByteArray(R"({"main_competitors": ["Gongly"]})") << QStringList() << true << QStringList() << true
            << false << false;
        // When mappings exist they supply the products and the buckets are ignored: "Other" must
        // not appear, and the groups flag turns false.
        QTest::newRow("mappings before groups")
            << QByteArray(R"({"product_mappings": [{"product_name": "Forecast"}, {"product_name": "Coach"}],
                             "product_buckets": [{"bucket_name": "Other"}]})")
            << QStringList() << false << QStringList {"Forecast", "Coach"} << false << false << false;
        // A selection that is present but empty is a choice of nothing, so "Other" stays hidden.
        // In the next row the selection key is absent, and every bucket shows.
        QTest::newRow("chosen groups, even none")
            << QByteArray(R"({"selected_product_bucket": [], "product_buckets": [{"bucket_name": "Other"}]})")
            << QStringList() << false << QStringList() << true << false << false;
        QTest::newRow("all groups without a choice")
            << QByteArray(R"({"product_buckets": [{"bucket_name": "A"}, {"bucket_name": "B"}]})") << QStringList()
            << false << QStringList {"A", "B"} << true << false << false;
        // The summary depends on the role entry being there, not on its name; the list of roles
        // itself drops nameless entries, as listsAndPersonas checks.
        QTest::newRow("a nameless buyer role still makes a summary")
            << QByteArray(R"({"ideal_buyer_roles": [{"cares_about": "Price"}]})") << QStringList() << false
            << QStringList() << true << true << false;
        QTest::newRow("call types alone: how you win")
            << QByteArray("{}") << QStringList {"Discovery"} << false << QStringList() << true << false << true;
    }
    void sections()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, callTypes);
        SellerProfile profile;
        const auto tested = testers(profile);
        profile.show(reportOf(json.constData()), callTypes);
        // QTEST compares with the named column of the current data row, which is why the expected
        // columns are not fetched above.
        QTEST(profile.showsCompany(), "company");
        QTEST(titles(*profile.products()), "products");
        QTEST(profile.productsAreGroups(), "groups");
        QTEST(profile.showsBuyerSummary(), "buyerSummary");
        QTEST(profile.showsHowYouWin(), "win");
    }

    // The lists' own rules: a nameless buyer role shows nothing; personas
    // without a story are numbered and show "?"; an example with no part is
    // an empty role line; five differentiators, five wins and four persona
    // pains at most.
    void listsAndPersonas()
    {
        SellerProfile profile;
        const auto tested = testers(profile);
        profile.show(reportOf(R"({
            "key_features": ["1", "2", "3", "4", "5", "6"],
            "ideal_buyer_roles": [{"role": "VP Sales", "cares_about": "Forecasts"}, {"role": "", "cares_about": "x"}],
            "personas": [
                {"persona_example": {}},
                {"persona_story": {"name": "dana", "description": "Runs RevOps"},
                 "persona_example": {"role": "Lead", "industry": "Software"},
                 "top_pain_points": ["a", "b", "c", "d", "e"], "value_proposition": "Clean data"},
                {"persona_story": {"name": ""}}],
            "how_it_helps": [{"challenge": "1"}, {"challenge": "2"}, {"challenge": "3"}, {"challenge": "4"},
                             {"challenge": "5"}, {"challenge": "6"}],
            "served_industries": [{"industry_name": "Software", "roles": ["CRO"], "pain_points": ["Churn"]}]
        })"),
                     {});
        // Six features were given, so the sixth is cut.
        QCOMPARE(profile.keyFeatures()->count(), 5);
        QCOMPARE(titles(*profile.buyerRoles()), QStringList {"VP Sales"});
        // The first persona has no story and is numbered from its place, index 0 giving "Persona
        // 1". The third has a story whose name is empty, and that empty name is kept and not
        // replaced with "Persona 3".
        QCOMPARE(titles(*profile.personas()), (QStringList {"Persona 1", "dana", ""}));
        ProfileCardsModel &personas = *profile.personas();
        QCOMPARE(personas.index(0).data(ProfileCardsModel::LetterRole).toString(), QStringLiteral("?"));
        // An example object without fields still reserves the caption line, with empty text; the
        // third persona has no example at all and so no caption.
        QVERIFY(personas.index(0).data(ProfileCardsModel::HasCaptionRole).toBool());
        QCOMPARE(personas.index(0).data(ProfileCardsModel::CaptionRole).toString(), QString());
        // The letter is the name's first one in upper case, while the title keeps "dana" as
        // written.
        QCOMPARE(personas.index(1).data(ProfileCardsModel::LetterRole).toString(), QStringLiteral("D"));
        QCOMPARE(personas.index(1).data(ProfileCardsModel::CaptionRole).toString(), QStringLiteral("Lead · Software"));
        QCOMPARE(personas.index(1).data(ProfileCardsModel::DetailRole).toString(), QStringLiteral("Clean data"));
        // Five pain points were given; the fifth is dropped.
        QCOMPARE(texts(personas.index(1).data(ProfileCardsModel::BulletsRole)), (QStringList {"a", "b", "c", "d"}));
        // An empty name gives an empty letter; "?" is kept for a persona with no story.
        QCOMPARE(personas.index(2).data(ProfileCardsModel::LetterRole).toString(), QString());
        QVERIFY(!personas.index(2).data(ProfileCardsModel::HasCaptionRole).toBool());
        QCOMPARE(profile.wins()->count(), 5);
        ProfileCardsModel &industries = *profile.industries();
        QCOMPARE(texts(industries.index(0).data(ProfileCardsModel::TagsRole)), QStringList {"CRO"});
        QCOMPARE(texts(industries.index(0).data(ProfileCardsModel::BulletsRole)), QStringList {"Churn"});
        QVERIFY(profile.showsBuyers());

        // The same report again (the page's reload) leaves the cards as they
        // are, so the views keep what they made.
        QSignalSpy industriesReset(&industries, &QAbstractItemModel::modelReset);
        QSignalSpy personasReset(&personas, &QAbstractItemModel::modelReset);
        profile.show(reportOf(R"({
            "served_industries": [{"industry_name": "Software", "roles": ["CRO"], "pain_points": ["Churn"]}]
        })"),
                     {});
        // This report repeats only the industries. Their cards are equal to those already shown,
        // so that model stays silent, while the personas go from three to none and reset once.
        // Each list is thus compared on its own.
        QCOMPARE(industriesReset.count(), 0);
        QCOMPARE(personasReset.count(), 1);

        // A new report replaces every list.
        profile.show(reportOf(R"({"personas": [{}]})"), {});
        QCOMPARE(profile.keyFeatures()->count(), 0);
        // Even an empty persona object makes a card, numbered from its place.
        QCOMPARE(titles(*profile.personas()), QStringList {"Persona 1"});
    }

    // The rows' values change in place.
    void rowsModel()
    {
        SettingsRowsModel rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(rows.rowCount(), 6);
        QStringList order;
        for (const auto &row : rows.rows())
            order.append(row.subPage);
        // The order is part of what is tested, and the check through index(5) below relies on
        // "sync" being the last of the six rows.
        QCOMPARE(order, (QStringList {"integrations", "widget", "workmemory", "orvo", "dictation", "sync"}));
        QStringList icons;
        for (int row = 0; row < rows.rowCount(); ++row)
            icons.append(rows.index(row).data(SettingsRowsModel::IconRole).toString());
        QCOMPARE(icons, (QStringList {"link", "mic.fill", "eye", "waveform", "keyboard.fill", "icloud.and.arrow.up"}));
        rows.setValue(QStringLiteral("sync"), QStringLiteral("On"));
        // The value is set by sub-page name and read back twice, by that name and through the role
        // a view uses, so both paths must reach the same row.
        QCOMPARE(rows.valueOf(QStringLiteral("sync")), QStringLiteral("On"));
        QCOMPARE(rows.index(5).data(SettingsRowsModel::ValueRole).toString(), QStringLiteral("On"));
    }

    // When the profile was last read, in the locale's medium date of the
    // day it was in the given zone.
    void refreshedLine_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("expected");
        // 4 March 2026, 23:30 UTC: already the 5th in Berlin.
        const double at = double(QDateTime(QDate(2026, 3, 4), QTime(23, 30), QTimeZone::utc()).toSecsSinceEpoch());
        // The first two rows share the instant and the zone, so only the locale accounts for the
        // different order of day and month.
        QTest::newRow("US English") << at << QStringLiteral("en_US") << QByteArray("UTC")
                                    << QStringLiteral("Updated Mar 4, 2026");
        QTest::newRow("British English") << at << QStringLiteral("en_GB") << QByteArray("UTC")
                                         << QStringLiteral("Updated 4 Mar 2026");
        // Berlin is one hour ahead of UTC in early March, so 23:30 on the 4th becomes 00:30 on the
        // 5th. Formatting the UTC day would give 04.03.2026.
        QTest::newRow("German, in Berlin")
            << at << QStringLiteral("de_DE") << QByteArray("Europe/Berlin") << QStringLiteral("Updated 05.03.2026");
        // Zero seconds stands for "never read" and must not be formatted as a day in 1970.
        QTest::newRow("never") << 0.0 << QStringLiteral("en_US") << QByteArray("UTC")
                               << QStringLiteral("Not yet refreshed");
    }
    void refreshedLine()
    {
        QFETCH(double, seconds);
        QFETCH(QString, locale);
        QFETCH(QByteArray, zone);
        QFETCH(QString, expected);
        // Locale and zone are passed in, so the result does not depend on the settings of the
        // machine running the test.
        QCOMPARE(SettingsPageController::refreshedLine(seconds, QLocale(locale), QTimeZone(zone)), expected);
    }

    void versionLine()
    {
        QCOMPARE(SettingsPageController::versionLine(QString()), QStringLiteral("Version ?"));
        // A version of blanks only is treated like an empty one, so the line never ends in nothing
        // visible.
        QCOMPARE(SettingsPageController::versionLine(QStringLiteral(" ")), QStringLiteral("Version ?"));
        QCOMPARE(SettingsPageController::versionLine(QStringLiteral("1.4.0")), QStringLiteral("Version 1.4.0"));
        // Only checks that there is some version, so this test needs no edit when the number
        // changes.
        QVERIFY(!SettingsPageController::buildVersion().isEmpty());
    }
};

// The models and text functions work without a window, so a QCoreApplication is enough and no
// display is needed.
QTEST_GUILESS_MAIN(TestSellerProfile)
#include "tst_sellerprofile.moc"
