// The brief's loader against the development backend on the manual clock:
// a brief going s1, s2, ready across 12 s ticks, a refused session refresh,
// failed polls, final replies, a new call id, and "Join Live Coach" when the
// live coach starts the call and when it refuses.

#include "brief/BriefServices.h"
#include "brief/CallBriefViewModel.h"
#include "core/Clock.h"
#include "core/Json.h"
#include "dashboard/AppFixture.h"
#include "dashboard/DashboardState.h"
#include "integrations/CalendarViewModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ph;
using namespace ph::brief;
using devserver::Reply;

namespace {

constexpr int kWaitMs = 10'000;

QByteArray briefJson(const char *status, bool ready, bool failed, const char *extra = "")
{
    return QStringLiteral(R"({"call_id": 7, "call_preparation_status": "%1", "is_ready": %2, "is_failed": %3%4})")
        .arg(QString::fromUtf8(status), ready ? "true" : "false", failed ? "true" : "false", QString::fromUtf8(extra))
        .toUtf8();
}

const QString kPath = QStringLiteral("/api/calls/7/brief/");

struct Rig
{
    test::AppFixture fixture;
    ManualClock clock;
    std::unique_ptr<CallBriefViewModel> vm;

    Rig()
    {
        if (!fixture.signIn())
            qFatal("no session");
        vm = std::make_unique<CallBriefViewModel>(&clock);
        new QAbstractItemModelTester(vm->attendees(), QAbstractItemModelTester::FailureReportingMode::QtTest, vm.get());
        new QAbstractItemModelTester(vm->sources(), QAbstractItemModelTester::FailureReportingMode::QtTest, vm.get());
        new QAbstractItemModelTester(vm->painPoints(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     vm.get());
        vm->setSession(&fixture.auth);
    }
    int fetches() const { return int(fixture.server.requestsTo(kPath).size()); }
    QString status() const { return vm->view().value(QStringLiteral("statusLine")).toString(); }
};

} // namespace

class TestCallBriefViewModel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { BriefServices::set({}); }

    void pollsUntilReady()
    {
        Rig rig;
        rig.fixture.server.enqueue("GET", kPath, Reply::json(200, briefJson("s1_preparing_context", false, false)));
        rig.fixture.server.enqueue("GET", kPath, Reply::json(200, briefJson("s2_context_available", false, false)));
        rig.fixture.server.enqueue(
            "GET", kPath,
            Reply::json(200,
                        briefJson("s3_preparation_complete", true, false,
                                  R"(, "meeting": {"attendees": [{"name": "A"}, {"name": "B"}]})")));
        rig.vm->setCallId(7);
        QCOMPARE(rig.vm->state(), QStringLiteral("loading"));
        QVERIFY(QTest::qWaitFor([&] { return rig.vm->state() == u"brief"; }, kWaitMs));
        QCOMPARE(rig.status(), QStringLiteral("Preparing context…"));
        QVERIFY(rig.vm->isPolling());
        QVERIFY(rig.vm->view().value(QStringLiteral("showPreparing")).toBool());

        // Nothing before the 12 s are up; a second load starts no second poll.
        rig.clock.advance(std::chrono::seconds(11));
        QTest::qWait(100);
        QCOMPARE(rig.fetches(), 1);
        rig.clock.advance(std::chrono::seconds(1));
        QVERIFY(QTest::qWaitFor([&] { return rig.status() == u"Researching prospect…"; }, kWaitMs));
        QCOMPARE(rig.fetches(), 2);
        rig.clock.advance(std::chrono::seconds(12));
        QVERIFY(QTest::qWaitFor([&] { return rig.vm->view().value(QStringLiteral("isReady")).toBool(); }, kWaitMs));
        QVERIFY(!rig.vm->isPolling());
        QVERIFY(!rig.vm->view().value(QStringLiteral("showPreparing")).toBool());
        QCOMPARE(rig.vm->attendees()->count(), 2);
        rig.clock.advance(std::chrono::seconds(60));
        QTest::qWait(100);
        QCOMPARE(rig.fetches(), 3);
    }

