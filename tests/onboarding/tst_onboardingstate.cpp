/*
 * Drives the onboarding state through resuming, analysis, report edits, permissions and polling
 * against the development backend, and checks both the step it ends on and the requests it sent. A
 * test usually scripts the backend, permissions and enrolment first, then calls start(), and then
 * runs operations whose callbacks it waits for. Two kinds of time are at work: answers arrive
 * through the real event loop, while the pauses between polls and retries pass only when the
 * fixture's manual clock is advanced. A test therefore waits for a pause to begin before it moves
 * the clock, or the advance would be lost. The last test uses the application fixture alone, to
 * follow settings across accounts.
 */
#include "StateFixture.h"

#include "onboarding/AccountKeys.h"

#include <QSignalSpy>

// JSON values compare as their text (QTest cannot print them).
#define QCOMPARE_JSON(actual, expected)                                                                                \
    QCOMPARE(QString::fromStdString(ph::Json(actual).dump()), QString::fromStdString(ph::Json(expected).dump()))

using namespace ph;
using namespace ph::onboarding;
using ph::test::StateFixture;

// Lets the step type be used as a column in the data tables. The macro has to stand outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(ph::onboarding::OnboardingStep)

class TestOnboardingState : public QObject
{
    Q_OBJECT

    // Waits until `count` report reads were made and the poll pauses.
    static bool paused(StateFixture &f, qsizetype count)
    {
        // Both conditions matter. The count is reached as soon as the request is made, but the
        // timer shows that the answer was handled and the pause has begun. Advancing the clock
        // between the two would move it past nothing, and the poll would then wait for good.
        return QTest::qWaitFor([&] { return f.reportReads() == count && f.clock.activeTimerCount() > 0; }, 10000);
    }

private slots:
    void stepFromStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<OnboardingStep>("step");
        QTest::newRow("not_started") << "not_started" << OnboardingStep::UrlEntry;
        QTest::newRow("step_one") << "step_one" << OnboardingStep::UrlEntry;
        QTest::newRow("step_two") << "step_two" << OnboardingStep::ProductBuckets;
        QTest::newRow("step_three") << "step_three" << OnboardingStep::WhoYouSellTo;
        // The last three working statuses share one step, so the confirmation is where any of them
        // resumes.
        QTest::newRow("step_four") << "step_four" << OnboardingStep::Confirm;
        QTest::newRow("step_five") << "step_five" << OnboardingStep::Confirm;
        QTest::newRow("step_six") << "step_six" << OnboardingStep::Confirm;
        // The mapping alone knows nothing of completion and gives the first step; resume() treats
        // this status separately. Unknown texts land there too, and the match minds case, as the
        // next row shows.
        QTest::newRow("completed") << "completed" << OnboardingStep::UrlEntry;
        QTest::newRow("unknown") << "Step_Two" << OnboardingStep::UrlEntry;
    }
    void stepFromStatus()
    {
        QFETCH(QString, status);
        QFETCH(OnboardingStep, step);
        QCOMPARE(stepFromBackendStatus(status), step);
    }

    // Each backend status, with this computer's permissions and enrolment, to the step it resumes at.
    void resume_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reportStatus"); // "" for no report
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<bool>("enrolled");
        QTest::addColumn<OnboardingStep>("step");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("polling");

        // A completed account still has to pass what belongs to the computer. With permissions and
        // enrolment in place the onboarding is over and the step stays at its starting value;
        // otherwise the first of the two that is missing is shown.
        QTest::newRow("completed, all here") << "completed"
                                             << "" << true << true << OnboardingStep::UrlEntry << true << false;
        QTest::newRow("completed, no permissions")
            << "completed"
            << "" << false << true << OnboardingStep::Permissions << false << false;
        QTest::newRow("completed, not enrolled") << "completed"
                                                 << "" << true << false << OnboardingStep::Enrollment << false << false;
        QTest::newRow("not_started") << "not_started"
                                     << "" << false << false << OnboardingStep::UrlEntry << false << false;
        // The first step needs neither permissions nor enrolment, and a queued report does not
        // start a poll from there.
        QTest::newRow("step_one") << "step_one"
                                  << "queued" << false << false << OnboardingStep::UrlEntry << false << false;
        // Permissions are looked at before enrolment, and both before the report, so a finished
        // analysis does not let the user past them.
        QTest::newRow("step_two, no permissions")
            << "step_two"
            << "completed" << false << true << OnboardingStep::Permissions << false << false;
        QTest::newRow("step_two, not enrolled")
            << "step_two"
            << "completed" << true << false << OnboardingStep::Enrollment << false << false;
        // Steps two and three build on the analysis. While the report is queued or in progress the
        // user waits at the analysis step and the state polls.
        QTest::newRow("step_two, analysing")
            << "step_two"
            << "in_progress" << true << true << OnboardingStep::Analysis << false << true;
        QTest::newRow("step_three, queued") << "step_three"
                                            << "queued" << true << true << OnboardingStep::Analysis << false << true;
        QTest::newRow("step_three, done")
            << "step_three"
            << "completed" << true << true << OnboardingStep::WhoYouSellTo << false << false;
        // From step four on, an unfinished report neither holds the user back nor starts a poll.
        QTest::newRow("step_four, queued") << "step_four"
                                           << "queued" << true << true << OnboardingStep::Confirm << false << false;
        QTest::newRow("step_six") << "step_six"
                                  << "completed" << true << true << OnboardingStep::Confirm << false << false;
    }
    void resume()
    {
        QFETCH(QString, status);
        QFETCH(QString, reportStatus);
        QFETCH(bool, permitted);
        QFETCH(bool, enrolled);
        QFETCH(OnboardingStep, step);
        QFETCH(bool, completed);
        QFETCH(bool, polling);

        StateFixture f;
        f.backend().setStatus(f.email, status);
        // Keeps the backend's analysis from finishing by itself, so the outcome depends on the
        // row's values alone.
        f.backend().stallAnalysis(true);
        if (!reportStatus.isEmpty() && status != QLatin1String("completed")) {
            Json report = devserver::OnboardingRoutes::sampleReport(reportStatus);
            // A fixed reply on the report route gives the row's report status directly, without
            // taking the backend through an analysis.
            f.app.server.route("GET", QStringLiteral("/api/onboarding/reports/"),
                               devserver::Reply::json(200, QByteArray::fromStdString(report.dump())));
        }
        f.setPermissions(permitted, permitted);
        f.setEnrolled(enrolled);
        QVERIFY(f.start());
        QVERIFY(f.run([&](auto done) { f.state->resume(done); }));

        QCOMPARE(f.state->step(), step);
        QCOMPARE(f.state->onboardingCompleted(), completed);
        QCOMPARE(f.state->isPolling(), polling);
        QVERIFY(!f.state->resumeFailed());
        // A completed account's report is not asked for.
        if (status == QLatin1String("completed"))
            QCOMPARE(f.reportReads(), qsizetype(polling ? 1 : 0));
    }

    // A status that cannot be read is tried three times, then said, with a way to try again.
    void resumeRetriesThenSaysWhy()
    {
        StateFixture f;
        f.backend().setStatus(f.email, QStringLiteral("step_three"));
        f.backend().setStatusReadErrorStatus(503);
        f.setPermissions(true, true);
        f.setEnrolled(true);
        QVERIFY(f.start());
        bool done = false;
        f.state->resume([&] { done = true; });
        // Follows the first two failures. Each round waits until the request was made and the
        // retry pause is pending, then lets the two seconds pass. The third failure is the last
        // and calls back without another pause.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return f.requests("GET", QStringLiteral("/api/onboarding/status/")) == attempt
                        && f.clock.activeTimerCount() > 0;
                },
                10000));
            f.clock.advance(std::chrono::seconds(2));
        }
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
        QCOMPARE(f.requests("GET", QStringLiteral("/api/onboarding/status/")), 3);
        QVERIFY(f.state->resumeFailed());
        // The text shown is that of the last HTTP error itself, so it is compared with the same
        // error built here.
        QCOMPARE(f.state->errorText(), APIError::httpError(503, {}).description());
        QCOMPARE(f.state->step(), OnboardingStep::UrlEntry);

        // Zero turns the scripted error off. Resuming again on the same state has to clear both
        // the failure and its message before it can reach the step.
        f.backend().setStatusReadErrorStatus(0);
        QVERIFY(f.run([&](auto done) { f.state->resume(done); }));
        QVERIFY(!f.state->resumeFailed());
        QVERIFY(f.state->error() == std::nullopt);
        QCOMPARE(f.state->step(), OnboardingStep::WhoYouSellTo);
    }

    void websiteAsSent_data()
    {
        // Spells out what is added and what is left alone: a missing scheme becomes https, an http
        // address is not upgraded, and a scheme in capitals is lower-cased.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("bare domain") << "acme.com"
                                     << "https://acme.com";
        QTest::newRow("http kept") << "http://acme.com"
                                   << "http://acme.com";
        QTest::newRow("https kept") << "https://acme.com/x"
                                    << "https://acme.com/x";
        QTest::newRow("capital scheme") << "HTTPS://a.com"
                                        << "https://a.com";
        QTest::newRow("mixed scheme") << "Http://a.com"
                                      << "http://a.com";
        // Beginning with the letters "http" is not enough to have a scheme. Without this row, a
        // check for the bare prefix would send the domain with no scheme at all.
        QTest::newRow("starts with http") << "httpfoo.com"
                                          << "https://httpfoo.com";
        QTest::newRow("blanks around") << "  acme.com \n"
                                       << "https://acme.com";
    }
    void websiteAsSent()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(OnboardingState::normalizedWebsite(typed), sent);
    }

    void startAnalysisMovesOnAndPolls()
    {
        StateFixture f;
        f.backend().setStatus(f.email, QStringLiteral("not_started"));
        f.backend().stallAnalysis(true);
        QVERIFY(f.start());
        // Attached after start(), so it counts the changes of this operation alone: one when
        // loading begins and one when it ends.
        QSignalSpy loading(f.state.get(), &OnboardingState::isLoadingChanged);
        QVERIFY(f.run([&](auto done) { f.state->startAnalysis(QStringLiteral(" acme.com "), done); }));
        // value(0) gives a null JSON when no request was made, so a missing request fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE_JSON(f.bodiesTo("POST", QStringLiteral("/api/onboarding/reports/")).value(0),
                      Json({{"product_or_service_url", "https://acme.com"}}));
        QCOMPARE_JSON(f.bodiesTo("PATCH", QStringLiteral("/api/onboarding/status/")).value(0),
                      Json({{"status", "step_two"}}));
        // The report is already being polled while the user goes through permissions and
        // enrolment, so the analysis runs alongside those steps.
        QCOMPARE(f.state->step(), OnboardingStep::Permissions);
        QVERIFY(f.state->awaitingFullReport());
        QVERIFY(f.state->isPolling());
        QCOMPARE(loading.count(), 2);
        QVERIFY(!f.state->isLoading());
        QCOMPARE(f.backend().status(f.email), QStringLiteral("step_two"));
    }

    // An operation whose status write keeps failing says so and stays where
    // it is, so a restart never resumes before what the user did.
    void failedStatusWritesKeepTheStep_data()
    {
        // The number selects the call in the switch further down and has to stay in line with it.
        // The starting status is the one that resumes at the step the operation belongs to.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("status");
        QTest::addColumn<OnboardingStep>("from");
        QTest::newRow("startAnalysis") << 0 << "not_started" << OnboardingStep::UrlEntry;
        QTest::newRow("selectProductBuckets") << 1 << "step_two" << OnboardingStep::ProductBuckets;
        QTest::newRow("skipProductBuckets") << 2 << "step_two" << OnboardingStep::ProductBuckets;
        QTest::newRow("saveWhoYouSellTo") << 3 << "step_three" << OnboardingStep::WhoYouSellTo;
        QTest::newRow("finish") << 4 << "step_four" << OnboardingStep::Confirm;
    }
    void failedStatusWritesKeepTheStep()
    {
        QFETCH(int, operation);
        QFETCH(QString, status);
        QFETCH(OnboardingStep, from);
        StateFixture f;
        f.backend().setStatus(f.email, status);
        f.setPermissions(true, true);
        f.setEnrolled(true);
        QVERIFY(f.start());
        QVERIFY(f.run([&](auto done) { f.state->resume(done); }));
        QCOMPARE(f.state->step(), from);
        // Set after resume(), so the test reaches its starting step normally and only the status
        // writes of the operation fail.
        f.backend().setStatusWriteErrorStatus(502);
        // Kept as a function because it runs twice: once against the lasting error, then once with
        // a single failure.
        const auto run = [&](OnboardingState::Done done) {
            switch (operation) {
            case 0: return f.state->startAnalysis(QStringLiteral("acme.com"), done);
            case 1: return f.state->selectProductBuckets({{QStringLiteral("Forecasting"), std::nullopt}}, done);
            case 2: return f.state->skipProductBuckets(done);
            case 3: return f.state->saveWhoYouSellTo({}, {QStringLiteral("Small")}, done);
            default: return f.state->finish(done);
            }
        };
        QVERIFY(f.runWithRetries(run));
        // The first attempt and two retries. The step moves only after the write succeeded, so
        // here the state and the backend still agree on where the user is.
        QCOMPARE(f.statusWrites(), 3);
        QCOMPARE(f.state->step(), from);
        QCOMPARE(f.state->errorText(), APIError::httpError(502, {}).description());
        QVERIFY(!f.state->isLoading());
        QCOMPARE(f.backend().status(f.email), status);

        // A write that succeeds on its second attempt moves on without an error.
        f.backend().setStatusWriteErrorStatus(0);
        // A queued reply answers one request and then the backend's own route takes over again, so
        // the first attempt fails and the second succeeds.
        f.app.server.enqueue("PATCH", QStringLiteral("/api/onboarding/status/"), devserver::Reply::json(503, "{}"));
        QVERIFY(f.runWithRetries(run));
        QVERIFY(f.state->step() != from);
        QVERIFY(f.state->error() == std::nullopt);
    }

    // The company sizes go out as sizes; company types lower-cased as types.
    void saveWhoYouSellToSendsEachList()
    {
        StateFixture f;
        f.backend().setStatus(f.email, QStringLiteral("step_three"));
        f.setPermissions(true, true);
        f.setEnrolled(true);
        QVERIFY(f.start());
        QVERIFY(f.run([&](auto done) { f.state->resume(done); }));
        QVERIFY(f.run([&](auto done) {
            f.state->saveWhoYouSellTo({QStringLiteral("SaaS")}, {QStringLiteral("Small"), QStringLiteral("Enterprise")},
                                      done);
        }));
        // The first list is the company types and the second the sizes, each under its own key.
        // "SaaS" becomes "saas", while "Small" and "Enterprise" keep their capitals.
        QCOMPARE_JSON(f.bodiesTo("PATCH", QStringLiteral("/api/onboarding/reports/")).value(0),
                      Json({{"sell_to_company", {"saas"}}, {"sell_to_company_size", {"Small", "Enterprise"}}}));
        QCOMPARE(f.state->step(), OnboardingStep::Connect);
        QVERIFY(!f.state->isPolling()); // the report is completed
        // With nothing chosen a request still goes out, but with an empty object. The empty lists
        // are left out instead of being sent as [], which would clear what the backend holds.
        QVERIFY(f.run([&](auto done) { f.state->saveWhoYouSellTo({}, {}, done); }));
        QCOMPARE_JSON(f.bodiesTo("PATCH", QStringLiteral("/api/onboarding/reports/")).value(1), Json::object());
    }

    void reportUpdates()
    {
        StateFixture f;
        f.backend().setStatus(f.email, QStringLiteral("step_four"));
        f.setPermissions(true, true);
        f.setEnrolled(true);
        QVERIFY(f.start());
        QVERIFY(f.run([&](auto done) { f.state->resume(done); }));
        const QString path = QStringLiteral("/api/onboarding/reports/");

        // Blank and unchanged texts send nothing.
        QVERIFY(f.run([&](auto done) { f.state->updateOverview(QStringLiteral("   "), done); }));
        // These are the competitors the report already has, so there is no change to send.
        QVERIFY(f.run([&](auto done) {
            f.state->updateCompetitors({QStringLiteral("Gongly"), QStringLiteral("Chorusline")}, done);
        }));
        QCOMPARE_JSON(f.bodiesTo("PATCH", path).size(), 0);

        QVERIFY(f.run([&](auto done) { f.state->updateOverview(QStringLiteral(" We sell forecasts. \n"), done); }));
        // Names are trimmed, repeats are found without regard to case with the first spelling
        // kept, and empty ones are dropped: four entries become "Rival" and "Other".
        QVERIFY(f.run([&](auto done) {
            f.state->updateCompetitors(
                {QStringLiteral(" Rival "), QStringLiteral("rival"), QString(), QStringLiteral("Other")}, done);
        }));
        QVERIFY(f.run([&](auto done) { f.state->addProductBucket(QStringLiteral("Custom"), std::nullopt, done); }));
        const QList<Json> bodies = f.bodiesTo("PATCH", path);
        QCOMPARE(bodies.size(), 3);
        QCOMPARE_JSON(bodies.at(0), Json({{"company_overview", "We sell forecasts."}}));
        QCOMPARE_JSON(bodies.at(1), Json({{"main_competitors", {"Rival", "Other"}}}));
        QCOMPARE_JSON(bodies.at(2), Json({{"new_product_bucket", {{{"bucket_name", "Custom"}}}}}));
        // The held report reflects the edits as soon as they have called back, without a separate
        // read.
        QCOMPARE(f.state->report()->mainCompetitors, QStringList({QStringLiteral("Rival"), QStringLiteral("Other")}));
        QCOMPARE(f.state->report()->productBuckets->last().bucketName, QStringLiteral("Custom"));
        QVERIFY(!f.state->isLoading());
        // The seller company of every report received is kept.
        QCOMPARE(f.app.defaults.string(QStringLiteral("ph_seller_company_name")), QStringLiteral("Acme Analytics"));

        // Finishing writes "completed" to the backend although the proof step is still to be
        // shown. A restart from there would therefore resume as a completed account.
        QVERIFY(f.run([&](auto done) { f.state->finish(done); }));
        QCOMPARE(f.state->step(), OnboardingStep::Prove);
        QCOMPARE(f.backend().status(f.email), QStringLiteral("completed"));
    }

    void permissionsAndEnrolment()
    {
        StateFixture f;
        f.backend().setStatus(f.email, QStringLiteral("not_started"));
        f.backend().stallAnalysis(true);
        QVERIFY(f.start());
        QVERIFY(f.run([&](auto done) { f.state->startAnalysis(QStringLiteral("acme.com"), done); }));
        // Without permissions the call returns false and leaves the step alone, so it can be made
        // repeatedly while the user is in the system settings.
        QVERIFY(!f.state->skipPermissionsIfGranted());
        QCOMPARE(f.state->step(), OnboardingStep::Permissions);
        f.setPermissions(true, true);
        QVERIFY(f.state->skipPermissionsIfGranted());
        QCOMPARE(f.state->step(), OnboardingStep::Enrollment);
        // Records that the voice step was done on this computer, reveals the cue and moves on. The
        // analysis has not finished, so the next step is the wait for it, with the poll still
        // running.
        f.state->completeEnrollment(true);
        QVERIFY(f.state->cueRevealed());
        QVERIFY(f.app.defaults.boolValue(QString::fromLatin1(OnboardingState::kEnrollmentDoneKey)));
        QCOMPARE(f.state->step(), OnboardingStep::Analysis);
        QVERIFY(f.state->isPolling());
    }

    // A completed account on a new computer ends the onboarding as soon as it
    // leaves the permissions or enrolment step.
    void completedAccountOnANewComputer_data()
    {
        QTest::addColumn<bool>("enrolled");
        QTest::newRow("permissions missing") << true;
        QTest::newRow("permissions and enrolment missing") << false;
    }
    void completedAccountOnANewComputer()
    {
        QFETCH(bool, enrolled);
        // No status is set on purpose: the fixture's account is already completed, so only what is
        // missing on this computer can hold it back.
        StateFixture f;
        f.setEnrolled(enrolled);
        QVERIFY(f.start());
        QVERIFY(f.run([&](auto done) { f.state->resume(done); }));
        QCOMPARE(f.state->step(), OnboardingStep::Permissions);
        f.setPermissions(true, true);
        QVERIFY(f.state->skipPermissionsIfGranted());
        // If enrolment is missing too, passing the permissions leads to that step first and the
        // onboarding is not over yet. Skipping the voice step with false is enough to end it.
        if (!enrolled) {
            QCOMPARE(f.state->step(), OnboardingStep::Enrollment);
            QVERIFY(!f.state->onboardingCompleted());
            f.state->completeEnrollment(false);
        }
        QVERIFY(f.state->onboardingCompleted());
        QVERIFY(!f.state->isPolling());
        // There is nothing left to resume for a completed account, so its report is not fetched at
        // any point.
        QCOMPARE(f.reportReads(), 0);
    }

    // Once the voice step was done or skipped on this computer, a later
    // sign-in of that account is not asked again; another account is.
    void voiceStepAskedOncePerAccount_data()
    {
        QTest::addColumn<bool>("taughtAWord");
        QTest::newRow("skipped") << false;
        QTest::newRow("done") << true;
    }
    void voiceStepAskedOncePerAccount()
    {
        QFETCH(bool, taughtAWord);
        StateFixture f;
        // Built before start(), so that it is in place when the first account signs in. It keeps
        // each account's onboarding settings apart, which is what the two later sign-ins depend
        // on.
        AccountKeys keys(f.app.auth, f.app.defaults);
        const QString other = QStringLiteral("other@parleyhound.dev");
        f.app.backend.addAccount(other, QStringLiteral("pw"), QStringLiteral("Oli"), true);
        f.backend().setStatus(other, QStringLiteral("completed"));
        f.setPermissions(true, true);
        QVERIFY(f.start());
        QVERIFY(f.run([&](auto done) { f.state->resume(done); }));
        QCOMPARE(f.state->step(), OnboardingStep::Enrollment);
        f.state->completeEnrollment(taughtAWord);
        QVERIFY(f.state->onboardingCompleted());

        // Signs out and in as the given account and builds a new state over the same defaults,
        // permissions and clock, much as a later launch on this computer would. Gives null if the
        // sign-in or the resume fails.
        const auto resumeAs = [&](const QString &email) {
            f.app.auth.logout();
            if (!f.app.signIn(email))
                return std::unique_ptr<OnboardingState>();
            auto state = std::make_unique<OnboardingState>(records::OnboardingService(*f.client), f.permissions,
                                                           f.app.defaults, &f.clock);
            if (!f.run([&](auto done) { state->resume(done); }))
                return std::unique_ptr<OnboardingState>();
            return state;
        };
        auto again = resumeAs(f.email);
        QVERIFY(again);
        QVERIFY(again->onboardingCompleted());
        QVERIFY(again->step() != OnboardingStep::Enrollment);
        // After a skip the done key stays false, and yet the step was not shown again. That the
        // user was asked is therefore remembered apart from whether a word was taught.
        QCOMPARE(f.app.defaults.boolValue(QString::fromLatin1(OnboardingState::kEnrollmentDoneKey)), taughtAWord);

        auto otherAccount = resumeAs(other);
        QVERIFY(otherAccount);
        // The permissions belong to the computer and are already granted, so the first thing this
        // account lacks is its own voice step.
        QCOMPARE(otherAccount->step(), OnboardingStep::Enrollment);
        QVERIFY(!otherAccount->onboardingCompleted());
    }

    // How a poll ends, on the manual clock.
    void pollEndings_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("completed") << "completed";
        QTest::newRow("failed") << "failed";
        QTest::newRow("time-out") << "time-out";
        QTest::newRow("five failures") << "five failures";
        QTest::newRow("session expired") << "session expired";
    }
    void pollEndings()
    {
        QFETCH(QString, ending);
        StateFixture f;
        f.backend().setStatus(f.email, QStringLiteral("not_started"));
        f.setPermissions(true, true);
        QVERIFY(f.start());
        // Makes the third read the completed one. The first two are used up before the branches
        // begin: one by the poll that startAnalysis() starts, one by the poll that replaces it.
        f.backend().setReadsUntilComplete(3);
        f.backend().stallAnalysis(ending == QLatin1String("time-out"));
        QVERIFY(f.run([&](auto done) { f.state->startAnalysis(QStringLiteral("acme.com"), done); }));
        // Waits until the first poll is in its pause, so that it is replaced there and not in the
        // middle of a request. That keeps the read counts below exact.
        QVERIFY(paused(f, 1));
        f.state->completeEnrollment(true); // a new poll replaces the paused one
        QCOMPARE(f.state->step(), OnboardingStep::Analysis);
        QVERIFY(paused(f, 2));

        if (ending == QLatin1String("completed")) {
            f.clock.advance(OnboardingState::kPollPause);
            QTRY_COMPARE(f.state->step(), OnboardingStep::ProductBuckets);
            QCOMPARE(f.state->reportStatus(), QStringLiteral("completed"));
            QCOMPARE(f.reportReads(), 3);
        } else if (ending == QLatin1String("failed")) {
            f.backend().failAnalysis();
            f.clock.advance(OnboardingState::kPollPause);
            // A failed analysis sends the user back to the address, since another read of the same
            // report would not help.
            QTRY_COMPARE(f.state->step(), OnboardingStep::UrlEntry);
            QCOMPARE(f.state->errorText(), QStringLiteral("Analysis failed. Please try again."));
        } else if (ending == QLatin1String("time-out")) {
            // The replacing poll made its first fetch at read 2; its 60th is read 61.
            for (int read = 3; read <= OnboardingState::kMostFetches + 1; ++read) {
                // One pause and one read per turn. Waiting for each new pause keeps the manual
                // clock and the real network answers in step.
                f.clock.advance(OnboardingState::kPollPause);
                QVERIFY(paused(f, read));
            }
            // The last fetch is followed by a pause like the others. Only when that has passed
            // does the poll give up, without a further read.
            f.clock.advance(OnboardingState::kPollPause);
            QTRY_VERIFY(f.state->analysisStalled());
            QCOMPARE(f.reportReads(), OnboardingState::kMostFetches + 1); // the started poll's first read, then 60
            QCOMPARE(f.state->step(), OnboardingStep::Analysis);
            QVERIFY(!f.state->errorText().isEmpty());
            // Retry polls again and moves on once the report is done.
            f.backend().stallAnalysis(false);
            f.state->retryAnalysis();
            // The stalled mark goes as soon as the retry begins, before any answer. The clock is
            // not advanced here, so the first read of the new poll has to move the step on.
            QVERIFY(!f.state->analysisStalled());
            QTRY_COMPARE(f.state->step(), OnboardingStep::ProductBuckets);
            QVERIFY(f.state->error() == std::nullopt);
        } else if (ending == QLatin1String("five failures")) {
            f.backend().setReportErrorStatus(500);
            f.clock.advance(OnboardingState::kPollPause);
            QTRY_VERIFY(f.state->analysisStalled());
            // Two reads came before the errors. One advance of the clock is enough for all the
            // failing ones, so a failure is followed up without waiting for another poll pause.
            QCOMPARE(f.reportReads(), 2 + OnboardingState::kFailuresInARow);
            QCOMPARE(f.state->step(), OnboardingStep::Analysis);
            QVERIFY(f.state->errorText().startsWith(QStringLiteral("We couldn't check on the analysis.")));
            f.backend().setReportErrorStatus(0);
            f.state->retryAnalysis();
            QTRY_COMPARE(f.state->step(), OnboardingStep::ProductBuckets);
        } else {
            // The access token no longer works and the refresh is refused with 401, so the next
            // read cannot be repaired. The poll stops and reports an expired session, and the step
            // stays so the user can return to it.
            f.app.backend.expireAccessTokens();
            f.app.backend.setRefreshStatus(401);
            f.clock.advance(OnboardingState::kPollPause);
            QTRY_VERIFY(f.state->sessionExpired());
            QCOMPARE(f.state->step(), OnboardingStep::Analysis);
            QVERIFY(!f.state->isPolling());
        }
    }

    // Four failures then a success start the count again; a pause cancelled ends quietly.
    void pollFailuresInARowAndCancel()
    {
        StateFixture f;
        f.backend().setStatus(f.email, QStringLiteral("not_started"));
        f.backend().stallAnalysis(true);
        f.setPermissions(true, true);
        QVERIFY(f.start());
        QVERIFY(f.run([&](auto done) { f.state->startAnalysis(QStringLiteral("acme.com"), done); }));
        QVERIFY(paused(f, 1));
        // Two rounds of four failures make eight in total, more than the limit. The poll survives
        // only because the good read between them sets the count back to zero.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 4; ++i)
                f.app.server.enqueue("GET", QStringLiteral("/api/onboarding/reports/"),
                                     devserver::Reply::json(500, "{}"));
            f.clock.advance(OnboardingState::kPollPause);
            // Each round adds five reads, four failing and one good, to the first one: 6 after the
            // first round and 11 after the second.
            QVERIFY(paused(f, 1 + 5 * (round + 1)));
        }
        QVERIFY(!f.state->analysisStalled());
        // startAnalysis() leads to this step even when the permissions are already granted; moving
        // past it is the separate work of skipPermissionsIfGranted().
        QCOMPARE(f.state->step(), OnboardingStep::Permissions);

        // A new poll cancels the paused one, which ends without a read.
        f.state->completeEnrollment(false);
        QVERIFY(paused(f, 12));
        // A single timer shows that the replaced poll took its pause with it. If it were still
        // waiting, the next advance would cause two reads and the count would go from 12 to 14.
        QCOMPARE(f.clock.activeTimerCount(), 1);
        f.clock.advance(OnboardingState::kPollPause);
        QVERIFY(QTest::qWaitFor([&] { return f.reportReads() == 13; }, 10000));
    }

    // A report read toward the confirmation ends the wait for the full report
    // and leaves a user on the calendar step where they are.
    void pollTowardConfirm()
    {
        StateFixture f;
        f.backend().setStatus(f.email, QStringLiteral("step_three"));
        f.setPermissions(true, true);
        f.setEnrolled(true);
        QVERIFY(f.start());
        QVERIFY(f.run([&](auto done) { f.state->resume(done); }));
        // The backend's own answer would be a completed report, and no poll would follow the save.
        // This one reply claims an unfinished report, so the state has something to wait for.
        f.app.server.enqueue("PATCH", QStringLiteral("/api/onboarding/reports/"),
                             devserver::Reply::json(200, R"({"status":"in_progress","company_name":"Acme"})"));
        QVERIFY(f.run([&](auto done) { f.state->saveWhoYouSellTo({}, {QStringLiteral("Small")}, done); }));
        QCOMPARE(f.state->step(), OnboardingStep::Connect);
        // The poll's read gets the backend's own, completed report. It arrives without an advance
        // of the clock, because a poll begins with a read and not with a pause.
        QTRY_COMPARE(f.state->reportStatus(), QStringLiteral("completed"));
        QCOMPARE(f.state->step(), OnboardingStep::Connect);
        QVERIFY(!f.state->awaitingFullReport());
    }

    // The onboarding's settings stay with the account that made them.
    void settingsStayWithTheirAccount()
    {
        ph::test::AppFixture app;
        // Has to exist before the first sign-in, since it hands the settings already present to
        // the account that signs in first.
        AccountKeys keys(app.auth, app.defaults);
        const QString demo = QString::fromLatin1(devserver::Backend::kDemoEmail);
        const QString other = QStringLiteral("other@parleyhound.dev");
        app.backend.addAccount(other, QStringLiteral("pw"), QStringLiteral("Oli"), true);
        app.defaults.set(QStringLiteral("ph_seller_company_url"), QStringLiteral("https://before.example"));

        QVERIFY(app.signIn(demo)); // settings from before belong to the first account
        QCOMPARE(app.defaults.string(QStringLiteral("ph_seller_company_url")),
                 QStringLiteral("https://before.example"));
        app.defaults.set(QStringLiteral("ph_onboarding_enrollment_done"), true);
        app.defaults.set(QStringLiteral("ph_onboarding_ever_completed"), true);
        app.defaults.set(QStringLiteral("ph_reboard_company_url"), QStringLiteral("acme.com"));

        app.auth.logout();
        // Signing out takes every one of these keys out of the live settings, so nothing of one
        // account shows while nobody is signed in.
        for (const QString &key : AccountKeys::keys())
            QVERIFY2(!app.defaults.contains(key), qPrintable(key));
        QVERIFY(app.signIn(other));
        // The second account starts empty. It receives neither the first account's values nor the
        // address stored before any sign-in, which has already been claimed.
        for (const QString &key : AccountKeys::keys())
            QVERIFY2(!app.defaults.contains(key), qPrintable(key));
        // Set for the second account only, as a marker: it must not turn up when the first one
        // returns.
        app.defaults.set(QStringLiteral("ph_seller_company_name"), QStringLiteral("Other Co"));

        app.auth.logout();
        QVERIFY(app.signIn(demo));
        // All the first account had comes back, the adopted address included, and the name stored
        // by the other account is absent.
        QCOMPARE(app.defaults.string(QStringLiteral("ph_seller_company_url")),
                 QStringLiteral("https://before.example"));
        QVERIFY(app.defaults.boolValue(QStringLiteral("ph_onboarding_enrollment_done")));
        QVERIFY(app.defaults.boolValue(QStringLiteral("ph_onboarding_ever_completed")));
        QCOMPARE(app.defaults.string(QStringLiteral("ph_reboard_company_url")), QStringLiteral("acme.com"));
        QVERIFY(!app.defaults.contains(QStringLiteral("ph_seller_company_name")));
    }
};

QTEST_MAIN(TestOnboardingState)
#include "tst_onboardingstate.moc"
