// The confirmation step, the proof step and the dock, each through its view
// model over a real onboarding state on the development backend: what they
// show for a report (tables of cases), what they send, the rival edits that
// wait for the full report and for each other, the proof's wait for a first
// cue on a manual clock, and leaving onboarding.

#include "design/TextRowsModel.h"
#include "ProfileReports.h"
#include "StateFixture.h"

#include "onboarding/ConfirmViewModel.h"
#include "onboarding/DockViewModel.h"
#include "onboarding/OnboardingCueTrigger.h"
#include "onboarding/ProveViewModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ph;
using namespace ph::onboarding;
using namespace std::chrono_literals;
using ph::test::StateFixture;

// Puts a report in a development backend, lets the onboarding state read it, and checks what the
// confirmation, proof and dock view models show for it. Edits travel the other way, from view
// model through state to backend, and are checked against the backend's stored report or the PATCH
// bodies it received. A test that needs a backend builds its own fixture, attaches a local view
// model with setOnboarding and waits with QTRY macros for what arrives later. The rules that work
// on a bare report record are tested through static functions, with no fixture at all.
Q_DECLARE_METATYPE(ph::Json)

namespace {

// The texts of a view model's list property, as the view reads them.
QStringList textRows(const QObject &owner, const char *property)
{
    // A property that is missing or holds another type gives a null model. The loop condition
    // tests for that first, so the result is an empty list and the caller's comparison fails
    // instead of the test crashing.
    QStringList texts;
    auto *model = owner.property(property).value<ph::design::TextRowsModel *>();
    for (int row = 0; model && row < model->rowCount(); ++row)
        texts << model->index(row).data(ph::design::TextRowsModel::TextRole).toString();
    return texts;
}

// Values are compared as strings, so a boolean role reads "true" or "false". A role the row does
// not have reads as an empty string, the same as an empty value.
QStringList column(const RowListModel &model, const QString &role)
{
    QStringList values;
    for (const QVariantMap &row : model.rows())
        values.append(row.value(role).toString());
    return values;
}

} // namespace

// Qt Test runs the private slots as tests. The fixture and the helpers sit in the plain private
// section above them, so they are not run on their own.
class TestProfileSteps : public QObject
{
    Q_OBJECT

    std::unique_ptr<StateFixture> m_fx;
    // Dereferences the pointer unchecked: a test must create m_fx, directly or through startWith,
    // before its first use.
    StateFixture &fx() { return *m_fx; }

    // The state with `report` as the backend's report of the signed-in account.
    bool startWith(const Json &report)
    {
        // The order matters: the fixture starts first, the report is stored under its email, and
        // the refresh then brings it into the state. setReport alone changes the backend and
        // leaves the state as it was. A failure is returned as false, so callers wrap the call in
        // QVERIFY to end the test there.
        m_fx = std::make_unique<StateFixture>();
        if (!fx().start())
            return false;
        fx().backend().setReport(fx().email, report);
        return fx().run([&](auto done) { fx().state->refreshReport(done); });
    }

    // Reads the list the backend holds, not the one the view model shows ahead of the reply. A
    // report without main_competitors gives an empty list; an entry that is not a string makes get
    // throw.
    QStringList serverCompetitors() const
    {
        QStringList names;
        for (const Json &name : m_fx->backend().report(m_fx->email).value("main_competitors", Json::array()))
            names.append(QString::fromStdString(name.get<std::string>()));
        return names;
    }

    // Other edits, such as the overview, go to the same path with PATCH. Counting the bodies that
    // carry main_competitors keeps those out of the total.
    qsizetype competitorUpdates() const
    {
        qsizetype count = 0;
        for (const Json &body : m_fx->bodiesTo("PATCH", QStringLiteral("/api/onboarding/reports/")))
            count += body.contains("main_competitors") ? 1 : 0;
        return count;
    }

private slots:
    // Qt Test calls this after each test function and each data row, so no backend or state
    // carries over. The view models are locals of the test and are already gone when the state
    // they were attached to is destroyed.
    void cleanup() { m_fx.reset(); }

    // ---- Confirmation step.