    // A preparation whose status stands still as long as the calendar counts
    // a stall (from its last move, not from the first load) is told as such
    // and polled no more; Retry loads again and watches afresh.
    void stalledPreparationStopsAndOffersRetry()
    {
        Rig rig;
        rig.fixture.server.enqueue("GET", kPath, Reply::json(200, briefJson("s1_preparing_context", false, false)));
        rig.fixture.server.route("GET", kPath, Reply::json(200, briefJson("s2_context_available", false, false)));
        const auto stalled = [&] {
            return rig.vm->view().value(QStringLiteral("isStalled")).toBool();
        };
        // One poll, its reply taken in.
        QSignalSpy replies(rig.vm.get(), &CallBriefViewModel::briefChanged);
        const auto tick = [&] {
            const qsizetype before = replies.size();
            rig.clock.advance(CallBriefViewModel::kPollPause);
            return QTest::qWaitFor([&] { return replies.size() > before; }, kWaitMs);
        };
        rig.vm->setCallId(7);
        QVERIFY(QTest::qWaitFor([&] { return rig.vm->state() == u"brief"; }, kWaitMs));
        QVERIFY(tick()); // the status moves at 12 s
        const auto stall
            = std::chrono::duration_cast<std::chrono::milliseconds>(integrations::CalendarViewModel::kPrepStall);
        // Still polled at 10 minutes from the first load, 12 s short of a stall.
        while (rig.clock.elapsed() < stall) {
            QVERIFY(tick());
            QVERIFY(rig.vm->isPolling());
            QVERIFY(!stalled());
        }
        QVERIFY(tick());
        QTRY_VERIFY_WITH_TIMEOUT(stalled(), kWaitMs);
        QVERIFY(!rig.vm->isPolling());
        QVERIFY(rig.vm->view().value(QStringLiteral("showPreparing")).toBool());
        const int fetched = rig.fetches();
        rig.clock.advance(std::chrono::minutes(5));
        QTest::qWait(100);
        QCOMPARE(rig.fetches(), fetched);

        rig.vm->load();
        QVERIFY(!stalled());
        QVERIFY(QTest::qWaitFor([&] { return rig.vm->isPolling(); }, kWaitMs));
        QCOMPARE(rig.fetches(), fetched + 1);
    }

    void finalFirstRepliesDoNotPoll()
    {
        for (const bool ready : {true, false}) {
            Rig rig;
            rig.fixture.server.enqueue("GET", kPath, Reply::json(200, briefJson("failed", ready, !ready)));
            rig.vm->setCallId(7);
            QVERIFY(QTest::qWaitFor([&] { return rig.vm->state() == u"brief"; }, kWaitMs));
            QVERIFY(!rig.vm->isPolling());
            QVERIFY(!rig.vm->isLoading());
            QCOMPARE(rig.vm->view().value(QStringLiteral("showFailed")).toBool(), !ready);
        }
    }

    // Six avatars at most, the rest as a count: none, an empty list, six,
    // seven and ten attendees.
    void attendeeCounts_data()
    {
        QTest::addColumn<int>("count"); // -1: no list at all
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("overflow");
        QTest::newRow("absent") << -1 << 0 << QString();
        QTest::newRow("none") << 0 << 0 << QString();
        QTest::newRow("six") << 6 << 6 << QString();
        QTest::newRow("seven") << 7 << 6 << QStringLiteral("+1");
        QTest::newRow("ten") << 10 << 6 << QStringLiteral("+4");
    }
    void attendeeCounts()
    {
        QFETCH(int, count);
        QFETCH(int, shown);
        QFETCH(QString, overflow);
        QStringList people;
        for (int i = 0; i < count; ++i)
            people.append(QStringLiteral(R"({"name": "Person %1"})").arg(i));
        const QString meeting
            = count < 0 ? QString() : QStringLiteral(R"(, "meeting": {"attendees": [%1]})").arg(people.join(u','));
        Rig rig;
        rig.fixture.server.enqueue(
            "GET", kPath,
            Reply::json(200, briefJson("s3_preparation_complete", true, false, meeting.toUtf8().constData())));
        rig.vm->setCallId(7);
        QVERIFY(QTest::qWaitFor([&] { return rig.vm->state() == u"brief"; }, kWaitMs));
        QCOMPARE(rig.vm->attendees()->count(), shown);
        QCOMPARE(rig.vm->view().value(QStringLiteral("hasAttendees")).toBool(), count > 0);
        QCOMPARE(rig.vm->view().value(QStringLiteral("overflowText")).toString(), overflow);
    }

    // A refused refresh: the first load shows the session's sentence.
    void refusedRefreshShowsTheSessionSentence()
    {
        Rig rig;
        rig.fixture.backend.expireAccessTokens();
        rig.fixture.backend.setRefreshStatus(401);
        rig.vm->setCallId(7);
        QVERIFY(QTest::qWaitFor([&] { return rig.vm->state() == u"error"; }, kWaitMs));
        QCOMPARE(rig.vm->error(), QStringLiteral("Your session has expired. Please sign in again."));
    }

    // A failed poll keeps the brief and polls on; a failed reload after a
    // brief hides its error.
    void failuresKeepTheBrief()
    {
        Rig rig;
        rig.fixture.server.enqueue("GET", kPath, Reply::json(200, briefJson("s1_preparing_context", false, false)));
        rig.fixture.server.enqueue("GET", kPath, Reply::json(500, "{}"));
        rig.fixture.server.enqueue("GET", kPath, Reply::json(200, briefJson("s2_context_available", false, false)));
        rig.vm->setCallId(7);
        QVERIFY(QTest::qWaitFor([&] { return rig.vm->state() == u"brief"; }, kWaitMs));
        rig.clock.advance(std::chrono::seconds(12));
        QVERIFY(QTest::qWaitFor([&] { return rig.fetches() == 2; }, kWaitMs));
        QTest::qWait(100);
        QCOMPARE(rig.status(), QStringLiteral("Preparing context…"));
        QVERIFY(rig.vm->isPolling());
        rig.clock.advance(std::chrono::seconds(12));
        QVERIFY(QTest::qWaitFor([&] { return rig.status() == u"Researching prospect…"; }, kWaitMs));
        QCOMPARE(rig.vm->error(), QString());

        // A reload that brings a final brief ends the poll at once.
        rig.fixture.server.enqueue("GET", kPath, Reply::json(200, briefJson("s3_preparation_complete", true, false)));
        rig.vm->load();
        QVERIFY(QTest::qWaitFor([&] { return !rig.vm->isPolling(); }, kWaitMs));
    }

