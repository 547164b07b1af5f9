// What the onboarding report teaches the recorder: the report's competitors,
// products and speech aliases are kept with the account when the report
// arrives, replaced when it is rebuilt, prime the recognizer's prompt and
// light a competitor chip when a scripted line names one; the recorder's
// provider fetches the report again at each start and stores the seller's
// company and lists from it, keeps them through a failed fetch, and does not
// hold a start longer than its wait.

#include "StateFixture.h"

#include "../support/RecordingRig.h"
#include "core/Clock.h"
#include "core/CompanyDomain.h"
#include "devserver/OnboardingRoutes.h"
#include "intelligence/OrvoSignalsModel.h"
#include "onboarding/AccountKeys.h"
#include "onboarding/SellerVocabulary.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace ph;
using namespace ph::onboarding;
using Speaker = recorder::TranscriptLine::Speaker;

namespace {

nlohmann::json reportWith(const nlohmann::json &competitors)
{
    nlohmann::json report = devserver::OnboardingRoutes::sampleReport(QStringLiteral("completed"));
    report["main_competitors"] = competitors;
    report["seller_knowledge"] = {
        {"asr_lexicon",
         {{"keyterms",
           nlohmann::json::array({{{"canonical", "Parleyhound"}, {"aliases", {"Parley Hound", "parlay hound"}}}})}}}};
    return report;
}

} // namespace