    void confirmShowsTheProfile()
    {
        QVERIFY(startWith(test::fullReport()));
        ConfirmViewModel vm;
        // The testers are attached before setOnboarding so that they also watch the models being
        // filled. In QtTest mode a broken model signal or index is reported as a failure of this
        // test.
        QAbstractItemModelTester products(vm.products(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester buyers(vm.buyers(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester rivals(vm.competitors(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        vm.setOnboarding(fx().state.get());

        QCOMPARE(vm.openerMode(), QStringLiteral("card"));
        QCOMPARE(vm.opener(), QStringLiteral("When your forecast slipped last quarter, what did the board ask first?"));
        QCOMPARE(vm.openerAudience(), QStringLiteral("For VP Sales, Software"));
        QCOMPARE(vm.overviewMode(), QStringLiteral("display"));
        QCOMPARE(vm.companySize(), QStringLiteral("51-200 employees"));
        QCOMPARE(vm.sellToSummary(), QStringLiteral("saas, fintech  \u00b7  Mid-sized companies"));
        QCOMPARE(column(*vm.products(), QStringLiteral("name")),
                 (QStringList {QStringLiteral("Forecasting"), QStringLiteral("Coaching")}));
        // A mapping named in another letter case is the product's; one with
        // only the owner's value gives no detail, so the description shows.
        QCOMPARE(column(*vm.products(), QStringLiteral("hasDetail")),
                 (QStringList {QStringLiteral("true"), QStringLiteral("false")}));
        // The two columns complement each other: Forecasting has detail and an empty fallback,
        // Coaching has no detail and falls back to its description.
        QCOMPARE(column(*vm.products(), QStringLiteral("fallback")),
                 (QStringList {QString(), QStringLiteral("Call reviews for managers")}));
        QCOMPARE(vm.typicalDeal(), QStringLiteral("$24,000 a year"));
        QCOMPARE(vm.buyerCount(), 2);
        QCOMPARE(vm.industries(), (QStringList {QStringLiteral("Software"), QStringLiteral("Fintech")}));
        // The C++ getter returns strings while the property of the same name hands the view a
        // TextRowsModel. Comparing the two catches a model that was not updated with the list.
        QCOMPARE(textRows(vm, "industries"), vm.industries());
        QCOMPARE(column(*vm.competitors(), QStringLiteral("name")),
                 (QStringList {QStringLiteral("Gongly"), QStringLiteral("Chorusline")}));
        QCOMPARE(vm.winCount(), 1);
        QCOMPARE(vm.finishLabel(), QStringLiteral("Looks right, finish setup"));

        // Expanding shows the detail lines; expanding again collapses; a row
        // without detail does not expand.
        vm.toggleProduct(QStringLiteral("Forecasting"));
        // This is a copy of the row as it stands after the toggle. It does not follow later
        // toggles, which is why the checks after them call rows() again.
        QVariantMap first = vm.products()->rows().first();
        QCOMPARE(first.value(QStringLiteral("isExpanded")).toBool(), true);
        QCOMPARE(first.value(QStringLiteral("fixes")).toString(),
                 QStringLiteral("Missed forecasts \u00b7 Sandbagging"));
        QCOMPARE(first.value(QStringLiteral("soldTo")).toString(), QStringLiteral("VP Sales"));
        vm.toggleProduct(QStringLiteral("Coaching"));
        QCOMPARE(vm.products()->rows().at(1).value(QStringLiteral("isExpanded")).toBool(), false);
        // Toggling the row without detail must also leave the row that is already open alone.
        QCOMPARE(vm.products()->rows().first().value(QStringLiteral("isExpanded")).toBool(), true);
        vm.toggleProduct(QStringLiteral("Forecasting"));
        QCOMPARE(vm.products()->rows().first().value(QStringLiteral("isExpanded")).toBool(), false);
    }

    // The counts and modes are independent of each other: one missing part of a report empties its
    // own section and leaves the others as they are.
    void confirmEmptyStates_data()
    {
        QTest::addColumn<Json>("report");
        QTest::addColumn<QString>("openerMode");
        QTest::addColumn<int>("products");
        QTest::addColumn<int>("buyers");
        QTest::addColumn<int>("winCount");
        QTest::addColumn<QString>("overviewMode");

        Json bare {{"status", "completed"}};
        QTest::newRow("nothing found") << bare << "empty" << 0 << 0 << 0 << "empty";
        // Neither this report nor the bare one has an opener. The status decides between them:
        // "completed" gives the "empty" mode, while "in_progress" gives "none".
        Json running {{"status", "in_progress"}, {"company_overview", "We sell forecasts."}};
        QTest::newRow("still analysing: no opener section") << running << "none" << 0 << 0 << 0 << "display";
        Json selectedEmpty = test::fullReport();
        // An empty array is a selection of nothing, not a missing selection. The product count
        // drops to 0 while the 2 buyers and the 1 win of the full report stay.
        selectedEmpty["selected_product_bucket"] = Json::array();
        QTest::newRow("an empty selection hides the products") << selectedEmpty << "card" << 0 << 2 << 1 << "display";
        // Two pains and one feature make the expected 3. The pair with an empty challenge is not
        // counted, and its presence does not keep the pains and features from being counted.
        Json tagsOnly = {{"status", "completed"},
                         {"pains_solved", Json::array({"Churn", "Slow ramp"})},
                         {"key_features", Json::array({"Alerts"})},
                         {"how_it_helps", Json::array({{{"challenge", ""}, {"solution", "ignored"}}})}};
        QTest::newRow("pains and features count without pairs") << tagsOnly << "empty" << 0 << 0 << 3 << "empty";
    }

    void confirmEmptyStates()
    {
        QFETCH(Json, report);
        QFETCH(QString, openerMode);
        QFETCH(int, products);
        QFETCH(int, buyers);
        QFETCH(int, winCount);
        QFETCH(QString, overviewMode);
        QVERIFY(startWith(report));
        ConfirmViewModel vm;
        vm.setOnboarding(fx().state.get());
        QCOMPARE(vm.openerMode(), openerMode);
        QCOMPARE(vm.products()->count(), products);
        QCOMPARE(vm.buyerCount(), buyers);
        QCOMPARE(vm.winCount(), winCount);
        QCOMPARE(vm.overviewMode(), overviewMode);
    }

    // Types and sizes are each joined with commas, and the dot stands between the two groups only
    // when both have something to show.
    void sellToSummary_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("sizes");
        QTest::addColumn<QString>("summary");
        QTest::newRow("types trimmed") << QStringList {"saas", "  retail "} << QStringList {} << "saas, retail";
        // "Small" reads as its label "Small businesses" and the blank second size is dropped, so
        // no trailing comma appears.
        QTest::newRow("with a size") << QStringList {"saas"} << QStringList {"Small", " "}
                                     << "saas  \u00b7  Small businesses";
        QTest::newRow("sizes only") << QStringList {} << QStringList {"Enterprise"} << "Enterprise";
        // The sizes step stores its choices lower-cased: they read as its labels.
        QTest::newRow("chosen sizes") << QStringList {"medium", " enterprise"} << QStringList {}
                                      << "Mid-sized companies, Enterprise";
        // A list holding just a blank entry counts as empty: the result is an empty string, with
        // no separator left over.
        QTest::newRow("blank") << QStringList {" "} << QStringList {} << "";
    }

    void sellToSummary()
    {
        QFETCH(QStringList, types);
        QFETCH(QStringList, sizes);
        QFETCH(QString, summary);
        records::OnboardingReport report;
        report.sellToCompany = types;
        report.sellToCompanySize = sizes;
        QCOMPARE(ConfirmViewModel::sellToSummary(report), summary);
    }

    // The table uses both QString() and "" on purpose. The first is null and leaves the record's
    // field unset; the second is set but empty. Both must drop that part of the line, and with
    // neither part the word "For" goes too.
    void audienceLine_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("industry");
        QTest::addColumn<QString>("line");
        QTest::newRow("both") << "CFO"
                              << "Retail"
                              << "For CFO, Retail";
        QTest::newRow("role only") << "CFO"
                                   << ""
                                   << "For CFO";
        QTest::newRow("industry only") << QString() << "Retail"
                                       << "For Retail";
        QTest::newRow("neither") << "" << QString() << "";
    }

    void audienceLine()
    {
        QFETCH(QString, role);
        QFETCH(QString, industry);
        QFETCH(QString, line);
        records::ICPMatrixItem entry;
        // isNull, not isEmpty: an empty role from the table still has to reach the record, or the
        // blank-field case would not be tested.
        if (!role.isNull())
            entry.role = role;
        if (!industry.isNull())
            entry.industry = industry;
        QCOMPARE(ConfirmViewModel::audienceLine(entry), line);
    }

    void confirmOverviewEditing()
    {
        QVERIFY(startWith(test::fullReport()));
        ConfirmViewModel vm;
        vm.setOnboarding(fx().state.get());
        const QString original = vm.overview();
        // Without this check the comparison after cancelling could pass on two empty strings.
        QVERIFY(!original.isEmpty());

        // Cancel brings back the report's text.
        vm.editOverview();
        QCOMPARE(vm.overviewMode(), QStringLiteral("editor"));
        vm.setOverview(QStringLiteral("Something else"));
        vm.cancelOverview();
        QCOMPARE(vm.overview(), original);
        QCOMPARE(vm.overviewMode(), QStringLiteral("display"));

        // An empty save sends nothing and shows the empty state.
        const qsizetype before = fx().bodiesTo("PATCH", QStringLiteral("/api/onboarding/reports/")).size();
        vm.editOverview();
        vm.setOverview(QStringLiteral("   "));
        // The text is blank once trimmed, so nothing is sent, yet the mode follows the untrimmed
        // text and stays "display". The next save, with a truly empty string, is the one that
        // gives "empty".
        vm.saveOverview();
        QCOMPARE(vm.overviewMode(), QStringLiteral("display")); // the typed spaces stay shown
        vm.editOverview();
        vm.setOverview(QString());
        vm.saveOverview();
        QCOMPARE(vm.overviewMode(), QStringLiteral("empty"));
        // Gives a request sent by mistake time to reach the backend. Compared at once, the count
        // could still be unchanged although a save was on its way.
        QTest::qWait(100);
        QCOMPARE(fx().bodiesTo("PATCH", QStringLiteral("/api/onboarding/reports/")).size(), before);

        // A save sends the trimmed text.
        vm.editOverview();
        vm.setOverview(QStringLiteral("  We forecast pipeline from calls.  "));
        vm.saveOverview();
        // The save is answered later, so the backend's report is polled. The default std::string()
        // keeps a report without an overview from throwing while the test waits.
        QTRY_COMPARE(QString::fromStdString(fx().backend().report(fx().email).value("company_overview", std::string())),
                     QStringLiteral("We forecast pipeline from calls."));
    }

    // startWith would refresh before the view model exists, so the fixture is built by hand. The
    // view model is attached while the state has no report, and the test asks for no refresh: the
    // overview must fill in by itself when the report arrives.
    void confirmSeedsAfterARefresh()
    {
        m_fx = std::make_unique<StateFixture>();
        QVERIFY(fx().start());
        fx().backend().setReport(fx().email, test::fullReport());
        QVERIFY(!fx().state->hasReport());
        ConfirmViewModel vm;
        vm.setOnboarding(fx().state.get());
        QTRY_COMPARE(vm.overview(),
                     QStringLiteral("Acme Analytics turns a team's call recordings into pipeline forecasts."));
    }

    // Two quick edits on a slow backend: the second waits for the first's
    // reply and goes on from it, so neither is lost.
    void confirmQueuesRivalEdits()
    {
        QVERIFY(startWith(test::fullReport()));
        // The delay keeps the first edit unanswered while the next two are made. With fast replies
        // each edit could finish before the next one began, and the queue would go untested.
        fx().backend().setUpdateDelay(300ms);
        ConfirmViewModel vm;
        QAbstractItemModelTester rivals(vm.competitors(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        vm.setOnboarding(fx().state.get());

        vm.setNewCompetitor(QStringLiteral("  Alpha  "));
        QVERIFY(vm.canAddCompetitor());
        vm.addCompetitor();
        // Adding clears the input, and an empty input cannot be added, so a second click does
        // nothing until something is typed.
        QCOMPARE(vm.newCompetitor(), QString());
        QVERIFY(!vm.canAddCompetitor());
        vm.setNewCompetitor(QStringLiteral("Beta"));
        vm.addCompetitor();
        vm.removeCompetitor(QStringLiteral("Gongly"));
        // Shown at once, in the order made.
        QCOMPARE(column(*vm.competitors(), QStringLiteral("name")),
                 (QStringList {QStringLiteral("Chorusline"), QStringLiteral("Alpha"), QStringLiteral("Beta")}));

        // The updates run one after another, so three of them take at least about 900 ms at 300 ms
        // each. The long timeout leaves room for that on a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(fx().state->queuedCompetitorEdits(), 0, 10000);
        QCOMPARE(serverCompetitors(),
                 (QStringList {QStringLiteral("Chorusline"), QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        // Each edit is sent as its own update: two adds and one removal make 3, not one merged
        // request.
        QCOMPARE(competitorUpdates(), 3);
        QCOMPARE(column(*vm.competitors(), QStringLiteral("name")), serverCompetitors());
    }

    // While the full report is awaited the rivals are unknown here: an add
    // waits for the full report and then joins the backend's list.
    void confirmHoldsRivalEditsForTheFullReport()
    {
        m_fx = std::make_unique<StateFixture>();
        QVERIFY(fx().start());
        fx().setPermissions(true, true);
        fx().setEnrolled(true);
        // The stall must be in place before the analysis starts; the check on awaitingFullReport
        // below confirms that it left the state without the full report.
        fx().backend().stallAnalysis(true);
        QVERIFY(
            fx().runWithRetries([&](auto done) { fx().state->startAnalysis(QStringLiteral("acme.example"), done); }));
        QVERIFY(fx().state->awaitingFullReport());
        fx().state->setStep(OnboardingStep::Confirm);

        ConfirmViewModel vm;
        vm.setOnboarding(fx().state.get());
        QCOMPARE(vm.competitors()->count(), 0);
        vm.setNewCompetitor(QStringLiteral("Alpha"));
        vm.addCompetitor();
        QCOMPARE(column(*vm.competitors(), QStringLiteral("name")), QStringList {QStringLiteral("Alpha")});
        QVERIFY(vm.competitorEditsHeld());
        // The edit is already on screen at this point. The pause shows that it is really held back
        // and not merely slow to be sent.
        QTest::qWait(200);
        QCOMPARE(competitorUpdates(), 0);

        // The poll toward the confirmation brings the full report.
        fx().backend().stallAnalysis(false);
        fx().backend().setReadsUntilComplete(1);
        QVERIFY(fx().runWithRetries(
            [&](auto done) { fx().state->saveWhoYouSellTo({}, {QStringLiteral("Medium")}, done); }));
        // The order of these waits follows the flow: the full report arrives, the held edit goes
        // out once, and the backend's list then ends with Alpha. Sending the list as shown
        // earlier, with Alpha alone, would have erased Gongly and Chorusline.
        QTRY_VERIFY_WITH_TIMEOUT(!fx().state->awaitingFullReport(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(competitorUpdates(), 1, 10000);
        QTRY_COMPARE(serverCompetitors(),
                     (QStringList {QStringLiteral("Gongly"), QStringLiteral("Chorusline"), QStringLiteral("Alpha")}));
        QVERIFY(!vm.competitorEditsHeld());
    }

    void confirmShowsAFailedEdit()
    {
        QVERIFY(startWith(test::fullReport()));
        // Set after startWith, so the report is already loaded when updates begin to fail.
        fx().backend().setUpdateErrorStatus(500);
        ConfirmViewModel vm;
        vm.setOnboarding(fx().state.get());
        QCOMPARE(vm.error(), QString());
        vm.setNewCompetitor(QStringLiteral("Alpha"));
        vm.addCompetitor();
        QTRY_VERIFY_WITH_TIMEOUT(!vm.error().isEmpty(), 10000);
        // A failed edit must leave the queue as well, and the row shown ahead of the reply is
        // taken back: Alpha disappears and the report's two rivals remain.
        QTRY_COMPARE(fx().state->queuedCompetitorEdits(), 0);
        QCOMPARE(column(*vm.competitors(), QStringLiteral("name")),
                 (QStringList {QStringLiteral("Gongly"), QStringLiteral("Chorusline")}));
    }

    void confirmFinishes()
    {
        m_fx = std::make_unique<StateFixture>();
        QVERIFY(fx().start());
        fx().backend().setReport(fx().email, test::fullReport());
        QVERIFY(fx().run([&](auto done) { fx().state->refreshReport(done); }));
        fx().state->setStep(OnboardingStep::Confirm);
        ConfirmViewModel vm;
        vm.setOnboarding(fx().state.get());
        vm.finish();
        // These two checks do not wait: the button must change and lock inside finish() itself,
        // before the backend replies, so a second click cannot finish twice. It unlocks again once
        // the step has moved on.
        QCOMPARE(vm.finishLabel(), QStringLiteral("Finishing…"));
        QVERIFY(!vm.canFinish());
        QTRY_COMPARE_WITH_TIMEOUT(fx().state->step(), OnboardingStep::Prove, 10000);
        QCOMPARE(fx().backend().status(fx().email), QStringLiteral("completed"));
        QVERIFY(vm.canFinish());
    }

    // ---- Proof step.

    void proveFaces_data()
    {
        QTest::addColumn<Json>("report");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("title");

        QTest::newRow("a rival cue") << test::fullReport() << "preview"
                                     << "This is what you would have seen";
        Json nothing {{"status", "completed"}};
        QTest::newRow("analysis ended without material") << nothing << "setUp"
                                                         << "You are set up";
        Json running {{"status", "queued"}};
        QTest::newRow("analysis running") << running << "building"
                                          << "Building your first cue";
        Json caseDiffers {{"status", "Queued"}};
        QTest::newRow("status in another case is not running") << caseDiffers << "setUp"
                                                               << "You are set up";
    }

    void proveFaces()
    {
        QFETCH(Json, report);
        QFETCH(QString, face);
        QFETCH(QString, title);
        QVERIFY(startWith(report));
        fx().state->setStep(OnboardingStep::Prove);
        ProveViewModel vm;
        // The clock is set before setOnboarding, because attaching to a running analysis starts
        // the wait at once and its timer has to be on the manual clock.
        vm.setClock(&fx().clock);
        vm.setOnboarding(fx().state.get());
        QCOMPARE(vm.face(), face);
        QCOMPARE(vm.title(), title);
        // The pill is an invalid QVariant on the other two faces, so the view can tell from it
        // whether there is a cue to draw.
        QCOMPARE(vm.cuePill().isValid(), face == QLatin1String("preview"));
        if (face == QLatin1String("preview")) {
            const auto cue = OnboardingCueTrigger::demoCue(*fx().state->shownReport());
            QVERIFY(cue);
            QCOMPARE(vm.cuePill().toMap().value(QStringLiteral("frame")).toMap().value(QStringLiteral("id")),
                     QVariant(QStringLiteral("onboarding-demo")));
        }
    }

    // While the analysis runs: a refresh every 3 s, at most 20, then the
    // set-up face.
    void proveWaitsTwentyRefreshes()
    {
        QVERIFY(startWith(Json {{"status", "in_progress"}}));
        fx().state->setStep(OnboardingStep::Prove);
        ProveViewModel vm;
        vm.setClock(&fx().clock);
        vm.setOnboarding(fx().state.get());
        QVERIFY(vm.isWaiting());
        // startWith has already read the report, so reads are counted from here and not from zero.
        const qsizetype before = fx().reportReads();
        // Every round waits for its read and then for the next timer before the clock moves again.
        // Advancing with no timer armed would fire nothing and lose a round. After the last round
        // no timer is expected, so the first half of the condition lets it through.
        for (int round = 1; round <= ProveViewModel::kMostRefreshes; ++round) {
            fx().clock.advance(ProveViewModel::kWaitPause);
            QTRY_COMPARE(fx().reportReads(), before + round);
            QTRY_VERIFY(round == ProveViewModel::kMostRefreshes || fx().clock.activeTimerCount() > 0);
        }
        QTRY_VERIFY(!vm.isWaiting());
        // Tells a wait that ran out from one that a cue ended; isWaiting is false in both cases.
        QVERIFY(vm.gaveUpWaiting());
        QCOMPARE(vm.face(), QStringLiteral("setUp"));
        // Time for ten more pauses of 3 s: had a timer stayed armed, the number of reads would
        // grow past the limit.
        fx().clock.advance(30s);
        QTest::qWait(100);
        QCOMPARE(fx().reportReads(), before + ProveViewModel::kMostRefreshes);
    }

    // A refresh that makes a cue buildable ends the wait with the preview.
    void proveShowsACueThatArrives()
    {
        QVERIFY(startWith(Json {{"status", "in_progress"}}));
        fx().state->setStep(OnboardingStep::Prove);
        ProveViewModel vm;
        vm.setClock(&fx().clock);
        vm.setOnboarding(fx().state.get());
        // This changes the backend alone. The state still holds the unfinished report until the
        // next timed refresh, so a single pause has to be enough to bring the preview.
        fx().backend().setReport(fx().email, test::fullReport());
        fx().clock.advance(ProveViewModel::kWaitPause);
        QTRY_COMPARE(vm.face(), QStringLiteral("preview"));
        QVERIFY(!vm.isWaiting());
        QVERIFY(!vm.gaveUpWaiting());
    }

    // Leaving the step stops the wait at once.
    void proveStopsWaitingWhenLeft()
    {
        QVERIFY(startWith(Json {{"status", "in_progress"}}));
        fx().state->setStep(OnboardingStep::Prove);
        ProveViewModel vm;
        vm.setClock(&fx().clock);
        vm.setOnboarding(fx().state.get());
        const qsizetype before = fx().reportReads();
        fx().clock.advance(ProveViewModel::kWaitPause);
        // One completed refresh proves that the wait was running. Without it the unchanged count
        // at the end would also pass for a wait that never began.
        QTRY_COMPARE(fx().reportReads(), before + 1);
        fx().state->setStep(OnboardingStep::Confirm);
        QVERIFY(!vm.isWaiting());
        // Five pauses would bring five more reads if the wait went on; the real-time wait after
        // them lets any such request arrive before the count is compared.
        for (int i = 0; i < 5; ++i)
            fx().clock.advance(ProveViewModel::kWaitPause);
        QTest::qWait(200);
        QCOMPARE(fx().reportReads(), before + 1);
    }

    void proveTakesTheSellerIn()
    {
        QVERIFY(startWith(Json {{"status", "queued"}}));
        fx().state->setStep(OnboardingStep::Prove);
        ProveViewModel vm;
        vm.setClock(&fx().clock);
        vm.setOnboarding(fx().state.get());
        QCOMPARE(vm.finishLabel(), QStringLiteral("Take me in"));
        // The spy has to exist before finish(), which emits the signal before it returns: the
        // count is compared with no wait. The report is still "queued", so finishing does not
        // depend on the analysis.
        QSignalSpy completed(fx().state.get(), &OnboardingState::onboardingCompletedChanged);
        vm.finish();
        QCOMPARE(completed.size(), 1);
        QVERIFY(fx().state->onboardingCompleted());
        QCOMPARE(fx().app.defaults.boolValue(QLatin1String(OnboardingState::kEverCompletedKey)), true);
    }

    // ---- The dock.

    void dockCards_data()
    {
        QTest::addColumn<Json>("report");
        QTest::addColumn<bool>("awaiting");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("card");

        const Json full = test::fullReport();
        // A null Json stands for no report at all: the test then skips setReport and the refresh,
        // and the state stays without one.
        const Json none = nullptr;
        QTest::newRow("website") << full << false << int(OnboardingStep::UrlEntry) << "empty";
        QTest::newRow("analysis, nothing yet") << none << false << int(OnboardingStep::Analysis) << "empty";
        QTest::newRow("analysis with facts") << full << false << int(OnboardingStep::Analysis) << "soFar";
        QTest::newRow("products") << full << false << int(OnboardingStep::ProductBuckets) << "grounded";
        QTest::newRow("buyers") << full << false << int(OnboardingStep::WhoYouSellTo) << "buyers";
        // The same report and step as the row above. Only the awaited full report differs, and it
        // turns the "buyers" card into "soFar".
        QTest::newRow("buyers awaited fall back") << full << true << int(OnboardingStep::WhoYouSellTo) << "soFar";
        QTest::newRow("confirm before the cue is revealed") << full << false << int(OnboardingStep::Confirm) << "soFar";
        QTest::newRow("calendar") << none << false << int(OnboardingStep::Connect) << "prepped";
        QTest::newRow("proof") << none << false << int(OnboardingStep::Prove) << "armed";
        QTest::newRow("permissions") << none << false << int(OnboardingStep::Permissions) << "hearing";
        QTest::newRow("enrolment without a report") << none << false << int(OnboardingStep::Enrollment) << "words";
    }

    void dockCards()
    {
        QFETCH(Json, report);
        QFETCH(bool, awaiting);
        QFETCH(int, step);
        QFETCH(QString, card);
        m_fx = std::make_unique<StateFixture>();
        QVERIFY(fx().start());
        // The stalled analysis runs before the report is stored and refreshed, so the report read
        // afterwards must not end the waiting. The comparison below checks that before the card is
        // judged.
        if (awaiting) {
            fx().backend().stallAnalysis(true);
            QVERIFY(fx().runWithRetries(
                [&](auto done) { fx().state->startAnalysis(QStringLiteral("acme.example"), done); }));
        }
        if (!report.is_null()) {
            fx().backend().setReport(fx().email, report);
            QVERIFY(fx().run([&](auto done) { fx().state->refreshReport(done); }));
        }
        QCOMPARE(fx().state->awaitingFullReport(), awaiting);
        DockViewModel vm;
        vm.setOnboarding(fx().state.get());
        // The step goes to the dock itself and the state's own step is left alone, so a card can
        // be checked without walking the onboarding there.
        vm.setStep(step);
        QCOMPARE(vm.card(), card);
    }

    void dockWithoutAReport()
    {
        m_fx = std::make_unique<StateFixture>();
        QVERIFY(fx().start());
        DockViewModel vm;
        vm.setOnboarding(fx().state.get());
        QCOMPARE(vm.companyName(), QStringLiteral("Your company"));
        QCOMPARE(vm.preppedCompany(), QStringLiteral("Ruvu"));
        QCOMPARE(vm.preppedWho(), QStringLiteral("Head of Sales"));
        QCOMPARE(vm.preppedAsk(), QStringLiteral("What they are using today"));
        QCOMPARE(vm.firstRival(), QString());
        // The number of armed capabilities comes from the state, while the total of 5 is fixed in
        // the text: with two armed it reads "2/5 ready".
        QCOMPARE(vm.readyText(), QStringLiteral("%1/5 ready").arg(fx().state->capabilities()->armedCount()));
    }

    void dockRules()
    {
        records::OnboardingReport report;
        // Longer than the limit on purpose: of the 300 characters the fact keeps the first 120.
        report.companyOverview = QString(300, u'a');
        // The blank name is dropped and the other four are kept, with the spaces around " Gongly "
        // intact. Buyer roles differ: " CFO " comes back trimmed, and a role that is blank or
        // unset is left out.
        report.mainCompetitors = QStringList {QStringLiteral("  "), QStringLiteral(" Gongly "), QStringLiteral("B"),
                                              QStringLiteral("C"), QStringLiteral("D")};
        report.idealBuyerRoles = QList<records::BuyerRole> {{QStringLiteral("  "), std::nullopt},
                                                            {std::nullopt, QStringLiteral("x")},
                                                            {QStringLiteral(" CFO "), std::nullopt}};
        report.productBuckets = QList<records::ProductBucket> {{QStringLiteral("One"), {}},
                                                               {QStringLiteral("Two"), {}},
                                                               {QStringLiteral("Three"), {}},
                                                               {QStringLiteral("Four"), {}},
                                                               {QStringLiteral("Five"), {}}};
        const auto facts = DockViewModel::knownFacts(report);
        // Two facts, the overview and the first three of the five products. The rivals and buyer
        // roles set above add none.
        QCOMPARE(facts.size(), 2);
        QCOMPARE(facts.at(0).second, QString(120, u'a'));
        QCOMPARE(facts.at(1).second, QStringLiteral("One, Two, Three"));
        QCOMPARE(
            DockViewModel::competitorNames(report),
            (QStringList {QStringLiteral(" Gongly "), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
        QCOMPARE(DockViewModel::buyerRoleNames(report), QStringList {QStringLiteral("CFO")});
        report.companyOverview = QStringLiteral(" \n ");
        // The five product buckets are still in the record, but a selection that is present and
        // empty overrides them. With the overview reduced to whitespace, no fact is left.
        report.selectedProductBucket = QList<records::ProductBucket> {};
        QVERIFY(DockViewModel::knownFacts(report).isEmpty());
    }
};

// The moc include has to follow the class, since the generated code implements the Q_OBJECT class
// declared in this source file.
QTEST_MAIN(TestProfileSteps)
#include "tst_profilesteps.moc"