    // Another call: nothing of the first brief stays, a late reply for the
    // first call is dropped, and the first call's poll ends.
    void anotherCallStartsAfresh()
    {
        Rig rig;
        rig.fixture.server.enqueue("GET", kPath, Reply::json(200, briefJson("s1_preparing_context", false, false)));
        rig.vm->setCallId(7);
        QVERIFY(QTest::qWaitFor([&] { return rig.vm->state() == u"brief"; }, kWaitMs));
        rig.fixture.server.enqueue("GET", QStringLiteral("/api/calls/8/brief/"), Reply::json(500, "{}"));
        rig.vm->setCallId(8);
        QCOMPARE(rig.vm->state(), QStringLiteral("loading"));
        QVERIFY(!rig.vm->isPolling());
        QVERIFY(QTest::qWaitFor([&] { return rig.vm->state() == u"error"; }, kWaitMs));
        rig.clock.advance(std::chrono::seconds(30));
        QTest::qWait(100);
        QCOMPARE(rig.fetches(), 1);
    }

    void loadWithoutSessionDoesNothing()
    {
        ManualClock clock;
        CallBriefViewModel vm(&clock);
        vm.setCallId(7);
        QCOMPARE(vm.state(), QStringLiteral("empty"));
    }

    // Join Live Coach closes the brief only when the call starts; a refusal
    // says why and the brief stays.
    void joinLiveCoachClosesOnlyWhenTheCallStarts()
    {
        Rig rig;
        rig.fixture.server.enqueue(
            "GET", kPath,
            Reply::json(200,
                        briefJson("s3_preparation_complete", true, false,
                                  R"(, "meeting": {"title": "Weekly"}, "call_opener": {"opener": ["A", "B"]})")));
        rig.vm->setCallId(7);
        QVERIFY(QTest::qWaitFor([&] { return rig.vm->state() == u"brief"; }, kWaitMs));

        struct Start
        {
            qint64 callId;
            std::optional<QString> title;
            std::optional<QString> opener;
        };
        QList<Start> starts;
        std::optional<QString> refusal = QStringLiteral("Allow the microphone to start a call.");
        BriefServices services;
        services.startPreparedCall
            = [&](qint64 id, const std::optional<QString> &title, const std::optional<QString> &opener) {
                  starts.append({id, title, opener});
                  return refusal;
              };
        BriefServices::set(services);
        QSignalSpy closes(rig.vm.get(), &CallBriefViewModel::closeRequested);
        rig.vm->joinLiveCoach();
        QCOMPARE(closes.size(), 0);
        QCOMPARE(rig.vm->joinError(), *refusal);
        refusal.reset();
        rig.vm->joinLiveCoach();
        QCOMPARE(closes.size(), 1);
        QCOMPARE(rig.vm->joinError(), QString());
        QCOMPARE(starts.size(), 2);
        QCOMPARE(starts[1].callId, 7);
        QCOMPARE(starts[1].title, QStringLiteral("Weekly"));
        QCOMPARE(starts[1].opener, QStringLiteral("A"));
    }

    // "Reconnect Integration" opens the settings page's integrations (not the
    // audio devices) and leaves the brief.
    void reconnectOpensIntegrations()
    {
        dashboard::DashboardState state;
        state.setSelectedBriefCallId(7);
        state.setSelectedCallId(3);
        CallBriefViewModel vm;
        vm.reconnectIntegration(&state);
        QCOMPARE(state.tab(), dashboard::DashboardTab::Settings);
        QCOMPARE(state.settingsPage(), QStringLiteral("integrations"));
        QVERIFY(!state.selectedBriefCallId());
        QVERIFY(!state.selectedCallId());
    }

    // Only http(s) addresses reach the browser.
    void linksOpenOnlyWebAddresses()
    {
        QList<QUrl> opened;
        BriefServices services;
        services.openUrl = [&](const QUrl &url) {
            opened.append(url);
        };
        BriefServices::set(services);
        CallBriefViewModel vm;
        QVERIFY(vm.openLink(QStringLiteral("https://acme.com")));
        QVERIFY(!vm.openLink(QStringLiteral("file:///etc/passwd")));
        QVERIFY(!vm.openLink(QStringLiteral("parleyhound://oauth?code=1")));
        QCOMPARE(opened, (QList<QUrl> {QUrl(QStringLiteral("https://acme.com"))}));
    }
};

QTEST_MAIN(TestCallBriefViewModel)
#include "tst_callbriefviewmodel.moc"
