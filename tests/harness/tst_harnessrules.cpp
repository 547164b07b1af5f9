// The harnesses' rules that need no window or process: the switches, the
// fixture data, the routes and the verdict lines.

#include "chat/ChatHistoryStore.h"
#include "core/Clock.h"
#include "harness/CallFixtures.h"
#include "harness/ChatFixtures.h"
#include "harness/DiarizerSelfTest.h"
#include "harness/Env.h"
#include "harness/HarnessOutput.h"
#include "harness/MenuBarProbe.h"
#include "harness/OnboardingWalk.h"
#include "harness/preview/boards/FixtureCues.h"
#include "harness/preview/FixtureRoutes.h"
#include "harness/preview/PreviewShot.h"
#include "harness/RecorderSelfTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <sys/stat.h>

using namespace ph;
using namespace ph::harness;
using namespace std::chrono_literals;
using Tab = dashboard::DashboardTab;

namespace {

// setSwitches clears exactly these names. A switch that a test sets but that is missing here would
// leak into later rows, and a value from the developer's own shell would survive.
const char *const kSwitches[] = {
    "PH_SURFACE_PREVIEW",  "PH_SURFACE_PREVIEW_FIXTURE", "PH_SURFACE_PREVIEW_TAB", "PH_SURFACE_PREVIEW_EXPANDED",
    "PH_ORVO_SELFTEST",    "PH_MENUBAR_PROBE",           "PH_SURFACE_COMMITMENTS", "PH_ASK_PROBE",
    "PH_ORVO_RESUMMARIZE", "PH_ORVO_AUTOSTART",          "PH_ONBOARDING_WALK",
};

// Sets "NAME=value" entries ("NAME" alone: absent) after clearing every switch.
void setSwitches(const QStringList &entries)
{
    for (const char *name : kSwitches)
        qunsetenv(name);
    for (const QString &entry : entries) {
        // The split is at the first equals sign and nothing is trimmed: "PH_SURFACE_PREVIEW= orvo"
        // sets the value " orvo". "NAME=" sets an empty value, which is different from the absent
        // switch that "NAME" alone leaves.
        const qsizetype equals = entry.indexOf(u'=');
        if (equals >= 0)
            qputenv(entry.left(equals).toLatin1().constData(), entry.mid(equals + 1).toUtf8());
    }
}

// "none" stands for an empty optional, so that a failed comparison prints a readable word.
QString tabText(std::optional<Tab> tab)
{
    return tab ? dashboard::tabKey(*tab) : QStringLiteral("none");
}

} // namespace

class HarnessRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row as well as after each plain test, so switches do not
    // outlive a row even when a check in it failed.
    void cleanup() { setSwitches({}); }

    // The rows pin exact matching of names and values, and show which parts of a route name are
    // read even when the route itself is not active.
    void previewSwitches_data()
    {
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("route");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("routeTab");
        QTest::addColumn<QString>("subPage");
        // In both id columns 0 stands for "no id", because the test reads the optionals with
        // value_or(0). The fixture ids start at 1, so the two cannot be confused.
        QTest::addColumn<qint64>("insightsId");
        QTest::addColumn<qint64>("briefId");

        // The order of the arguments is the order of the columns above. The text arguments become
        // QStrings here, since the columns are declared with that type.
        const auto row = [](const char *tag, QStringList env, bool enabled, bool route, bool live, const char *tab,
                            const char *routeTab, const char *subPage, qint64 insights, qint64 brief) {
            QTest::newRow(tag) << env << enabled << route << live << QString::fromLatin1(tab)
                               << QString::fromLatin1(routeTab) << QString::fromLatin1(subPage) << insights << brief;
        };
        row("absent", {}, false, false, false, "none", "none", "", 0, 0);
        // Values are compared exactly: another case, a space on either side, "true" or an empty
        // value leaves the preview off.
        row("upper case", {"PH_SURFACE_PREVIEW=ORVO"}, false, false, false, "none", "none", "", 0, 0);
        row("leading space", {"PH_SURFACE_PREVIEW= orvo"}, false, false, false, "none", "none", "", 0, 0);
        row("true", {"PH_SURFACE_PREVIEW=true"}, false, false, false, "none", "none", "", 0, 0);
        row("1 with a space", {"PH_SURFACE_PREVIEW=1 "}, false, false, false, "none", "none", "", 0, 0);
        row("empty", {"PH_SURFACE_PREVIEW="}, false, false, false, "none", "none", "", 0, 0);
        row("root board", {"PH_SURFACE_PREVIEW=1"}, true, false, false, "none", "none", "", 0, 0);
        row("aide", {"PH_SURFACE_PREVIEW=aide"}, true, false, false, "none", "none", "", 0, 0);
        // Without the preview switch this is not an active route, yet the route's tab is still
        // read from the name as "calls". Code that asks for the tab must check isFixtureRoute
        // itself if that matters.
        row("route without preview", {"PH_SURFACE_PREVIEW_FIXTURE=dashboard-meetings"}, false, false, false, "none",
            "calls", "", 0, 0);
        row("dashboard", {"PH_SURFACE_PREVIEW=1", "PH_SURFACE_PREVIEW_FIXTURE=dashboard"}, true, true, false, "none",
            "none", "", 0, 0);
        // The tab switch and the tab implied by the route are two answers: the value "chat"
        // selects the tab whose key is "ask", while the plain dashboard route implies none.
        row("dashboard tab",
            {"PH_SURFACE_PREVIEW=1", "PH_SURFACE_PREVIEW_FIXTURE=dashboard", "PH_SURFACE_PREVIEW_TAB=chat"}, true, true,
            false, "ask", "none", "", 0, 0);
        row("tab case", {"PH_SURFACE_PREVIEW=1", "PH_SURFACE_PREVIEW_FIXTURE=dashboard", "PH_SURFACE_PREVIEW_TAB=Chat"},
            true, true, false, "none", "none", "", 0, 0);
        row("meetings", {"PH_SURFACE_PREVIEW=1", "PH_SURFACE_PREVIEW_FIXTURE=dashboard-meetings"}, true, true, false,
            "none", "calls", "", 0, 0);
        row("chat recents", {"PH_SURFACE_PREVIEW=1", "PH_SURFACE_PREVIEW_FIXTURE=dashboard-chat-recents"}, true, true,
            false, "none", "ask", "", 0, 0);
        // Two results come from one name: the settings tab and the page inside it.
        row("work memory", {"PH_SURFACE_PREVIEW=1", "PH_SURFACE_PREVIEW_FIXTURE=dashboard-wide-workmemory"}, true, true,
            false, "none", "settings", "workmemory", 0, 0);
        row("insights", {"PH_SURFACE_PREVIEW=1", "PH_SURFACE_PREVIEW_FIXTURE=dashboard-regular-insights"}, true, true,
            false, "none", "calls", "", 1, 0);
        // The live route opens the calls tab but gives no insights id, where the dashboard route
        // above gives 1. The tab switch set to "calls" yields no tab; the tab comes from the route
        // alone.
        row("live insights",
            {"PH_SURFACE_PREVIEW=1", "PH_SURFACE_PREVIEW_FIXTURE=live-regular-insights",
             "PH_SURFACE_PREVIEW_TAB=calls"},
            true, true, true, "none", "calls", "", 0, 0);
        // Unlike live insights, the live brief does carry a call id, and it arrives in the brief
        // column only.
        row("live brief", {"PH_SURFACE_PREVIEW=1", "PH_SURFACE_PREVIEW_FIXTURE=live-regular-brief"}, true, true, true,
            "none", "calls", "", 0, 1);
        row("recorder page", {"PH_SURFACE_PREVIEW=1", "PH_SURFACE_PREVIEW_FIXTURE=dashboard-orvocapture"}, true, true,
            false, "none", "settings", "orvo", 0, 0);
        // An unknown fixture name does not switch the preview off; it only fails to count as a
        // route.
        row("not a route", {"PH_SURFACE_PREVIEW=1", "PH_SURFACE_PREVIEW_FIXTURE=perf40"}, true, false, false, "none",
            "none", "", 0, 0);
        // Another board's name is enough to enable a route, and a chat route implies no dashboard
        // tab even though the Ask tab exists.
        row("chat route", {"PH_SURFACE_PREVIEW=ask", "PH_SURFACE_PREVIEW_FIXTURE=chat-thinking"}, true, true, false,
            "none", "none", "", 0, 0);
    }

    void previewSwitches()
    {
        QFETCH(QStringList, env);
        // The rows share one process, so Env has to read the environment at each call. A value
        // remembered from the first row would fail the following ones.
        setSwitches(env);
        QFETCH(bool, enabled);
        QCOMPARE(Env::isPreviewEnabled(), enabled);
        QFETCH(bool, route);
        QCOMPARE(Env::isFixtureRoute(), route);
        QFETCH(bool, live);
        QCOMPARE(Env::isLiveFixtureRoute(), live);
        QFETCH(QString, tab);
        QCOMPARE(tabText(Env::fixtureTab()), tab);
        QFETCH(QString, routeTab);
        QCOMPARE(tabText(Env::fixtureRouteTab()), routeTab);
        QFETCH(QString, subPage);
        QCOMPARE(Env::fixtureSubPage().value_or(QString()), subPage);
        QFETCH(qint64, insightsId);
        QCOMPARE(Env::fixtureInsightsCallId().value_or(0), insightsId);
        QFETCH(qint64, briefId);
        QCOMPARE(Env::fixtureBriefCallId().value_or(0), briefId);
    }

    // Any harness switch makes a launch that runs beside the user's copy,
    // whatever its value; other developer switches do not.
    void harnessSwitches_data()
    {
        // What counts is that the switch is present, which is why "0" and an empty value still
        // give true. The last two rows are the counterexamples, set to "1" and still not harness
        // launches.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("harness");
        QTest::newRow("none") << ""
                              << "" << false;
        QTest::newRow("ask probe, any value") << "PH_ASK_PROBE"
                                              << "0" << true;
        QTest::newRow("self-test, empty") << "PH_ORVO_SELFTEST"
                                          << "" << true;
        QTest::newRow("re-summarize") << "PH_ORVO_RESUMMARIZE"
                                      << "1" << true;
        QTest::newRow("menu-bar probe") << "PH_MENUBAR_PROBE"
                                        << "2" << true;
        QTest::newRow("not a harness switch") << "PH_ORVO_AUTOSTART"
                                              << "1" << false;
        QTest::newRow("onboarding walk is not one") << "PH_ONBOARDING_WALK"
                                                    << "1" << false;
    }

    void harnessSwitches()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, harness);
        // An empty name means no switch at all. For the empty self-test row the entry becomes
        // "PH_ORVO_SELFTEST=", which sets the variable to nothing instead of leaving it absent.
        setSwitches(name.isEmpty() ? QStringList() : QStringList {name + QLatin1Char('=') + value});
        QCOMPARE(Env::isHarnessLaunch(), harness);
    }

    // Requesting a self-test or a probe takes exactly "1", a stricter rule than the one for a
    // harness launch, which the same loop checks for the same values.
    void valueSwitches()
    {
        const struct
        {
            const char *value;
            bool selfTest;
        } cases[] = {{"1", true}, {"1 ", false}, {"true", false}, {"0", false}, {"", false}};
        for (const auto &item : cases) {
            setSwitches({QStringLiteral("PH_ORVO_SELFTEST=") + QString::fromLatin1(item.value),
                         QStringLiteral("PH_MENUBAR_PROBE=") + QString::fromLatin1(item.value)});
            QCOMPARE(Env::isRecorderSelfTestRequested(), item.selfTest);
            QCOMPARE(Env::isMenuBarProbeRequested(), item.selfTest);
            // Present whatever the value: a harness launch.
            QVERIFY(Env::isHarnessLaunch());
        }
        // This call also clears the two switches the loop set, so the launch check below speaks
        // for the expanded switch alone.
        setSwitches({QStringLiteral("PH_SURFACE_PREVIEW_EXPANDED=1")});
        QVERIFY(Env::isExpandedPreview()); // without the preview itself
        QVERIFY(!Env::isHarnessLaunch());
    }

    void fixtureCallsFollowTheClock()
    {
        // The quarter second shows that fractions are dropped: 13:15:30.250 less four hours is
        // written as 09:15:30Z, and the call ends 44 minutes later at 09:59:30Z.
        ManualClock clock(QDateTime(QDate(2026, 3, 8), QTime(13, 15, 30, 250), Qt::UTC));
        // The number is an upper limit: asking for 20 gives the five fixture calls, asking for 1
        // gives the first.
        const QList<records::CallListItem> calls = fixtureCalls(20, &clock);
        QCOMPARE(calls.size(), 5);
        for (int i = 0; i < calls.size(); ++i) {
            QCOMPARE(calls.at(i).id, i + 1);
            QCOMPARE(calls.at(i).timestamp, calls.at(i).startedAt);
        }
        QCOMPARE(calls.first().startedAt.value_or(QString()), QStringLiteral("2026-03-08T09:15:30Z"));
        QCOMPARE(calls.first().endedAt.value_or(QString()), QStringLiteral("2026-03-08T09:59:30Z"));
        // The last call lies 98 hours back: four days before is 4 March at 13:15:30, and two more
        // hours make it 11:15:30.
        QCOMPARE(calls.last().startedAt.value_or(QString()), QStringLiteral("2026-03-04T11:15:30Z"));
        QCOMPARE(calls.first().callScore(), 82.0);
        QCOMPARE(calls.first().callTitle->size(), 61);
        clock.advance(1min);
        // The start moves from 09:15:30 to 09:16:30 with the clock, so the list is built anew at
        // each call and not kept.
        QCOMPARE(fixtureCalls(1, &clock).first().startedAt.value_or(QString()), QStringLiteral("2026-03-08T09:16:30Z"));
        QCOMPARE(fixtureCalls(0, &clock).size(), 0);
        // A negative limit gives an empty list, the same as 0. It does not mean "no limit".
        QCOMPARE(fixtureCalls(-1, &clock).size(), 0);
    }

    // Three kinds of value are told apart: absent or "ok" gives six commitments, exactly "legacy"
    // gives no summary at all, and any other text gives a summary with no commitments and that
    // text as its state.
    void fixtureSummary_data()
    {
        QTest::addColumn<QVariant>("commitments"); // invalid: the switch is absent
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("state");
        QTest::newRow("unset") << QVariant() << true << 6 << "ok";
        QTest::newRow("ok") << QVariant(QStringLiteral("ok")) << true << 6 << "ok";
        QTest::newRow("legacy") << QVariant(QStringLiteral("legacy")) << false << 0 << "";
        QTest::newRow("Legacy") << QVariant(QStringLiteral("Legacy")) << true << 0 << "Legacy";
        QTest::newRow("pending") << QVariant(QStringLiteral("pending")) << true << 0 << "pending";
        // Valid but empty differs from the unset row: it yields no commitments, where an absent
        // switch yields six.
        QTest::newRow("empty") << QVariant(QStringLiteral("")) << true << 0 << "";
        // A quote in the value stays part of the state and adds no keys.
        QTest::newRow("quote") << QVariant(QStringLiteral("a\"b")) << true << 0 << "a\"b";
        // Pasted raw into JSON, this value would close its string and add a commitments list of
        // its own. A count of 0 and a state equal to the whole text prove that it was handled as
        // plain text.
        QTest::newRow("injected keys") << QVariant(
            QStringLiteral("x\", \"commitments\": [{\"action\": \"planted\"}], \"y\": \""))
                                       << true << 0 << "x\", \"commitments\": [{\"action\": \"planted\"}], \"y\": \"";
        // The value holds one backslash followed by x, which is not a valid JSON escape. It has to
        // be escaped before the summary is read back, or reading would fail.
        QTest::newRow("backslash") << QVariant(QStringLiteral("c:\\x")) << true << 0 << "c:\\x";
    }

    void fixtureSummary()
    {
        QFETCH(QVariant, commitments);
        // An invalid QVariant is turned into nullopt and a valid one into its text, so an empty
        // string still reaches the function as a value.
        const std::optional<records::CallSummary> summary
            = fixtureCallSummary(commitments.isValid() ? std::optional(commitments.toString()) : std::nullopt);
        QFETCH(bool, present);
        QCOMPARE(summary.has_value(), present);
        // For "legacy" the missing summary is the whole expectation; the dereferences below would
        // have nothing to read.
        if (!summary)
            return;
        QCOMPARE(summary->duration.value_or(QString()), QStringLiteral("31m 2s"));
        QVERIFY(summary->callContext);
        QCOMPARE(summary->callContext->keyFindings, QStringList {QStringLiteral("fixture")});
        QFETCH(int, count);
        QCOMPARE(int(summary->callContext->commitments.size()), count);
        QFETCH(QString, state);
        QCOMPARE(summary->callContext->commitmentsState.value_or(QString()), state);
    }

    void fixtureSummaryReadsTheSwitch()
    {
        // The form without an argument takes its value from PH_SURFACE_COMMITMENTS, while the form
        // with one, used in fixtureSummary, does not depend on the environment.
        setSwitches({QStringLiteral("PH_SURFACE_COMMITMENTS=legacy")});
        QVERIFY(!fixtureCallSummary());
        setSwitches({});
        QCOMPARE(fixtureCallSummary(), fixtureCallSummary(QStringLiteral("ok")));
        // The list is copied out of a temporary summary. A reference here would dangle once the
        // statement ends.
        const auto commitments = fixtureCallSummary()->callContext->commitments;
        // The fixture list covers the awkward cases on purpose of display: a quote longer than 120
        // characters, one commitment of an unknown party, and one with neither evidence nor quote.
        // Their positions are fixed, so a reordering breaks these checks.
        QCOMPARE(commitments.at(2).quote.size() > 120, true);
        QVERIFY(!commitments.at(5).evidenced && commitments.at(5).quote.isEmpty());
        QCOMPARE(commitments.at(4).party, QStringLiteral("unknown"));
    }

    // Title and size are derived from the route name separately, and the rows with unknown names
    // show that they can fall back independently of each other.
    void routes_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::newRow("regular") << "dashboard-regular"
                                 << "Full Shell 1200x760" << QSize(1200, 760);
        QTest::newRow("compact") << "dashboard-compact"
                                 << "Full Shell 900x620" << QSize(900, 620);
        QTest::newRow("one more word") << "dashboard-compact-nocal"
                                       << "Full Shell 900x620" << QSize(900, 620);
        // One extra word after "compact" keeps the compact size, two lose it: the route then gets
        // the 1200x760 default instead of 900x620.
        QTest::newRow("two more words") << "dashboard-compact-nocal-x"
                                        << "Full Shell 1200x760" << QSize(1200, 760);
        QTest::newRow("work memory") << "dashboard-wide-workmemory"
                                     << "Full Shell 1400x1040" << QSize(1400, 1040);
        QTest::newRow("restored") << "contentview-restored"
                                  << "ContentView (routed) 1200x760" << QSize(1200, 760);
        QTest::newRow("chat status") << "chat-streaming-status"
                                     << "Chat (chat-streaming-status)" << QSize(900, 300);
        QTest::newRow("chat thinking") << "chat-thinking"
                                       << "Chat (chat-thinking)" << QSize(900, 480);
        // The name is not a known chat board, so the title falls back to the shell's, but the size
        // is still one for chat. The title prints that size, 900x980.
        QTest::newRow("unknown chat") << "chat-nonsense"
                                      << "Full Shell 900x980" << QSize(900, 980);
        QTest::newRow("auth") << "auth"
                              << "Signed-out auth" << QSize(1200, 760);
        QTest::newRow("step 3 filled") << "onboarding-3-filled"
                                       << "Signed-out onboarding-3-filled" << QSize(1200, 760);
        // The title repeats the route as it was written, capitals included, even though the step
        // name is matched without regard to case.
        QTest::newRow("step name") << "onboarding-PROVE-ended"
                                   << "Signed-out onboarding-PROVE-ended" << QSize(1200, 760);
        // Positions 0 and 10 name no step, so the route is treated like an ordinary shell route
        // instead of a signed-out one.
        QTest::newRow("position 0") << "onboarding-0"
                                    << "Full Shell 1200x760" << QSize(1200, 760);
        QTest::newRow("position 10") << "onboarding-10"
                                     << "Full Shell 1200x760" << QSize(1200, 760);
        QTest::newRow("empty") << ""
                               << "Full Shell 1200x760" << QSize(1200, 760);
    }

    void routes()
    {
        QFETCH(QString, route);
        QFETCH(QString, title);
        QCOMPARE(FixtureRoutes::windowTitle(route), title);
        QFETCH(QSize, size);
        QCOMPARE(FixtureRoutes::windowSize(route), size);
    }

    void onboardingRoutes()
    {
        using onboarding::OnboardingStep;
        // The words after the step are flags: their order does not matter and repeating one is
        // harmless. The step name matches in any case, so both routes give the same step with
        // ended and filled set.
        const auto a = FixtureRoutes::onboardingRoute(QStringLiteral("onboarding-prove-ended-filled"));
        const auto b = FixtureRoutes::onboardingRoute(QStringLiteral("onboarding-Prove-filled-ended-ended"));
        QVERIFY(a && b);
        QCOMPARE(a->step, std::optional(OnboardingStep::Prove));
        QCOMPARE(b->step, a->step);
        QVERIFY(a->ended && a->filled && b->ended && b->filled && !a->ungranted && !a->fired);
        const auto permissions = FixtureRoutes::onboardingRoute(QStringLiteral("onboarding-8-ungranted"));
        QCOMPARE(permissions->step, std::optional(OnboardingStep::Permissions));
        QVERIFY(permissions->ungranted);
        // The position is read as a whole number, so "+3" is accepted as 3. "3x" is no number and
        // no step name either; it still gives a route, but one without a step.
        QCOMPARE(FixtureRoutes::onboardingRoute(QStringLiteral("onboarding-+3"))->step,
                 std::optional(OnboardingStep::ProductBuckets));
        QCOMPARE(FixtureRoutes::onboardingRoute(QStringLiteral("onboarding-3x"))->step, std::nullopt);
        QCOMPARE(FixtureRoutes::onboardingRoute(QStringLiteral("onboarding-urlentry"))->step,
                 std::optional(OnboardingStep::UrlEntry));
        // A name outside the onboarding family gives no route at all, in contrast to
        // "onboarding-3x" above, which gives a route with an empty step.
        QVERIFY(!FixtureRoutes::onboardingRoute(QStringLiteral("dashboard")));
        // The calendar state comes from a word inside the dashboard route, and a route without
        // such a word gets the ordinary events.
        QCOMPARE(FixtureRoutes::calendar(QStringLiteral("dashboard-regular-nocal")), CalendarFixture::NotConnected);
        QCOMPARE(FixtureRoutes::calendar(QStringLiteral("dashboard-quiet")), CalendarFixture::Quiet);
        QCOMPARE(FixtureRoutes::calendar(QStringLiteral("dashboard-calbroken")), CalendarFixture::SourceError);
        QCOMPARE(FixtureRoutes::calendar(QStringLiteral("dashboard")), CalendarFixture::Events);
    }

    // The text is in seconds and the result in milliseconds, so "2.5" gives 2500 ms. Text that is
    // no plain number, spaces included, falls back to 800 ms, the same as an absent switch.
    void shotDelay()
    {
        QCOMPARE(PreviewShot::delay(std::nullopt), 800ms);
        QCOMPARE(PreviewShot::delay(QStringLiteral("2.5")), 2500ms);
        QCOMPARE(PreviewShot::delay(QStringLiteral("0")), 0ms);
        QCOMPARE(PreviewShot::delay(QStringLiteral("abc")), 800ms);
        QCOMPARE(PreviewShot::delay(QStringLiteral(" 3")), 800ms);
        QCOMPARE(PreviewShot::delay(QStringLiteral("3 ")), 800ms);
        // Qt's number parser accepts "nan", so it has to be ruled out separately; it cannot be
        // converted to a number of milliseconds.
        QCOMPARE(PreviewShot::delay(QStringLiteral("nan")), 800ms);
        // A negative number is a number, so it is raised to 0 and does not fall back to 800 ms.
        QCOMPARE(PreviewShot::delay(QStringLiteral("-1")), 0ms);
    }

    // Developer output never goes through what someone else planted at its
    // path: a link (to a file or to nowhere) or a pipe is refused and left
    // as it is, its target untouched; a plain file of ours is replaced.
    void outputIsNeverWrittenThroughALink_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("written");
        QTest::newRow("nothing") << QString() << true;
        QTest::newRow("a file of ours") << QStringLiteral("file") << true;
        QTest::newRow("a link to a file") << QStringLiteral("link") << false;
        QTest::newRow("a link to nowhere") << QStringLiteral("dangling") << false;
        QTest::newRow("a pipe") << QStringLiteral("pipe") << false;
    }

    void outputIsNeverWrittenThroughALink()
    {
        QFETCH(QString, planted);
        QFETCH(bool, written);
        QTemporaryDir dir;
        // Two link targets are used: one exists and must keep its bytes, the other must not come
        // into being. Both are checked in all rows, also where nothing was planted.
        const QString target = dir.filePath(QStringLiteral("victim.txt"));
        const QString missing = dir.filePath(QStringLiteral("made-by-a-link.txt"));
        const QString path = dir.filePath(QStringLiteral("00-resume.png"));
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.write("keep me");
        victim.close();
        if (planted == QLatin1String("file")) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // The old content is longer than "picture" on purpose: if the file were overwritten
            // without being shortened, its tail would remain and the comparison below would fail.
            old.write("an older picture, longer than the new one");
        } else if (planted == QLatin1String("link")) {
            QVERIFY(QFile::link(target, path));
        } else if (planted == QLatin1String("dangling")) {
            QVERIFY(QFile::link(missing, path));
        } else if (planted == QLatin1String("pipe")) {
            // Opening a pipe for writing normally blocks until someone reads from it, and here
            // nobody does. The pipe must be recognised without such a wait, or the test would
            // hang.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        // The result is the problem, so an empty optional means success; hence the negation in the
        // next line.
        const std::optional<QString> problem = HarnessOutput::writeFile(path, "picture");
        QCOMPARE(!problem, written);
        if (written) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::ReadOnly));
            QCOMPARE(out.readAll(), QByteArray("picture"));
        }
        QFile again(target);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("keep me"));
        // exists() follows links, but this path is the link's target and not the link, so it is
        // true only if a write through the link created the file.
        QVERIFY(!QFileInfo::exists(missing));
    }

    // Without "PH_WALK_OUT" the walk writes into a new folder only this user
    // can enter, in the runtime folder, never at fixed names in a shared one.
    void walkOutputFolderIsPrivate()
    {
        QTemporaryDir runtime;
        // The runtime folder is replaced by a temporary one, so the folders made here disappear
        // with it at the end of the test.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QString first = OnboardingWalk::outputFolder(std::nullopt);
        const QString second = OnboardingWalk::outputFolder(std::nullopt);
        // The variable is removed before the first check, because a failing check returns at once
        // and would leave it pointing at a folder that is about to be deleted.
        qunsetenv("XDG_RUNTIME_DIR");
        // Two calls must give two folders: the name is made anew each time and an existing folder
        // is not reused.
        QVERIFY(!first.isEmpty() && first != second);
        for (const QString &folder : {first, second}) {
            const QFileInfo info(folder);
            QVERIFY2(info.isDir() && !info.isSymLink(), qPrintable(folder));
            // The new folder lies directly in the runtime folder, not deeper and not elsewhere.
            QCOMPARE(info.absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
            QVERIFY(info.permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            // With the line above this amounts to mode 0700: the owner may do everything, and
            // group and others have no permission at all.
            QVERIFY(!(info.permissions()
                      & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                         | QFile::ExeOther)));
        }
        // The parent folder "chosen" does not exist yet, so the call has to create the whole path.
        // A chosen folder is returned as given, with no new name added to it.
        const QString chosen = runtime.filePath(QStringLiteral("chosen/walk"));
        QCOMPARE(OnboardingWalk::outputFolder(chosen), chosen);
        QVERIFY(QFileInfo(chosen).isDir());
    }

    // The verdict depends only on the list of failures: an empty list is one PASS line, otherwise
    // a FAIL line with the count comes first and one marked line per failure follows in the order
    // they were added.
    void recorderVerdict()
    {
        QCOMPARE(RecorderSelfTest::report({}), QStringList {QStringLiteral("PH_ORVO_SELFTEST: PASS")});
        QStringList failures;
        // The first text is what was found, the second what was expected. They differ by the word
        // "captured", so one entry is added that names both, with the label in front.
        RecorderSelfTest::expect(failures, QStringLiteral("13 min · both sides"),
                                 QStringLiteral("13 min · both sides captured"),
                                 QStringLiteral("headline uses real duration + both-sides"));
        failures.append(QStringLiteral("error is not live"));
        QCOMPARE(RecorderSelfTest::report(failures),
                 (QStringList {QStringLiteral("PH_ORVO_SELFTEST: FAIL (2)"),
                               QStringLiteral("  ✗ headline uses real duration + both-sides: expected \"13 min · both "
                                              "sides captured\", got \"13 min · both sides\""),
                               QStringLiteral("  ✗ error is not live")}));
    }

    // The checks that need no sound server or recorder hold in this build.
    void recorderChecksHold()
    {
        // The checks add to one list and do not stop at the first mismatch, so a failing run
        // prints everything that is wrong.
        QStringList failures;
        RecorderSelfTest::checkElapsedLabels(failures);
        RecorderSelfTest::checkExtractiveSummary(failures);
        RecorderSelfTest::checkWidgetModes(failures);
        RecorderSelfTest::checkSignals(failures);
        RecorderSelfTest::checkEnrollmentMatching(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }

    // The value is cut at commas only. Empty parts are dropped, as in "a.wav,,b.wav", but spaces
    // are kept, since a file name may begin or end with one.
    void diarizerInputs()
    {
        QCOMPARE(DiarizerSelfTest::comparePaths(QStringLiteral("a.wav,,b.wav")),
                 (QStringList {QStringLiteral("a.wav"), QStringLiteral("b.wav")}));
        QCOMPARE(DiarizerSelfTest::comparePaths(QStringLiteral("a.wav")).size(), 1);
        QCOMPARE(DiarizerSelfTest::comparePaths(QStringLiteral(" a.wav , b.wav")),
                 (QStringList {QStringLiteral(" a.wav "), QStringLiteral(" b.wav")}));
    }

    // The meeting file names its audio: only names inside its folder are opened.
    void meetingAudioStaysBeside()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("meetings")));
        const QString folder = root.filePath(QStringLiteral("meetings"));
        // Both files exist one level above the meeting folder. A search that finds nothing below
        // therefore proves that the names were refused, not that the files were missing.
        for (const char *name : {"outside.wav", "m.analysis.wav"}) {
            QFile file(root.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFile kept(QDir(folder).filePath(QStringLiteral("kept.m4a")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        const QString meetingPath = QDir(folder).filePath(QStringLiteral("m.json"));

        DiarizerSelfTest::StoredMeeting meeting;
        // The id is also used to build file names: "../m" with ".analysis.wav" would lead to the
        // second file created above. So the id has to be checked as well as the stored audio name.
        meeting.id = QStringLiteral("../m");
        meeting.audioFileName = QStringLiteral("../outside.wav");
        QStringList looked;
        QCOMPARE(DiarizerSelfTest::findAudio(meetingPath, meeting, &looked), std::nullopt);
        // Refused names are not even recorded as looked for, so the list holds only names inside
        // the folder.
        QVERIFY(looked.isEmpty());
        meeting.audioFileName = root.filePath(QStringLiteral("outside.wav")); // an absolute path
        QCOMPARE(DiarizerSelfTest::findAudio(meetingPath, meeting), std::nullopt);
        meeting.id = QStringLiteral("m");
        meeting.audioFileName = QStringLiteral("kept.m4a");
        // The kept file is empty, so being there is enough for the search; its content is not
        // examined at this point.
        QCOMPARE(DiarizerSelfTest::findAudio(meetingPath, meeting, &looked),
                 std::optional(QDir(folder).filePath(QStringLiteral("kept.m4a"))));
        // This is the order of preference: the two files named after the meeting id come first,
        // then the name stored in the meeting. The name that was found is listed too.
        QCOMPARE(looked,
                 (QStringList {QStringLiteral("m.analysis.wav"), QStringLiteral("m.farend.wav"),
                               QStringLiteral("kept.m4a")}));
    }

    void meetingScoreLines()
    {
        using recorder::TranscriptLine;
        const QDateTime at = QDateTime::currentDateTimeUtc();
        DiarizerSelfTest::StoredMeeting meeting;
        meeting.id = QStringLiteral("m");
        // The last two numbers are the start and end of a line in milliseconds: the user speaks
        // from 0 to 3000, the far end from 3000 to 5000 in two lines.
        meeting.lines = {
            TranscriptLine::make(TranscriptLine::Speaker::Me, QStringLiteral("a"), at, 0, 3000),
            TranscriptLine::make(TranscriptLine::Speaker::Them, QStringLiteral("b"), at, 3000, 4000),
            TranscriptLine::make(TranscriptLine::Speaker::Them, QStringLiteral("c"), at, 4000, 5000),
        };
        // S1 covers the user's 3000 ms and 1000 ms of the far end; S2 only
        // 150 ms of the last line.
        const QList<recorder::SpeakerTurn> turns {{QStringLiteral("S1"), 0, 4000}, {QStringLiteral("S2"), 4850, 5000}};
        const DiarizerSelfTest::Outcome outcome = DiarizerSelfTest::scoreBody(meeting, turns, 1.25);
        QCOMPARE(outcome.status, 0);
        // S1 runs from 0 to 4000, which overlaps the user's line by 3000 ms and the far end's
        // first line by 1000 ms. That is 3000 of 4000, so 75% belongs to the larger side.
        QVERIFY2(outcome.lines.contains(QStringLiteral("[diarize-score]   S1: You=3000ms Them=1000ms → You 75% pure")),
                 qPrintable(outcome.lines.join(u'\n')));
        // S2 runs from 4850 to 5000 and lies wholly within the last line: 150 of 150 ms, or 100%.
        // It counts for the far end, so S1 is the cluster chosen for the user.
        QVERIFY(outcome.lines.contains(QStringLiteral("[diarize-score]   S2: You=0ms Them=150ms → Them 100% pure")));
        QVERIFY(outcome.lines.contains(QStringLiteral("[diarize-score] rep cluster: S1")));
        QCOMPARE(outcome.lines.last(), QStringLiteral("[diarize-score] DONE"));

        // It starts as true so that the check below proves the function cleared it.
        bool canRun = true;
        // Without times the line has no place on the time axis, so it cannot overlap a speaker's
        // turn. It is still counted as a line of the far end, which gives Them=1 but timed=0.
        meeting.lines = {TranscriptLine::make(TranscriptLine::Speaker::Them, QStringLiteral("x"), at)};
        const DiarizerSelfTest::Outcome untimed
            = DiarizerSelfTest::scoreHeader(QStringLiteral("m.json"), meeting, QStringLiteral("m.m4a"), &canRun);
        QVERIFY(!canRun);
        QCOMPARE(untimed.status, 1);
        // The header lines are still given before the reason for stopping, so the output shows
        // which meeting and audio were meant. The duration reads -1 because this meeting has none
        // set.
        QCOMPARE(untimed.lines,
                 (QStringList {QStringLiteral("[diarize-score] meeting=m audio=m.m4a  (AAC replay copy — measured "
                                              "comparable to PCM, see above)"),
                               QStringLiteral("[diarize-score] duration=-1s lines=1 You=0 Them=1 timed=0"),
                               QStringLiteral("[diarize-score] every line is untimed — nothing to align against")}));
    }

    // Seeded threads stay in memory: a rename, a saved answer or a deletion
    // leaves the chat folder as it was.
    void seededChatWritesNoFile()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        chat::ChatHistoryStore store(folder.path());
        // The listing is taken after the store was created, so it isolates what seeding and the
        // later calls do. Only names are compared, hidden ones included.
        const QStringList before
            = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QList<records::ChatThread> threads = fixtureChatThreads();
        store.seed(threads);
        store.renameThread(threads.at(1).id, QStringLiteral("Renamed in a test"));
        store.saveActiveThread(threads.first().turns, QStringLiteral("a draft"));
        store.deleteThread(threads.at(2).id);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        // Five seeded threads less the deleted one make four, so the saved answer did not add a
        // thread of its own.
        QCOMPARE(store.threads().size(), 4);
        // The renamed thread is searched by title and not by position, so the check does not
        // depend on how the store orders its threads.
        QVERIFY(std::any_of(store.threads().cbegin(), store.threads().cend(), [](const records::ChatThread &thread) {
            return thread.title == QLatin1String("Renamed in a test");
        }));
    }

    void chatFixtures()
    {
        // The half second is kept here: the thread times are compared with the clock's full time,
        // whereas fixtureCalls cuts its times to whole seconds.
        ManualClock clock(QDateTime(QDate(2026, 3, 8), QTime(13, 0, 0, 500), Qt::UTC));
        const QList<records::ChatThread> threads = fixtureChatThreads(&clock);
        QCOMPARE(threads.size(), 5);
        QCOMPARE(threads.first().title, QStringLiteral("CRM Bridge Architecture"));
        QCOMPARE(threads.first().updatedAt, clock.now().addSecs(-240));
        // 777600 s are nine days, and the 240 s of the first thread are four minutes, so the list
        // runs from fresh to old.
        QCOMPARE(threads.last().createdAt, clock.now().addSecs(-777600));
        for (const records::ChatThread &thread : threads) {
            QCOMPARE(thread.createdAt, thread.updatedAt);
            QVERIFY(thread.draft.isEmpty());
            QCOMPARE(thread.turns.size(), 2);
            QCOMPARE(thread.turns.first().role, records::ChatStoredTurn::Role::User);
            QCOMPARE(thread.turns.last().role, records::ChatStoredTurn::Role::Assistant);
        }
    }

    // Four "info" cues read back by the real cue reader; the third has no
    // evidence at all (left out, not null), and the list is built once.
    void fixtureCues()
    {
        const QList<livecoach::CueFrame> &frames = fixtureCueFrames();
        // The addresses are compared, not the contents: the second call must return the same list,
        // so references into it stay valid between calls.
        QCOMPARE(&frames, &fixtureCueFrames());
        QCOMPARE(frames.size(), 4);
        const QStringList ids {u"c1"_qs, u"c2"_qs, u"c3"_qs, u"c4"_qs};
        const QStringList types {u"signal"_qs, u"roi"_qs, u"research"_qs, u"competitor"_qs};
        for (int i = 0; i < 4; ++i) {
            const livecoach::CueFrame &frame = frames.at(i);
            QCOMPARE(frame.id, ids.at(i));
            QCOMPARE(frame.cueType.value_or(QString()), types.at(i));
            QCOMPARE(frame.severity.value_or(QString()), u"info"_qs);
            // The text a cue is read with must equal its short pill text, so the two cannot drift
            // apart in the fixture.
            QCOMPARE(frame.text, frame.pill);
            // The bounds on pill and detail are part of the fixture: a new text outside 28 to 32
            // or 72 to 120 characters fails here.
            QVERIFY(frame.pill->size() >= 28 && frame.pill->size() <= 32);
            QVERIFY(frame.detail->size() >= 72 && frame.detail->size() <= 120);
            QCOMPARE(frame.evidence.has_value(), i != 2);
        }
        // The multiplication sign is outside ASCII, so finding it as one character shows that the
        // text was decoded properly when the cues were read.
        QVERIFY(frames.at(1).detail->contains(QChar(0x00d7)));
    }

    // Local times with their offset; tomorrow's review at 10:00 less the
    // seconds past the minute.
    void calendarFixtures_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("review");
        QTest::addColumn<QString>("firstStart");
        // At 09:59:30 tomorrow's 10:00 is 24 hours and 30 seconds away. That is cut to 1440 whole
        // minutes, so the review starts at 09:59:30 the next day; the first event lies three hours
        // back, at 06:59:30.
        QTest::newRow("UTC") << QByteArray("UTC") << QDateTime(QDate(2026, 3, 8), QTime(9, 59, 30), Qt::UTC)
                             << "2026-03-09T09:59:30Z"
                             << "2026-03-08T06:59:30Z";
        // 04:29:30 UTC is 09:59:30 in this zone, 5 hours 30 minutes ahead. The local times must
        // match the UTC row, with only the written offset different.
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata")
                                 << QDateTime(QDate(2026, 3, 8), QTime(4, 29, 30), Qt::UTC)
                                 << "2026-03-09T09:59:30+05:30"
                                 << "2026-03-08T06:59:30+05:30";
    }

    void calendarFixtures()
    {
        QFETCH(QByteArray, zone);
        const QByteArray savedZone = qgetenv("TZ");
        qputenv("TZ", zone);
        // The C library keeps the zone it has read, so a change of TZ takes effect reliably only
        // after tzset(). The same pair is needed again when the zone is put back.
        tzset();
        QFETCH(QDateTime, now);
        ManualClock clock(now);
        const QList<records::CalendarEvent> events = fixtureCalendarEvents(&clock);
        // This has to be computed while the test's zone is in force, because "tomorrow at ten" is
        // a local time.
        const qint64 minutes = minutesUntilTomorrowTen(clock.now());
        // The old zone returns before the first check: a failing QCOMPARE leaves the function at
        // once, and later tests would then run in the wrong zone.
        qputenv("TZ", savedZone);
        tzset();
        QCOMPARE(minutes, 1440);
        QCOMPARE(events.size(), 8);
        // The review is the sixth event, so its id confirms the position before its start time is
        // compared.
        QCOMPARE(events.at(5).event_id, QStringLiteral("fx-6"));
        QFETCH(QString, review);
        QCOMPARE(events.at(5).start_time, review);
        QFETCH(QString, firstStart);
        QCOMPARE(events.at(0).start_time, firstStart);
        QCOMPARE(events.at(7).source.value_or(QString()), QStringLiteral("local"));
        QVERIFY(!events.at(6).meeting_link && !events.at(7).meeting_link);
        QCOMPARE(events.at(3).parley_hound_call->callPreparationStatus, QStringLiteral("s1_preparing_context"));
        QCOMPARE(events.at(3).parley_hound_call->callId, 42);
        // Only some events are tied to a call: the fourth carries call 42 in preparation, the
        // third has none. Readers of the fixture have to handle both.
        QVERIFY(!events.at(2).parley_hound_call);
    }

    void probeLines()
    {
        // The icon has no content and the menu has some, so only the menu gets the extra indented
        // line. A hidden window is listed too, with visible=false.
        StatusWindow icon {QStringLiteral("QSystemTrayIcon"), true, QRect(10, 0, 22, 22), {}};
        StatusWindow menu {QStringLiteral("OrvoMenuPopup"), false, QRect(0, 30, 340, 400),
                           StatusWindow::Content {QStringLiteral("QQuickRectangle"), QRect(0, 0, 340, 400), 3}};
        QCOMPARE(
            MenuBarProbe::lines({icon, menu}, 4),
            (QStringList {QStringLiteral("PROBE status-window: QSystemTrayIcon visible=true frame=(10, 0, 22, 22)"),
                          QStringLiteral("PROBE status-window: OrvoMenuPopup visible=false frame=(0, 30, 340, 400)"),
                          QStringLiteral("PROBE   contentView=QQuickRectangle bounds=(0, 0, 340, 400) subviews=3"),
                          QStringLiteral("PROBE total windows=4 statusItemWindows=2")}));
    }
};

// The tests run under a plain QCoreApplication without a window system, so a test that needs a
// window or an item cannot be added to this class.
QTEST_GUILESS_MAIN(HarnessRulesTest)
#include "tst_harnessrules.moc"
