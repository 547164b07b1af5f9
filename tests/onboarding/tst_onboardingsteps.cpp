// The onboarding container's tables and the rules of its first steps (the
// company website, the analysis, the product buckets and the company sizes),
// against the development backend.

#include "FlowFixture.h"

#include "onboarding/OnboardingAnalyzingModel.h"
#include "onboarding/OnboardingProductBucketsModel.h"
#include "onboarding/OnboardingScreens.h"
#include "onboarding/OnboardingURLModel.h"
#include "onboarding/OnboardingWhoYouSellToModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// Checks the onboarding screens' models by driving them as a screen would and comparing their
// properties with what the server received. A _data function fills a table, and the function of
// the same name without that suffix runs once per row, reading the columns by name with QFETCH.
// Tests that need a backend build their own FlowFixture, call start(), put a report or a prepared
// reply in place, and only then hand the state to a model and act on it. Waiting goes through the
// QTRY macros, since the requests complete in the event loop. The metatype declarations here let
// Json and the two enums be used as table columns.
Q_DECLARE_METATYPE(ph::Json)
Q_DECLARE_METATYPE(ph::onboarding::OnboardingStep)
Q_DECLARE_METATYPE(ph::onboarding::OnboardingGround)

using namespace ph;
using namespace ph::onboarding;
using ph::test::FlowFixture;
using Step = OnboardingStep;
using Ground = OnboardingGround;
using ItemState = DiscoveryListModel::ItemState;

namespace {

// A null description leaves the key out, while an empty string writes the key with an empty value.
// bucketsOffered() depends on that difference: bucket("A") has no description field, bucket("B",
// "") has an empty one, and both must count as having no description.
Json bucket(const char *name, const char *description = nullptr)
{
    // The inner pair starts with a string, so the nested braces build an object with one key and
    // not an array.
    Json value {{"bucket_name", name}};
    if (description)
        value["description"] = description;
    return value;
}

// Replaces just the bucket list and leaves the other fields of the sample report as they are. The
// list is taken by value and moved in, so a caller can pass a temporary Json::array without a
// second copy.
Json reportWithBuckets(Json buckets)
{
    Json report = devserver::OnboardingRoutes::sampleReport();
    report["product_buckets"] = std::move(buckets);
    return report;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of their
// declaration. The class has no members and no init() or cleanup(), so no state passes from one
// test to the next through it; a new test has to set up what it needs itself.
class TestOnboardingSteps : public QObject
{
    Q_OBJECT

private slots:
    // --- The container's tables ---

    void stepTable_data()
    {
        // The types given here must match both the values streamed into each row and the types
        // named in QFETCH, or the test aborts at run time. That is why a full progress is written
        // 1.0: a plain 1 would be an int in a double column.
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<double>("progress");
        QTest::addColumn<Ground>("ground");
        QTest::addColumn<double>("askWeight");
        QTest::addColumn<double>("afterEnding");
        // The rows are not in the order of the progress values. Sorted by progress they run
        // urlEntry 0.08, permissions 0.22, enrollment 0.36, analysis 0.44, productBuckets 0.56,
        // whoYouSellTo 0.7, connect 0.82, confirm 0.94, prove 1.0, which agrees with the moves the
        // later tests wait for: UrlEntry to Permissions, ProductBuckets to WhoYouSellTo, and
        // WhoYouSellTo to Connect.
        QTest::newRow("urlEntry") << Step::UrlEntry << "OnboardingURLView" << 0.08 << Ground::StillWater << 0.52
                                  << 0.52;
        QTest::newRow("analysis") << Step::Analysis << "OnboardingAnalyzingView" << 0.44 << Ground::StillWater << 0.52
                                  << 0.52;
        QTest::newRow("productBuckets") << Step::ProductBuckets << "OnboardingProductBucketsView" << 0.56
                                        << Ground::Hills << 0.52 << 0.52;
        QTest::newRow("whoYouSellTo") << Step::WhoYouSellTo << "OnboardingWhoYouSellToView" << 0.7 << Ground::Hills
                                      << 0.52 << 0.52;
        QTest::newRow("confirm") << Step::Confirm << "OnboardingConfirmView" << 0.94 << Ground::Arrival << 0.58 << 0.58;
        QTest::newRow("connect") << Step::Connect << "OnboardingConnectView" << 0.82 << Ground::Arrival << 0.52 << 0.52;
        // The one row whose last two columns differ: the weight is 0.56 until the ending has
        // played and 0.2 afterwards. In the other rows the ending makes no difference, so both
        // columns hold the same number.
        QTest::newRow("prove") << Step::Prove << "OnboardingProveView" << 1.0 << Ground::Arrival << 0.56 << 0.2;
        QTest::newRow("permissions") << Step::Permissions << "OnboardingPermissionsView" << 0.22 << Ground::Hills
                                     << 0.52 << 0.52;
        QTest::newRow("enrollment") << Step::Enrollment << "OnboardingEnrollmentView" << 0.36 << Ground::Hills << 0.52
                                    << 0.52;
    }

    // A step added to the table needs its screen file in the resources too, because the last check
    // opens the path built from the screen name. The same name is used for the expected URL, so a
    // renamed screen has to change in the table and in the module together.
    void stepTable()
    {
        QFETCH(Step, step);
        QFETCH(QString, screen);
        QFETCH(double, progress);
        QFETCH(Ground, ground);
        QFETCH(double, askWeight);
        QFETCH(double, afterEnding);
        OnboardingScreens screens;
        QCOMPARE(screens.screenName(int(step)), screen);
        QCOMPARE(screens.source(int(step)),
                 QUrl(QStringLiteral("qrc:/Parleyhound/Onboarding/") + screen + QStringLiteral(".qml")));
        QCOMPARE(screens.progress(int(step)), progress);
        // OnboardingScreens takes and returns plain ints, and QCOMPARE wants both sides of one
        // type, hence the casts of the enums.
        QCOMPARE(screens.ground(int(step)), int(ground));
        QCOMPARE(screens.askWeight(int(step)), askWeight);
        // The flag says whether the ending has played. With false the result must equal
        // askWeight() for each step, so the two functions cannot drift apart; with true it must
        // equal the table's last column.
        QCOMPARE(screens.groundAskWeight(int(step), false), askWeight);
        QCOMPARE(screens.groundAskWeight(int(step), true), afterEnding);
        // Every screen of the table is in the module.
        QVERIFY2(QFile::exists(QStringLiteral(":/Parleyhound/Onboarding/") + screen + QStringLiteral(".qml")),
                 qPrintable(screen));
    }

    void groundNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ground"); // -1: none
        QTest::newRow("still water") << "GroundStillWater" << int(Ground::StillWater);
        QTest::newRow("hills") << "GroundHills" << int(Ground::Hills);
        QTest::newRow("arrival") << "GroundArrival" << int(Ground::Arrival);
        // Names are matched with their exact case, so this spelling finds no ground, just as the
        // empty name does.
        QTest::newRow("other case") << "groundhills" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    // Tests the lookup in both directions: a name that gives a ground must come back unchanged
    // from groundName(), and that ground must have a file behind it. Rows expecting -1 stop after
    // the first comparison, because there is no value to dereference.
    void groundNames()
    {
        QFETCH(QString, name);
        QFETCH(int, ground);
        const std::optional<Ground> found = groundNamed(name);
        QCOMPARE(found ? int(*found) : -1, ground);
        if (found) {
            QCOMPARE(groundName(*found), name);
            OnboardingScreens screens;
            // groundSource() gives a URL such as qrc:/path, but QFile wants the resource form
            // :/path. Dropping the first three characters, "qrc", leaves exactly that.
            QVERIFY(QFile::exists(screens.groundSource(ground).toString().mid(3)));
        }
    }

    void collapseWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        // The limit itself belongs to the wide side: 900 is wide, 899.5 is not. The half pixel
        // also shows that a width is not rounded up before it is compared.
        QTest::newRow("900") << 900.0 << true;
        QTest::newRow("899.5") << 899.5 << false;
        QTest::newRow("1200") << 1200.0 << true;
        QTest::newRow("640") << 640.0 << false;
    }

    void collapseWidth()
    {
        QFETCH(double, width);
        QFETCH(bool, wide);
        QCOMPARE(isWide(width), wide);
    }

    // --- The flow around the steps ---

    // The waiting screen stays until the resume chose the step; an onboarding
    // the backend calls completed is handed to the session before it goes.
    void resuming_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("completed");
        QTest::newRow("new account") << "not_started" << false;
        QTest::newRow("completed here and there") << "completed" << true;
    }