class TestSellerVocabulary : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    static bool refresh(test::StateFixture &f)
    {
        bool done = false;
        f.state->refreshReport([&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

private slots:
    void initTestCase() { QVERIFY(test::useTemporaryHome(m_home)); }

    void reportPrimesTheRecorderAndLightsItsChips()
    {
        test::StateFixture f;
        QVERIFY(f.start());
        f.backend().setStatus(f.email, QStringLiteral("step_four"));
        f.backend().setReport(f.email, reportWith({"Gongly", " Chorusline ", "gongly"}));
        QVERIFY(refresh(f));
        QCOMPARE(SellerVocabulary::stored(f.app.defaults).competitors, (QStringList {"Gongly", "Chorusline"}));
        // The keys go with the account.
        for (const char *key :
             {SellerVocabulary::kCompetitorsKey, SellerVocabulary::kProductsKey, SellerVocabulary::kAliasesKey})
            QVERIFY(AccountKeys::keys().contains(QString::fromLatin1(key)));

        const recorder::OrvoPromptBuilder::Sources sources
            = SellerVocabulary::promptSources(QStringLiteral("Ana"), f.app.defaults);
        QCOMPARE(sources.asrAliases, (QStringList {"Parley Hound", "parlay hound"}));
        QVERIFY(!sources.products.isEmpty());

        test::RecordingRig::Options options;
        options.script = {QStringLiteral("we moved off Chorusline last spring")};
        options.fixedCaptureTime = true;
        test::RecordingRig rig(std::move(options));
        intelligence::OrvoSignalsModel &chips = intelligence::OrvoSignalsModel::of(*rig.coordinator);
        rig.coordinator->setPromptSourcesProvider([sources] { return QtFuture::makeReadyFuture(sources); });
        QVERIFY(rig.startAndWait(false));
        const QString prompt = rig.coordinator->initialPrompt().value_or(QString());
        for (const QString &word : {QStringLiteral("Ana"), QStringLiteral("Parley Hound"), QStringLiteral("Gongly"),
                                    QStringLiteral("Chorusline")})
            QVERIFY2(prompt.contains(word), qPrintable(word));
        rig.coordinator->ingest(Speaker::Them, test::voicedTone(60'000), rig.t0);
        rig.coordinator->stop();
        QTRY_COMPARE_WITH_TIMEOUT(rig.coordinator->linesModel()->rowCount(), 1, 30000);
        QTRY_COMPARE(chips.rowCount(), 1);
        QCOMPARE(chips.index(0).data(intelligence::OrvoSignalsModel::TextRole).toString(),
                 QStringLiteral("Competitor \u00b7 Chorusline"));

        // A rebuilt report replaces what was kept.
        f.backend().setReport(f.email, reportWith({"Clari"}));
        QVERIFY(refresh(f));
        QCOMPARE(SellerVocabulary::promptSources(QString(), f.app.defaults).competitors, QStringList {"Clari"});
    }

    void theProviderRefreshesTheProfileAtEachStart()
    {
        test::StateFixture f;
        QVERIFY(f.start());
        ManualClock clock;
        const auto provide = [&] {
            QFuture<recorder::OrvoPromptBuilder::Sources> future
                = SellerVocabulary::refreshedPromptSources(*f.client, QStringLiteral("Ana"), f.app.defaults, clock);
            if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000))
                qFatal("the provider never answered");
            return future.result();
        };
        const auto stored = [&f](const char *key) {
            return f.app.defaults.string(QString::fromLatin1(key));
        };
        f.backend().setStatus(f.email, QStringLiteral("completed"));
        nlohmann::json report = reportWith({"Gongly"});
        report["company_name"] = "  Acme Corp ";
        report["product_or_service_url"] = "https://acme.example";
        f.backend().setReport(f.email, report);

        recorder::OrvoPromptBuilder::Sources sources = provide();
        QCOMPARE(stored(kSellerCompanyNameKey), QStringLiteral("Acme Corp"));
        QCOMPARE(stored(kSellerCompanyURLKey), QStringLiteral("https://acme.example"));
        QCOMPARE(sources.firstName, QStringLiteral("Ana"));
        QCOMPARE(sources.companyName, QStringLiteral("Acme Corp"));
        QCOMPARE(sources.competitors, QStringList {"Gongly"});

        // The next start reads the report again: a new name replaces the
        // old one, a blank address leaves the stored one.
        report = reportWith({"Clari"});
        report["company_name"] = "Beta Inc";
        report["product_or_service_url"] = " ";
        f.backend().setReport(f.email, report);
        sources = provide();
        QCOMPARE(stored(kSellerCompanyNameKey), QStringLiteral("Beta Inc"));
        QCOMPARE(stored(kSellerCompanyURLKey), QStringLiteral("https://acme.example"));
        QCOMPARE(sources.companyName, QStringLiteral("Beta Inc"));
        QCOMPARE(sources.competitors, QStringList {"Clari"});

        // A failed fetch changes nothing stored.
        f.backend().setReportErrorStatus(500);
        report["company_name"] = "Gamma";
        f.backend().setReport(f.email, report);
        sources = provide();
        QCOMPARE(stored(kSellerCompanyNameKey), QStringLiteral("Beta Inc"));
        QCOMPARE(sources.companyName, QStringLiteral("Beta Inc"));
        QCOMPARE(sources.competitors, QStringList {"Clari"});

        // A slow report: the start goes on with what is stored when the wait
        // is over, and the report still refreshes the profile when it comes.
        f.backend().setReportErrorStatus(0);
        const auto held = f.backend().holdReports();
        const qsizetype readsBefore = f.reportReads();
        QFuture<recorder::OrvoPromptBuilder::Sources> slow
            = SellerVocabulary::refreshedPromptSources(*f.client, QString(), f.app.defaults, clock);
        QTRY_COMPARE(f.reportReads(), readsBefore + 1);
        QVERIFY(!slow.isFinished());
        clock.advance(SellerVocabulary::kReportWait);
        QTRY_VERIFY(slow.isFinished());
        QCOMPARE(slow.result().companyName, QStringLiteral("Beta Inc"));
        held->open();
        QTRY_COMPARE_WITH_TIMEOUT(stored(kSellerCompanyNameKey), QStringLiteral("Gamma"), 10000);
    }
};

QTEST_MAIN(TestSellerVocabulary)
#include "tst_sellervocabulary.moc"