    void resuming()
    {
        QFETCH(QString, status);
        QFETCH(bool, completed);
        // start() is given the onboarding status the backend is to report, which is what separates
        // the two rows. The permission and enrollment flags are written before the flow starts, so
        // they are already in place when the resume runs.
        FlowFixture f;
        QVERIFY(f.start(status));
        f.app.defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        f.app.defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), true);
        f.app.defaults.set(QString::fromLatin1(OnboardingState::kEnrollmentDoneKey), true);
        QVERIFY(f.flow->isResuming());
        // Records what isResuming() said at the moment the completion signal fired. Looking
        // afterwards would prove nothing, since the wait is over by then. If the signal never
        // fires the variable stays false, which is the right answer for the new account; for the
        // completed one it must be true, meaning the session was told first.
        bool completeWhileResuming = false;
        connect(&f.app.auth, &AuthManager::isOnboardingCompleteChanged, f.flow.get(),
                [&] { completeWhileResuming = f.flow->isResuming(); });
        // The flow counts as resuming even before start() is called, as the check above shows, so
        // a screen bound to it has no gap in which it could show a step too early.
        f.flow->start();
        QTRY_VERIFY_WITH_TIMEOUT(!f.flow->isResuming(), 10000);
        QCOMPARE(f.app.auth.isOnboardingComplete(), completed);
        QCOMPARE(completeWhileResuming, completed);
    }

    // Half a second into the proof step the ending plays; any other step
    // takes it back at once, and leaving the proof step before it played
    // calls it off.
    void ending()
    {
        FlowFixture f;
        QVERIFY(f.start());
        // Counts the changes of the property, so a flicker between two checks would be noticed
        // even when the final value looks right. Time is moved by hand on the fixture's clock,
        // which makes the limit exact: nothing at 499 ms, played at 499 + 1 = 500 ms.
        QSignalSpy played(f.flow.get(), &OnboardingFlow::endingPlayedChanged);
        f.state().setStep(Step::Prove);
        f.clock.advance(std::chrono::milliseconds(499));
        QVERIFY(!f.flow->endingPlayed());
        f.clock.advance(std::chrono::milliseconds(1));
        QVERIFY(f.flow->endingPlayed());

        f.state().setStep(Step::Confirm);
        QVERIFY(!f.flow->endingPlayed());
        // Two changes so far: one when the ending played and one when the move to Confirm took it
        // back.
        QCOMPARE(played.size(), 2);

        // Left within the delay: the ending never plays.
        f.state().setStep(Step::Prove);
        // The proof step is left after 200 ms, and the clock then runs 2 s further, to 2.2 s after
        // it was entered and far beyond the 500 ms limit. Since the count is still 2 below, the
        // pending ending was dropped, not merely hidden.
        f.clock.advance(std::chrono::milliseconds(200));
        f.state().setStep(Step::Connect);
        f.clock.advance(std::chrono::seconds(2));
        QVERIFY(!f.flow->endingPlayed());
        QCOMPARE(played.size(), 2);

        // Reaching the proof step again replays it.
        f.state().setStep(Step::Prove);
        f.clock.advance(std::chrono::milliseconds(500));
        QVERIFY(f.flow->endingPlayed());
    }

    // The screens get the trusted part of the report while the full one is awaited.
    void shownReport()
    {
        FlowFixture f;
        QVERIFY(f.start());
        // An invalid QVariant means there is no report to show yet. Callers have to test isValid()
        // before they unpack it.
        QVERIFY(!f.flow->shownReport().isValid());
        QVERIFY(f.useReport(devserver::OnboardingRoutes::sampleReport()));
        // value() returns a default-constructed report when the variant holds another type, so the
        // two has_value() checks also catch a wrong type inside the variant.
        const auto report = f.flow->shownReport().value<records::OnboardingReport>();
        QVERIFY(report.idealBuyerRoles.has_value());
        QVERIFY(report.companyOverview.has_value());
    }

    // --- The company website step ---

    void stripScheme_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("secure") << "https://acme.com"
                                << "acme.com";
        QTest::newRow("plain") << "http://acme.com/x"
                               << "acme.com/x";
        // The scheme is recognised in any case, but the remaining text is passed on as typed and
        // not lowercased.
        QTest::newRow("capitals keep the rest's case") << "HTTPS://Acme.com"
                                                       << "Acme.com";
        QTest::newRow("blanks around") << "  https://acme.com \n"
                                       << "acme.com";
        QTest::newRow("none") << "acme.com"
                              << "acme.com";
        QTest::newRow("both, secure first") << "https://http://acme.com"
                                            << "acme.com";
    }

    void stripScheme()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(OnboardingURLModel::stripScheme(text), stripped);
    }

    // Only http(s) addresses whose host is a public domain name are analysed.
    void websites_data()
    {
        QTest::addColumn<QString>("website");
        // Rows name a few words of the expected sentence and not the whole, so its wording can
        // change around them. An empty word cannot serve as a match, since every string contains
        // it, so it stands for an accepted website.
        QTest::addColumn<QString>("problem"); // a word of the sentence; empty: accepted
        QTest::newRow("domain") << "acme.com"
                                << "";
        QTest::newRow("secure scheme") << "https://acme.com"
                                       << "";
        QTest::newRow("scheme in capitals, a path") << "HTTP://Acme.com/products"
                                                    << "";
        QTest::newRow("subdomain, country") << "www.acme.co.uk"
                                            << "";
        // A host with letters outside ASCII is accepted as typed; the user need not enter its
        // encoded form.
        QTest::newRow("international") << "bücher.de"
                                       << "";
        // A final dot is legal in a fully qualified domain name, so it must not be taken for an
        // empty last label.
        QTest::newRow("trailing dot") << "acme.com."
                                      << "";
        QTest::newRow("other scheme") << "ftp://acme.com"
                                      << "http";
        QTest::newRow("address") << "192.168.1.20"
                                 << "IP address";
        QTest::newRow("address with scheme") << "http://10.0.0.1/"
                                             << "IP address";
        QTest::newRow("IPv6") << "http://[::1]/"
                              << "IP address";
        // This row and the next three share one answer. Names that exist just on a machine or a
        // local network, and names without any dot, can be well formed and still not be public
        // domains.
        QTest::newRow("localhost") << "localhost"
                                   << "public domain";
        QTest::newRow("under localhost") << "app.localhost"
                                         << "public domain";
        QTest::newRow("single name") << "intranet"
                                     << "public domain";
        QTest::newRow("local network") << "printer.local"
                                       << "public domain";
        // Without a scheme, the text before the colon could be read as one. The row pins that this
        // input is understood as a host with a port and gets the sentence about ports, not the one
        // about schemes.
        QTest::newRow("port") << "acme.com:8080"
                              << "port";
        QTest::newRow("user") << "sam@acme.com"
                              << "user name";
        QTest::newRow("user and password") << "https://sam:pw@acme.com"
                                           << "user name";
        QTest::newRow("space inside") << "acme .com"
                                      << "doesn't look";
        QTest::newRow("leading hyphen") << "-acme.com"
                                        << "doesn't look";
        // The digit sits in the last label. A digit there makes the name implausible as a domain,
        // even though the characters themselves are allowed in a host name.
        QTest::newRow("numeric top level") << "acme.c0m"
                                           << "doesn't look";
    }

    void websites()
    {
        QFETCH(QString, website);
        QFETCH(QString, problem);
        // An empty optional means accepted; otherwise it holds the sentence for the user. The
        // failure messages print that sentence, or "(accepted)" when there was none, so a failing
        // row shows what the check really answered.
        const std::optional<QString> found = OnboardingURLModel::websiteProblem(website);
        if (problem.isEmpty())
            QVERIFY2(!found, qPrintable(found.value_or(QString())));
        else
            QVERIFY2(found && found->contains(problem), qPrintable(found.value_or(QStringLiteral("(accepted)"))));
    }

    // Return and the button: blanks are trimmed, the state adds the scheme,
    // a refused website says why under the field and sends nothing.
    void submitWebsite_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: nothing sent
        QTest::addColumn<QString>("fieldError");
        QTest::newRow("blanks only") << " \t "
                                     << ""
                                     << "Please enter your company website";
        QTest::newRow("blanks around") << "  acme.com\t"
                                       << "https://acme.com"
                                       << "";
        QTest::newRow("with a scheme") << "http://acme.com"
                                       << "http://acme.com"
                                       << "";
        QTest::newRow("an address") << "10.1.2.3"
                                    << ""
                                    << "Enter your company's domain name, like acme.com, not an IP address.";
    }

    void submitWebsite()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, fieldError);
        FlowFixture f;
        QVERIFY(f.start());
        // The model is given pointers into the fixture. Being declared after it, the model is
        // destroyed first and never outlives the state and the flow it was handed.
        OnboardingURLModel model;
        model.setOnboarding(&f.state());
        model.setFlow(f.flow.get());
        model.setUrl(typed);
        model.submit();
        // Read straight after submit() with no waiting: the field's error is decided locally,
        // before any request could have been answered.
        QCOMPARE(model.urlError(), fieldError);
        if (sent.isEmpty()) {
            // Runs the event loop for 100 ms, so that a request sent by mistake would have time to
            // reach the server. Without the wait the count of zero would hold trivially.
            QTest::qWait(100);
            QCOMPARE(f.bodiesTo("POST", FlowFixture::kReportPath).size(), 0);
            QCOMPARE(f.state().step(), Step::UrlEntry);
            return;
        }
        // A started analysis leads to Permissions, not straight to the analysis screen. Waiting
        // for the step also guarantees that the POST has been received before its body is read.
        QTRY_COMPARE_WITH_TIMEOUT(f.state().step(), Step::Permissions, 10000);
        const QList<Json> posts = f.bodiesTo("POST", FlowFixture::kReportPath);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(QString::fromStdString(posts.first().value("product_or_service_url", "")), sent);
    }

    // Return again while the analysis starts sends nothing more.
    void submitOnceWhileStarting()
    {
        FlowFixture f;
        QVERIFY(f.start());
        // The 800 ms delay keeps the start unanswered while submit() is called twice more. With an
        // immediate reply the repeated calls could fall after the start and would not test the
        // guard. The reply has to be queued before the first submit().
        devserver::Reply slow = devserver::Reply::json(201, R"({"status":"queued"})");
        slow.delay = std::chrono::milliseconds(800);
        f.app.server.enqueue("POST", QString::fromLatin1(FlowFixture::kReportPath), slow);
        OnboardingURLModel model;
        model.setOnboarding(&f.state());
        model.setFlow(f.flow.get());
        model.setUrl(QStringLiteral("acme.com"));
        model.submit();
        // isStarting() turns true inside submit() itself, without a turn of the event loop. The
        // guard against a second request relies on that, as two key presses can follow each other
        // directly.
        QVERIFY(model.isStarting());
        QVERIFY(!model.isActive());
        model.submit();
        model.submit();
        QTRY_COMPARE_WITH_TIMEOUT(f.state().step(), Step::Permissions, 10000);
        QCOMPARE(f.bodiesTo("POST", FlowFixture::kReportPath).size(), 1);
    }

    void prefill_data()
    {
        // Three cases are told apart: an invalid QVariant means the key is never written, an empty
        // string means the key exists without a website, and a text is a website handed over.
        QTest::addColumn<QVariant>("handedOver"); // invalid: no key
        QTest::addColumn<bool>("everCompleted");
        QTest::addColumn<QString>("reportWebsite"); // empty: no report
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("reboard");
        QTest::addColumn<bool>("keyLeft");
        QTest::newRow("nothing") << QVariant() << false << ""
                                 << ""
                                 << "" << false << false;
        // A website handed over wins over the report's. Its scheme goes, its path and capitals
        // stay, the key is removed once used, and the screen counts as a repeat run although
        // onboarding was never completed before.
        QTest::newRow("handed over, secure scheme in capitals")
            << QVariant("HTTPS://Acme.com/Pricing") << false << "https://other.example"
            << ""
            << "Acme.com/Pricing" << true << false;
        // An empty value is not used, so the field falls back to the report's website. The key
        // then stays where it is, and the screen is not treated as a repeat run.
        QTest::newRow("handed over but empty: the report's") << QVariant("") << false << "https://acme.example"
                                                             << ""
                                                             << "acme.example" << false << true;
        QTest::newRow("the report's, first run") << QVariant() << false << "https://acme.example"
                                                 << ""
                                                 << "acme.example" << false << false;
        // Differs from the row before in everCompleted alone, and that alone turns the first-run
        // title into the one for a refresh.
        QTest::newRow("the report's, finished before") << QVariant() << true << "https://acme.example"
                                                       << ""
                                                       << "acme.example" << true << false;
        // Text already in the field ends the prefill before the key is touched: it is neither used
        // nor removed, and the run does not become a repeat.
        QTest::newRow("the field keeps its text") << QVariant("acme.com") << false << ""
                                                  << "typed.example"
                                                  << "typed.example" << false << true;
    }

    void prefill()
    {
        QFETCH(QVariant, handedOver);
        QFETCH(bool, everCompleted);
        QFETCH(QString, reportWebsite);
        QFETCH(QString, typed);
        QFETCH(QString, url);
        QFETCH(bool, reboard);
        QFETCH(bool, keyLeft);
        FlowFixture f;
        QVERIFY(f.start());
        const QString key = QString::fromLatin1(OnboardingURLModel::kReboardKey);
        if (handedOver.isValid())
            f.app.defaults.set(key, handedOver);
        f.app.defaults.set(QString::fromLatin1(OnboardingURLModel::kEverCompletedKey), everCompleted);
        if (!reportWebsite.isEmpty()) {
            Json report = devserver::OnboardingRoutes::sampleReport();
            report["product_or_service_url"] = reportWebsite.toStdString();
            QVERIFY(f.useReport(report));
        }
        OnboardingURLModel model;
        model.setOnboarding(&f.state());
        model.setFlow(f.flow.get());
        model.setUrl(typed);
        // Everything prefill() looks at has to be set by now: the stored keys, the report and the
        // text in the field. The title is compared as well because it follows isReboard().
        model.prefill();
        QCOMPARE(model.url(), url);
        QCOMPARE(model.isReboard(), reboard);
        QCOMPARE(model.title(),
                 reboard ? QStringLiteral("Refresh your seller profile") : QStringLiteral("Let\u2019s get you set up"));
        QCOMPARE(f.app.defaults.contains(key), keyLeft);
    }

    void backToLogin_data()
    {
        // The decision rests on the wording of the error alone. Whoever rewrites one of the
        // session sentences has to keep a phrase that is recognised here, or the way back to the
        // log-in disappears from the screen.
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("offered");
        QTest::newRow("unauthorized, any case") << "Request UnAuthorized" << true;
        QTest::newRow("log in") << "Please log in again" << true;
        QTest::newRow("our session sentence") << "Your session has expired. Please sign in again." << true;
        QTest::newRow("analysis failed") << "Analysis failed. Please try again." << false;
        QTest::newRow("server trouble") << "Our servers are having trouble. Please try again in a moment." << false;
    }

    void backToLogin()
    {
        QFETCH(QString, error);
        QFETCH(bool, offered);
        QCOMPARE(OnboardingURLModel::offersBackToLogin(error), offered);
    }

    // A start the backend refuses for the session says so, with the way back
    // to the log-in; the way back signs out.
    void refusedStartOffersTheLogin()
    {
        FlowFixture f;
        QVERIFY(f.start());
        // Two refusals are queued so that a second attempt made for the same submit would be
        // refused too, and could not fall through to the server's normal answer and start the
        // analysis.
        for (int i = 0; i < 2; ++i)
            f.app.server.enqueue("POST", QString::fromLatin1(FlowFixture::kReportPath),
                                 devserver::Reply::json(401, R"({"detail":"Unauthorized"})"));
        OnboardingURLModel model;
        model.setOnboarding(&f.state());
        model.setFlow(f.flow.get());
        model.setUrl(QStringLiteral("acme.com"));
        QVERIFY(!model.showsBackToLogin());
        model.submit();
        // Waits for both conditions, as either one alone can be true too early: isStarting() is
        // false before the start, and an error without the end of the start would leave the screen
        // busy.
        QTRY_VERIFY_WITH_TIMEOUT(!model.isStarting() && !model.errorText().isEmpty(), 10000);
        QVERIFY2(model.showsBackToLogin(), qPrintable(model.errorText()));
        QCOMPARE(f.state().step(), Step::UrlEntry);
        model.backToLogin();
        // Signing out finishes in the event loop, so the result is awaited and not read directly.
        QTRY_VERIFY(!f.app.auth.isAuthenticated());
    }

    // --- The analysis screen ---

    void discoveryLines_data()
    {
        QTest::addColumn<bool>("hasReport");
        QTest::addColumn<QString>("overview");
        QTest::addColumn<int>("buckets");
        QTest::addColumn<int>("buyers");
        QTest::addColumn<QString>("dealSize");
        // One letter per line, in the order overview, buckets, buyers, deal size. A line is done
        // when its field has content, the first line not done is active, and the others wait. For
        // "dadw" the overview is there, the buckets are missing and become active, the buyers are
        // there, and the deal size waits. Lines can thus be done below the active one, as in
        // "awwd".
        QTest::addColumn<QString>("states"); // w waiting, a active, d done
        QTest::newRow("no report") << false << "" << 0 << 0 << ""
                                   << "awww";
        QTest::newRow("only an overview") << true << "We sell." << 0 << 0 << ""
                                          << "daww";
        QTest::newRow("overview and buyers") << true << "We sell." << 0 << 2 << ""
                                             << "dadw";
        QTest::newRow("all four") << true << "We sell." << 1 << 1 << "$10k"
                                  << "dddd";
        // The text is not trimmed before the test: three blanks tick the line, while an empty
        // string in a later row does not.
        QTest::newRow("blank overview counts") << true << "   " << 0 << 0 << ""
                                               << "daww";
        QTest::newRow("empty overview does not") << true << "" << 0 << 0 << ""
                                                 << "awww";
        QTest::newRow("empty lists do not") << true << "" << 0 << 0 << "$5k"
                                            << "awwd";
    }

    void discoveryLines()
    {
        QFETCH(bool, hasReport);
        QFETCH(QString, overview);
        QFETCH(int, buckets);
        QFETCH(int, buyers);
        QFETCH(QString, dealSize);
        QFETCH(QString, states);
        std::optional<records::OnboardingReport> report;
        if (hasReport) {
            // The two lists are always present, possibly empty, while the deal size is left out
            // when the row has none. This covers both an empty field and a missing one.
            Json json {{"status", "in_progress"},
                       {"company_overview", overview.toStdString()},
                       {"product_buckets", Json::array()},
                       {"ideal_buyer_roles", Json::array()}};
            for (int i = 0; i < buckets; ++i)
                json["product_buckets"].push_back(bucket("B"));
            for (int i = 0; i < buyers; ++i)
                json["ideal_buyer_roles"].push_back({{"role", "VP"}});
            if (!dealSize.isEmpty())
                json["average_deal_size"] = dealSize.toStdString();
            report = records::OnboardingReport::fromJson(json);
        }
        OnboardingAnalyzingModel model;
        // Watches the model for as long as it lives and reports broken rules of the item model
        // interface as test failures. It is attached before the report is set, so the changes
        // themselves are checked and not just the final rows.
        QAbstractItemModelTester tester(model.lines(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Without a report nothing is set at all, so the row "no report" tests the state the model
        // has right after construction.
        if (report)
            model.setReport(QVariant::fromValue(*report));
        QString seen;
        for (int row = 0; row < model.lines()->rowCount(); ++row) {
            const auto state = ItemState(model.lines()->index(row).data(DiscoveryListModel::ItemStateRole).toInt());
            seen += state == ItemState::Done ? u'd' : state == ItemState::Active ? u'a' : u'w';
        }
        QCOMPARE(seen, states);
        QCOMPARE(model.lines()->index(3).data(DiscoveryListModel::IsLastRole).toBool(), true);
        QCOMPARE(model.lines()->index(2).data(DiscoveryListModel::IsLastRole).toBool(), false);
    }

    // A new report changes only the lines it ticks, each one row at a time.
    void discoveryLinesChangeInPlace()
    {
        OnboardingAnalyzingModel model;
        QAbstractItemModelTester tester(model.lines(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(model.lines(), &QAbstractItemModel::dataChanged);
        Json json {{"company_overview", "We sell."}};
        model.setReport(QVariant::fromValue(records::OnboardingReport::fromJson(json)));
        // The lines go from "awww" to "daww": the first and second change, the other two do not.
        // Each changed row sends its own signal, so the count is 2.
        QCOMPARE(changed.size(), 2); // line 1 done, line 2 active
        model.setReport(QVariant::fromValue(records::OnboardingReport::fromJson(json)));
        // Setting an equal report again must stay silent, or views would redraw lines that look
        // the same on each poll of the backend.
        QCOMPARE(changed.size(), 2);
        model.setReport(QVariant());
        // An invalid variant takes the report away. The lines return from "daww" to "awww", which
        // again changes two rows: 2 + 2 = 4.
        QCOMPARE(changed.size(), 4);
    }
    // --- The product buckets step ---

    // What Continue sends: the chosen buckets in the report's order, then the
    // form's bucket with its name and description trimmed of blanks.
    void bucketsToSend_data()
    {
        QTest::addColumn<QList<int>>("tapped");
        QTest::addColumn<bool>("formOpen");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("sent"); // "name|description" ("name|" without)
        // The taps come as row 2, then row 0, but the names go out as row 0, then row 2. The
        // selection is a set for this purpose; the order of the taps is not kept here, unlike in
        // the company sizes step.
        QTest::newRow("two chosen, in the report's order")
            << QList<int> {2, 0} << false << ""
            << "" << QStringList {"Forecasting|Pipeline forecasts", "Alerts|"};
        QTest::newRow("the open form's name, trimmed")
            << QList<int> {0, 2} << true << " Dashboards\t"
            << "" << QStringList {"Forecasting|Pipeline forecasts", "Alerts|", "Dashboards|"};
        QTest::newRow("a description, trimmed")
            << QList<int> {1} << true << "Audits"
            << "  Yearly audits " << QStringList {"Coaching|Call reviews", "Audits|Yearly audits"};
        QTest::newRow("a blank name adds nothing") << QList<int> {1} << true << "  "
                                                   << "Something" << QStringList {"Coaching|Call reviews"};
        QTest::newRow("a closed form adds nothing") << QList<int> {1} << false << "Audits"
                                                    << "" << QStringList {"Coaching|Call reviews"};
        // A tap toggles: row 1 is chosen, row 0 is chosen, then row 1 is released, which leaves
        // row 0.
        QTest::newRow("tapped twice is not chosen") << QList<int> {1, 0, 1} << false << ""
                                                    << "" << QStringList {"Forecasting|Pipeline forecasts"};
    }

    void bucketsToSend()
    {
        QFETCH(QList<int>, tapped);
        QFETCH(bool, formOpen);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QStringList, sent);
        FlowFixture f;
        QVERIFY(f.start());
        QVERIFY(f.useReport(reportWithBuckets(Json::array(
            {bucket("Forecasting", "Pipeline forecasts"), bucket("Coaching", "Call reviews"), bucket("Alerts")}))));
        OnboardingProductBucketsModel model;
        QAbstractItemModelTester tester(model.buckets(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setOnboarding(&f.state());
        for (const int row : tapped)
            model.toggle(row);
        // The texts are set whether or not the form is open. That is what the closed-form row
        // needs: a name is present, and it still must not be sent.
        model.setShowCustomField(formOpen);
        model.setCustomName(name);
        model.setCustomDesc(description);
        QVERIFY(model.canContinue());
        // The state is put on this step first, so that reaching WhoYouSellTo shows that
        // continueOn() moved it.
        f.state().setStep(Step::ProductBuckets);
        model.continueOn();
        QTRY_COMPARE_WITH_TIMEOUT(f.state().step(), Step::WhoYouSellTo, 10000);
        const QList<Json> bodies = f.bodiesTo("PATCH", FlowFixture::kReportPath);
        // The chosen buckets and the form's bucket travel in a single PATCH. Two requests could
        // leave half of the choice saved if one of them failed.
        QCOMPARE(bodies.size(), 1);
        QStringList seen;
        for (const Json &entry : bodies.first().at("selected_product_buckets")) {
            seen << QString::fromStdString(entry.at("bucket_name").get<std::string>()) + u'|'
                    + QString::fromStdString(entry.value("description", ""));
            // The "name|" form looks the same for a missing description and an empty one, so the
            // comparison below cannot tell them apart. This check can: a description is either
            // absent or has text.
            QVERIFY(!entry.contains("description") || !entry.at("description").get<std::string>().empty());
        }
        QCOMPARE(seen, sent);
    }

    // The list as offered: what shows, what the screen offers around it.
    void bucketsOffered_data()
    {
        QTest::addColumn<Json>("buckets"); // null: no field
        QTest::addColumn<bool>("formOpen");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("emptyNotice");
        QTest::addColumn<bool>("skip");
        QTest::newRow("two offered") << Json::array({bucket("A"), bucket("B", "")}) << false << 2 << false << false;
        QTest::newRow("none in the report") << Json() << false << 0 << true << true;
        QTest::newRow("an empty list") << Json::array() << false << 0 << true << true;
        // The open form replaces the notice about an empty list, but the skip is still offered
        // because the report has no buckets.
        QTest::newRow("form open over none") << Json::array() << true << 0 << false << true;
        QTest::newRow("same name twice") << Json::array({bucket("A"), bucket("A", "again")}) << false << 2 << false
                                         << false;
    }

    void bucketsOffered()
    {
        QFETCH(Json, buckets);
        QFETCH(bool, formOpen);
        QFETCH(int, rows);
        QFETCH(bool, emptyNotice);
        QFETCH(bool, skip);
        FlowFixture f;
        QVERIFY(f.start());
        Json report = devserver::OnboardingRoutes::sampleReport();
        // A null value stands for a report without the field, so the key is erased; storing null
        // there would be a different case.
        if (buckets.is_null())
            report.erase("product_buckets");
        else
            report["product_buckets"] = buckets;
        QVERIFY(f.useReport(report));
        OnboardingProductBucketsModel model;
        QAbstractItemModelTester tester(model.buckets(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setOnboarding(&f.state());
        model.setShowCustomField(formOpen);
        QCOMPARE(model.buckets()->rowCount(), rows);
        QCOMPARE(model.showsEmptyNotice(), emptyNotice);
        QCOMPARE(model.showsSkip(), skip);
        // Nothing is chosen yet and the form has no name, so Continue is off even in the row where
        // the form is open.
        QVERIFY(!model.canContinue());
        // Only the rows with two buckets can be asked about index 1, both in the model and in the
        // Json list.
        if (rows == 2) {
            QCOMPARE(model.buckets()->index(1).data(BucketListModel::HasDescriptionRole).toBool(),
                     buckets.at(1).contains("description")
                         && !buckets.at(1).at("description").get<std::string>().empty());
            // Two buckets of one name are chosen together.
            model.toggle(0);
            QCOMPARE(model.buckets()->index(0).data(BucketListModel::IsSelectedRole).toBool(), true);
            // Selection goes by name. With A and B, tapping the first leaves the second alone;
            // with A and A, both rows become selected by the one tap.
            QCOMPARE(model.buckets()->index(1).data(BucketListModel::IsSelectedRole).toBool(),
                     buckets.at(1).at("bucket_name") == buckets.at(0).at("bucket_name"));
            QVERIFY(model.canContinue());
        }
    }

    // A screen over an empty list asks for the report once; a full one does not.
    void bucketsRefreshOnce()
    {
        FlowFixture f;
        QVERIFY(f.start());
        // Counts requests to the report's path whatever their method, so an unexpected write would
        // show up in the number as well.
        const auto reads = [&] {
            return f.app.server.requestsTo(QString::fromLatin1(FlowFixture::kReportPath)).size();
        };
        OnboardingProductBucketsModel model;
        model.setOnboarding(&f.state());
        model.appeared();
        QTRY_COMPARE(reads(), 1);
        // The request is counted when it reaches the server, which is before its answer has filled
        // the model. The second appeared() must wait for the buckets, otherwise it would still see
        // an empty list.
        QTRY_VERIFY(!model.isEmpty()); // the backend's report has buckets
        model.appeared();
        // Leaves time for a second read to arrive if one had been sent, so that the unchanged
        // count means something.
        QTest::qWait(200);
        QCOMPARE(reads(), 1);
    }

    // Add: the trimmed name and description go out; a success clears the form
    // and the new bucket arrives unchosen; a failure keeps the texts and the
    // form, and says why.
    void addBucket_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("added") << false;
        QTest::newRow("refused") << true;
    }

    void addBucket()
    {
        QFETCH(bool, fails);
        FlowFixture f;
        QVERIFY(f.start());
        QVERIFY(f.useReport(reportWithBuckets(Json::array({bucket("Forecasting")}))));
        // The model starts with one bucket, and from here on a read of the report returns two. The
        // server's canned answer stands in for the saved bucket, so the second row can appear only
        // if the report is read again after a successful add.
        f.app.server.route(
            "GET", QString::fromLatin1(FlowFixture::kReportPath),
            devserver::Reply::json(
                200,
                QByteArray::fromStdString(
                    reportWithBuckets(Json::array({bucket("Forecasting"), bucket("Audits", "Yearly audits")}))
                        .dump())));
        // Makes just the next update fail. It is set after useReport(), so the preparation of the
        // test cannot use it up.
        if (fails)
            f.backend().failUpdates(1);
        OnboardingProductBucketsModel model;
        QAbstractItemModelTester tester(model.buckets(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setOnboarding(&f.state());
        model.toggleForm();
        model.setCustomName(QStringLiteral("  Audits \t"));
        model.setCustomDesc(QStringLiteral(" Yearly audits "));
        model.add();
        QVERIFY(model.isSaving());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isSaving(), 10000);
        const QList<Json> bodies = f.bodiesTo("PATCH", FlowFixture::kReportPath);
        // One PATCH in both rows: a refused add is not repeated by itself, the user has to press
        // Add again.
        QCOMPARE(bodies.size(), 1);
        // The field holds an array with one object, despite its singular name. The comparison
        // covers the whole value, so an extra key in the object would fail it.
        QVERIFY(bodies.first().at("new_product_bucket")
                == Json::array({{{"bucket_name", "Audits"}, {"description", "Yearly audits"}}}));
        QCOMPARE(model.showCustomField(), fails);
        // After a failure the text is the one typed, with its blanks. Trimming is applied to what
        // is sent and never written back into the field.
        QCOMPARE(model.customName(), fails ? QStringLiteral("  Audits \t") : QString());
        QCOMPARE(model.customDesc(), fails ? QStringLiteral(" Yearly audits ") : QString());
        QCOMPARE(model.errorText().isEmpty(), !fails);
        QCOMPARE(model.buckets()->rowCount(), fails ? 1 : 2);
        QCOMPARE(model.selectedCount(), 0);
    }

    // While an operation runs, Return in the form, Continue and the skip send
    // nothing more.
    void nothingTwiceWhileSaving_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("add") << "add" << QByteArray("PATCH") << QString::fromLatin1(FlowFixture::kReportPath);
        QTest::newRow("continue") << "continue" << QByteArray("PATCH") << QString::fromLatin1(FlowFixture::kReportPath);
        QTest::newRow("skip") << "skip" << QByteArray("PATCH") << QStringLiteral("/api/onboarding/status/");
    }

    void nothingTwiceWhileSaving()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        FlowFixture f;
        QVERIFY(f.start());
        // The skip belongs to a report without buckets, so that row starts from an empty list; the
        // other two need a bucket that can be chosen.
        const bool skipping = action == QLatin1String("skip");
        QVERIFY(f.useReport(reportWithBuckets(skipping ? Json::array() : Json::array({bucket("Forecasting")}))));
        // Both kinds of request are slowed by 600 ms, so the operation is still running while the
        // further calls below are made. The status reply is queued in each row, whether or not the
        // row sends that request.
        f.backend().setUpdateDelay(std::chrono::milliseconds(600));
        devserver::Reply slowStatus = devserver::Reply::json(200, R"({"status":"step_three"})");
        slowStatus.delay = std::chrono::milliseconds(600);
        f.app.server.enqueue("PATCH", QStringLiteral("/api/onboarding/status/"), slowStatus);
        f.state().setStep(Step::ProductBuckets);
        OnboardingProductBucketsModel model;
        model.setOnboarding(&f.state());
        // With the form open and a name in it, add() and continueOn() would have something to
        // send. If they stay quiet below, it is because an operation runs, not because there is
        // nothing to do.
        model.setShowCustomField(true);
        model.setCustomName(QStringLiteral("Audits"));
        if (!skipping)
            model.toggle(0);
        const auto act = [&] {
            if (action == QLatin1String("add"))
                model.add();
            else if (action == QLatin1String("continue"))
                model.continueOn();
            else
                model.skip();
        };
        act();
        QVERIFY(model.isSaving());
        // The same action is repeated first, then each of the three is tried, so the guard has to
        // be shared by them and not kept per action.
        act();
        model.add();
        model.continueOn();
        model.skip();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isSaving(), 10000);
        qsizetype sent = 0;
        // The path alone is not enough, because the report's path also receives reads. Add and
        // continue both use PATCH on it, so in those rows a request let through by the other one
        // would raise the count to 2.
        for (const auto &request : f.app.server.requestsTo(path))
            sent += request.method == method ? 1 : 0;
        QCOMPARE(sent, 1);
    }

    // --- The who-you-sell-to step ---

    void sizeTexts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("detail");
        QTest::newRow("small") << "Small"
                               << "Small businesses"
                               << "Under 50 employees";
        QTest::newRow("medium") << "Medium"
                                << "Mid-sized companies"
                                << "50 to 500 employees";
        QTest::newRow("enterprise") << "Enterprise"
                                    << "Enterprise"
                                    << "500+ employees";
        // The texts are looked up by the exact value. Anything else, including a known size in
        // another case, is shown as its own label with no detail, so saved lowercase values must
        // be capitalised before they get here.
        QTest::newRow("other case") << "small"
                                    << "small"
                                    << "";
        QTest::newRow("unknown") << "Government"
                                 << "Government"
                                 << "";
    }

    void sizeTexts()
    {
        QFETCH(QString, value);
        QFETCH(QString, label);
        QFETCH(QString, detail);
        QCOMPARE(BusinessTypeListModel::label(value), label);
        QCOMPARE(BusinessTypeListModel::detail(value), detail);
    }

    void capitalized_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("capitalized");
        QTest::newRow("lower") << "small"
                               << "Small";
        // The rest of each word is lowercased, not just left alone, and a hyphen starts a new word
        // in the same way as a blank. This turns a saved "enterprise" back into the value
        // "Enterprise" that the list knows.
        QTest::newRow("upper") << "ENTERPRISE"
                               << "Enterprise";
        QTest::newRow("words") << "public sector"
                               << "Public Sector";
        QTest::newRow("hyphen") << "mid-sized"
                                << "Mid-Sized";
        QTest::newRow("empty") << ""
                               << "";
    }

    void capitalized()
    {
        QFETCH(QString, text);
        QFETCH(QString, capitalized);
        QCOMPARE(OnboardingWhoYouSellToModel::capitalized(text), capitalized);
    }

    // The sizes chosen before come back ticked; taps keep their order; the
    // save sends them lowercased, without sizes, and moves on.
    void sizes_data()
    {
        QTest::addColumn<Json>("saved"); // null: none
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QList<bool>>("ticked");
        // The chosen list keeps the order of the taps, Medium before Small, while the ticks follow
        // the rows Small, Medium, Enterprise. The two columns therefore must be read in different
        // orders.
        QTest::newRow("fresh") << Json() << QStringList {"Medium", "Small"} << QStringList {"Medium", "Small"}
                               << QList<bool> {true, true, false};
        QTest::newRow("saved earlier") << Json::array({"enterprise", "small"}) << QStringList {}
                                       << QStringList {"Enterprise", "Small"} << QList<bool> {true, false, true};
        // There is no row for this value, so no tick shows it. It still stays in the choice and is
        // sent back on saving; dropping it would lose data the user cannot see on the screen.
        QTest::newRow("an unknown saved value stays")
            << Json::array({"government"}) << QStringList {"Small"} << QStringList {"Government", "Small"}
            << QList<bool> {true, false, false};
        QTest::newRow("untick") << Json() << QStringList {"Small", "Enterprise", "Small"} << QStringList {"Enterprise"}
                                << QList<bool> {false, false, true};
    }

    void sizes()
    {
        QFETCH(Json, saved);
        QFETCH(QStringList, taps);
        QFETCH(QStringList, chosen);
        QFETCH(QList<bool>, ticked);
        FlowFixture f;
        QVERIFY(f.start());
        Json report = devserver::OnboardingRoutes::sampleReport();
        if (!saved.is_null())
            report["sell_to_company"] = saved;
        QVERIFY(f.useReport(report));
        f.state().setStep(Step::WhoYouSellTo);
        OnboardingWhoYouSellToModel model;
        QAbstractItemModelTester tester(model.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setOnboarding(&f.state());
        model.prefill();
        // After prefill() a saved size is enough to continue without a tap. With nothing saved,
        // Continue stays off until the first one.
        QCOMPARE(model.canContinue(), !saved.is_null());
        for (const QString &tap : taps)
            model.toggle(tap);
        QCOMPARE(model.selectedTypes(), chosen);
        QList<bool> seen;
        for (int row = 0; row < model.rows()->rowCount(); ++row)
            seen << model.rows()->index(row).data(BusinessTypeListModel::IsSelectedRole).toBool();
        QCOMPARE(seen, ticked);
        // The list has the three fixed sizes, so index 2 is the last row whatever was saved or
        // tapped.
        QCOMPARE(model.rows()->index(2).data(BusinessTypeListModel::IsLastRole).toBool(), true);
        QCOMPARE(model.rows()->index(1).data(BusinessTypeListModel::IsLastRole).toBool(), false);

        // Keeps the save open for 400 ms, long enough to look at the model in between and to press
        // Continue again.
        f.backend().setUpdateDelay(std::chrono::milliseconds(400));
        model.continueOn();
        QVERIFY(model.isSaving());
        // Sizes are chosen, yet Continue is off while the save runs. The direct second call must
        // be ignored too, which the count of one body confirms.
        QVERIFY(!model.canContinue());
        model.continueOn();
        QTRY_COMPARE_WITH_TIMEOUT(f.state().step(), Step::Connect, 10000);
        const QList<Json> bodies = f.bodiesTo("PATCH", FlowFixture::kReportPath);
        QCOMPARE(bodies.size(), 1);
        // Arrays are compared in order, so for the fresh row the body must be exactly
        // ["medium","small"]; the same sizes the other way round would fail.
        Json expected = Json::array();
        for (const QString &value : chosen)
            expected.push_back(value.toLower().toStdString());
        QVERIFY(bodies.first().at("sell_to_company") == expected);
        QVERIFY(!bodies.first().contains("sell_to_company_size"));
    }

    // A failed save keeps the step and the choice and says why.
    void sizesSaveFails()
    {
        FlowFixture f;
        QVERIFY(f.start());
        f.state().setStep(Step::WhoYouSellTo);
        // One update is answered with status 503, and that status decides the sentence expected
        // below. The choice is made by a tap alone, without prefill().
        f.backend().failUpdates(1, 503);
        OnboardingWhoYouSellToModel model;
        model.setOnboarding(&f.state());
        model.toggle(QStringLiteral("Small"));
        model.continueOn();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isSaving(), 10000);
        QCOMPARE(f.state().step(), Step::WhoYouSellTo);
        QCOMPARE(model.selectedTypes(), QStringList {QStringLiteral("Small")});
        // The same sentence appears in backToLogin_data() as one that offers no way back to the
        // log-in: trouble on the server is no reason to sign in again.
        QCOMPARE(model.errorText(), QStringLiteral("Our servers are having trouble. Please try again in a moment."));
        // Continue must come back after the failure, so the user can try again with the choice
        // still in place.
        QVERIFY(model.canContinue());
    }
};

// Creates a QCoreApplication without any GUI: the waits above get their event loop, but nothing
// here may need a window. The generated moc file is included below because the class with Q_OBJECT
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOnboardingSteps)
#include "tst_onboardingsteps.moc"
