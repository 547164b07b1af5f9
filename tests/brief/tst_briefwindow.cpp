// The brief feature's screens in the dashboard's detail pane, offscreen,
// against the development backend: a brief that loads, then refreshes itself
// from preparing to ready, "Join Live Coach" refused and started, "Reconnect
// Integration", the error state and Escape; the home panel with the backend's
// meetings and a card's "View Prep", and its loading, connect, error and empty
// looks; a crafted link that reaches nobody; the calendar picker and its
// exits; the readiness nudge and each look of a meeting card on their own; and
// the new-call dialog (empty, filled with and without research, Tab, the
// values that reach the start). Pictures of each state go to
// build/screenshots/brief; a blank picture or any QML warning fails.

#include "brief/BriefFixture.h"
#include "brief/BriefRules.h"
#include "brief/BriefServices.h"
#include "brief/Feature.h"
#include "brief/SharpenModel.h"
#include "capture/PermissionService.h"
#include "core/Clock.h"
#include "dashboard/AppShell.h"
#include "design/Theme.h"
#include "integrations/CalendarFixture.h"
#include "integrations/CalendarViewModel.h"
#include "livecall/LiveCallState.h"
#include "onboarding/OnboardingState.h"
#include "platform/UserDefaults.h"
#include "shell/AppEvents.h"
#include "support/FeatureScreens.h"
#include "support/LogRecorder.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace ph;
using devserver::Reply;
using test::QmlWarnings;

namespace {

// Upper bound in real milliseconds for one awaited condition. A wait returns as soon as its
// condition holds, so the full ten seconds pass only when a check is about to fail.
constexpr int kWaitMs = 10'000;

// The readiness nudge and a meeting card in each of its looks, on their own.
constexpr char kPieces[] = R"(
import QtQuick
import Parleyhound.Brief
import Parleyhound.Design

Rectangle {
    id: root
    required property SharpenModel hearing
    required property SharpenModel business
    required property string meetLogo
    width: 380
    height: pieces.implicitHeight + 20
    color: Theme.phShellCard
    Column {
        id: pieces
        x: 10
        y: 10
        width: 360
        spacing: 10
        SharpenPanel { objectName: "nudge:hearing"; width: parent.width; model: root.hearing }
        SharpenPanel { objectName: "nudge:business"; width: parent.width; model: root.business }
        Repeater {
            model: ["prepare", "preparing", "researching", "prepared", "preparedLive", "viewOnly", "failed",
                    "reconnect", "noPrep", "none"]
            delegate: TimelineEventCard {
                required property string modelData
                objectName: "card:" + modelData
                width: pieces.width
                title: modelData === "none" ? "Team stand-up"
                                            : "Northwind discovery call with the whole buying committee and legal"
                initials: "DL"
                platformLabel: modelData === "none" ? "Harbour room" : "Google Meet"
                platformLogo: modelData === "none" ? "" : root.meetLogo
                isNow: modelData === "preparedLive"
                column: modelData
            }
        }
    }
}
)";

// The backend's meetings of the day: one prepared, one not.
nlohmann::json dayEvents()
{
    // e1 carries a call whose preparation is complete, and its call_id 101 is what "View Prep"
    // must open. e2 has no call, so it is the meeting that "Prepare Now" acts on. Both start after
    // the 09:00 UTC that initTestCase() puts on the clock, on the same date.
    return nlohmann::json::array(
        {{{"event_id", "e1"},
          {"title", "Northwind discovery"},
          {"start_time", "2025-03-04T10:00:00Z"},
          {"end_time", "2025-03-04T10:30:00Z"},
          {"source", "google"},
          {"meeting_link", "https://meet.google.com/abc-defg-hij"},
          {"organizer", {{"name", "Dana Lee"}}},
          {"parley_hound_call",
           {{"call_id", 101}, {"call_preparation_status", "s3_preparation_complete"}, {"please_wait_lock", false}}}},
         {{"event_id", "e2"},
          {"title", "Acme pricing"},
          {"start_time", "2025-03-04T13:00:00Z"},
          {"end_time", "2025-03-04T13:30:00Z"},
          {"source", "google"},
          {"meeting_link", "https://zoom.us/j/1"}}});
}

// The arguments of one start from the new-call dialog, kept as the service received them so that
// newCallDialog() can compare them with what was typed.
struct NewCall
{
    QString name;
    QString website;
    QString context;
    bool research;
};

} // namespace

// The backend, the integration manager and the calendar live for the whole run, while show() gives
// a test a new shell and window. A test that changes the backend's routes or the panel's calendar
// must therefore put them back for the tests after it.
class TestBriefWindow : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    // The order of these members matters: they are destroyed from the last to the first, so the
    // window goes before the shell it shows, the calendar before its manager, and the fixture with
    // the server and the clock after them.
    std::unique_ptr<test::CalendarFixture> m_fx;
    std::unique_ptr<integrations::IntegrationManager> m_manager;
    std::unique_ptr<integrations::CalendarViewModel> m_calendar;
    integrations::CalendarViewModel *m_panelCalendar = nullptr; // the panel's day model, when not m_calendar
    livecall::LiveCallState m_live;
    std::unique_ptr<dashboard::AppShell> m_shell;
    std::unique_ptr<QQuickView> m_view;
    // The answer of the fake startPreparedCall: a text refuses the call with that reason, an empty
    // optional lets it start.
    std::optional<QString> m_refusal;
    // Call ids in the order "Join Live Coach" asked for them, refused attempts included.
    QList<qint64> m_starts;
    QList<NewCall> m_newCalls;

    dashboard::DashboardState &dash() { return *m_shell->dashState(); }
    // Finds an item by its objectName among those on view. Null therefore means hidden as well as
    // absent, and the tests use it for both: to wait for a screen and to check that one has gone.
    QQuickItem *item(const QString &name) const { return test::findVisibleItem(m_view->contentItem(), name); }

    void show()
    {
        // The old window must go before the next line replaces the shell, because its QML holds
        // that shell as a plain pointer.
        m_view.reset();
        m_shell = std::make_unique<dashboard::AppShell>(false, &m_fx->app.auth, shell::MonitoringHooks {});
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // Initial properties are applied when the root object is created, so they have to be set
        // before setSource().
        m_view->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(m_shell.get())}});
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1200, 800);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Dashboard/DetailContent.qml")));
        QVERIFY(m_view->rootObject());
        m_view->show();
        // Key presses and activeFocusItem() depend on an active window, so being exposed is not
        // enough for the Escape, Tab and typing steps.
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }

    void click(const QString &name)
    {
        // The waiting lambda fills this in, so the item that ended the wait is the one that gets
        // clicked.
        QQuickItem *target = nullptr;
        QVERIFY2(QTest::qWaitFor([&] { return (target = item(name)) != nullptr; }, kWaitMs), qPrintable(name));
        // The click is a real mouse event at the item's middle in window coordinates: an item of
        // 40 by 20 at (100, 50) is pressed at (120, 60). Something lying over that point would
        // take the click instead.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    void type(const QString &text)
    {
        // The keys go to whatever holds the focus, so the caller has to place it first. toLatin1()
        // turns a character outside Latin-1 into 0, which limits the text to Latin-1.
        for (const QChar c : text)
            QTest::keyClick(m_view.get(), c.toLatin1());
    }

    void picture(const QString &name)
    {
        // qWait() keeps the event loop running, so updates set off by the step before can reach
        // the screen before the grab.
        QTest::qWait(300);
        const QImage image = m_view->grabWindow();
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        const QString dir = test::screenshotDir() + QStringLiteral("/brief");
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + u'/' + name + QStringLiteral(".png")));
        // Checked after the picture is saved, so the file is there to look at when a warning fails
        // the test. The list holds what came up since init() cleared it, not just what this
        // picture caused.
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    // The part of `window`'s picture that `item` covers, as <name>.png.
    static void pictureOf(QQuickWindow &window, QQuickItem *item, const QString &name)
    {
        QVERIFY2(item, qPrintable(name));
        const QImage whole = window.grabWindow();
        // The grabbed image is in device pixels, the item's geometry in logical ones. At a ratio
        // of 2, an item at (10, 10) of 360 by 80 is cut out at (20, 20) with 720 by 160 pixels;
        // toAlignedRect() rounds outwards, so a fractional edge is kept.
        const qreal ratio = whole.devicePixelRatio();
        const QRectF area(item->mapToScene(QPointF(0, 0)), item->size());
        const QImage image = whole.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect());
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        const QString dir = test::screenshotDir() + QStringLiteral("/brief");
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + u'/' + name + QStringLiteral(".png")));
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    // A minimal brief reply. `extra` lands just before the closing brace, so it must be empty or
    // start with a comma, as the prep_failure part in reconnectErrorAndEscape() does.
    static QByteArray brief(qint64 id, const char *status, bool ready, bool failed, const char *extra = "")
    {
        // The id is filled in first; the second arg() then fills %2 to %5 in one pass, so a
        // percent sign inside the status or `extra` is not taken for a placeholder.
        return QStringLiteral(R"({"call_id": %1, "call_preparation_status": "%2", "is_ready": %3, "is_failed": %4%5})")
            .arg(id)
            .arg(QString::fromUtf8(status), ready ? "true" : "false", failed ? "true" : "false",
                 QString::fromUtf8(extra))
            .toUtf8();
    }

private slots:
    void initTestCase()
    {
        // Fixes how dates and times are written, so the pictures do not depend on the machine's
        // locale. It affects QLocale objects created from here on, hence its place at the top.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QVERIFY(design::registerBundledFonts() > 0);
        m_fx = std::make_unique<test::CalendarFixture>();
        QVERIFY(m_fx->start());
        // An hour before e1 and four hours before e2, so both meetings are still ahead. The clock
        // moves when a test advances it, not with real time.
        m_fx->clock.setNow(QDateTime(QDate(2025, 3, 4), QTime(9, 0), QTimeZone::utc()));
        Clock::setShared(&m_fx->clock);
        test::registerFeatureScreens(m_fx->app.auth, &brief::registerFeature);

        // The backend's answers are set before anything is fetched, since the statuses and the day
        // loaded below are what the later tests start from.
        m_fx->routes().setConnected(QStringLiteral("google_calendar"), true);
        m_fx->routes().setEvents(dayEvents());
        m_manager = m_fx->manager();
        // The statuses are in before the calendar is configured with this manager, so its first
        // load already finds Google connected.
        QVERIFY(m_fx->run([&](auto done) { m_manager->fetchStatuses(done); }));
        m_calendar = std::make_unique<integrations::CalendarViewModel>(&m_fx->clock);
        m_calendar->setLocalCalendar(nullptr);
        m_calendar->configure(*m_fx->client, m_manager.get());
        QVERIFY(QTest::qWaitFor([&] { return m_calendar->loadedDay().has_value(); }, kWaitMs));

        brief::BriefServices services;
        // Asked at call time rather than stored, which lets panelStates() put its own calendar in
        // place before show().
        services.calendar = [this] {
            return m_panelCalendar ? m_panelCalendar : m_calendar.get();
        };
        services.liveCall = [this] {
            return &m_live;
        };
        // The id is recorded before the answer is given, so a refused attempt counts too. The
        // title and the opener are ignored here.
        services.startPreparedCall = [this](qint64 id, const std::optional<QString> &, const std::optional<QString> &) {
            m_starts.append(id);
            return m_refusal;
        };
        services.startNewCall
            = [this](const QString &name, const QString &website, const QString &context, bool research) {
                  m_newCalls.append({name, website, context, research});
              };
        // Does nothing, so a link followed during the run opens no browser; copyText below
        // likewise leaves the clipboard alone.
        services.openUrl = [](const QUrl &) {
        };
        services.copyText = [](const QString &) {
        };
        brief::BriefServices::set(services);
    }

    void cleanupTestCase()
    {
        // The window goes first, while the services and the clock its screens may use are still
        // there. The services capture this object and the shared clock belongs to the fixture, so
        // both are withdrawn before the members are destroyed.
        m_view.reset();
        brief::BriefServices::set({});
        Clock::setShared(nullptr);
    }

    // Warnings are counted per test, so one raised in an earlier test does not fail the next.
    void init() { QmlWarnings::seen().clear(); }

    void briefRefreshesItselfAndJoins()
    {
        show();
        const QString path = QStringLiteral("/api/calls/101/brief/");
        // The first answer comes late: the brief shows that it is loading.
        Reply late = Reply::json(200, brief(101, "s1_preparing_context", false, false));
        // This delay is real time at the server, not time on the manual clock. It has to outlast
        // the wait for the spinner and the 300 ms that picture() takes.
        late.delay = std::chrono::milliseconds(1500);
        m_fx->app.server.enqueue("GET", path, late);
        dash().setSelectedBriefCallId(101);
        QVERIFY(QTest::qWaitFor([&] { return item(QStringLiteral("briefSpinner")) != nullptr; }, kWaitMs));
        picture(QStringLiteral("brief-loading"));
        QVERIFY(QTest::qWaitFor([&] { return item(QStringLiteral("preparingBanner")) != nullptr; }, kWaitMs));
        QVERIFY(!item(QStringLiteral("joinLiveCoach"))->property("enabled").toBool());
        picture(QStringLiteral("brief-preparing"));

        // The brief is ready: 12 s later it shows, whole.
        m_fx->app.server.enqueue("GET", path, Reply::json(200, test::fullBrief()));
        // The refresh runs on the manual clock, so the 12 s pass at once. The ready brief has to
        // be queued before this step, because the step is what sends the request.
        m_fx->clock.advance(std::chrono::seconds(12));
        // The button is already on view, disabled, while the brief is being prepared, so the wait
        // looks at its enabled property and not at its presence.
        QVERIFY(QTest::qWaitFor([&] { return item(QStringLiteral("joinLiveCoach"))->property("enabled").toBool(); },
                                kWaitMs));
        QVERIFY(!item(QStringLiteral("preparingBanner")));
        QVERIFY(item(QStringLiteral("sourcesSection")));
        picture(QStringLiteral("brief-ready"));

        // Refused: the reason shows and the brief stays.
        m_refusal = QStringLiteral("Allow the microphone to start a call.");
        click(QStringLiteral("joinLiveCoach"));
        QVERIFY(QTest::qWaitFor([&] { return item(QStringLiteral("joinError")) != nullptr; }, kWaitMs));
        QCOMPARE(dash().selectedBriefCallId(), 101);
        picture(QStringLiteral("brief-refused"));

        // Started: the brief closes.
        m_refusal.reset();
        click(QStringLiteral("joinLiveCoach"));
        QVERIFY(QTest::qWaitFor([&] { return !dash().selectedBriefCallId(); }, kWaitMs));
        // Both clicks reached the service with the same id: the first was refused, the second
        // started the call.
        QCOMPARE(m_starts, (QList<qint64> {101, 101}));
    }

    void reconnectErrorAndEscape()
    {
        show();
        m_fx->app.server.enqueue(
            "GET", QStringLiteral("/api/calls/102/brief/"),
            Reply::json(
                200,
                brief(
                    102, "refresh_token_expired", false, true,
                    R"(, "prep_failure": {"status": "refresh_token_expired", "message": "Reconnect your calendar."})")));
        dash().setSelectedBriefCallId(102);
        QVERIFY(QTest::qWaitFor([&] { return item(QStringLiteral("reconnectIntegration")) != nullptr; }, kWaitMs));
        picture(QStringLiteral("brief-reconnect"));
        click(QStringLiteral("reconnectIntegration"));
        QVERIFY(QTest::qWaitFor([&] { return !dash().selectedBriefCallId(); }, kWaitMs));
        QCOMPARE(dash().tab(), dashboard::DashboardTab::Settings);
        QCOMPARE(dash().settingsPage(), QStringLiteral("integrations"));

        // The dashboard is still on Settings from the step above, so this also shows that picking
        // a call brings up the brief from another tab.
        m_fx->app.server.enqueue("GET", QStringLiteral("/api/calls/103/brief/"), Reply::json(500, "{}"));
        dash().setSelectedBriefCallId(103);
        QVERIFY(QTest::qWaitFor([&] { return item(QStringLiteral("briefError")) != nullptr; }, kWaitMs));
        picture(QStringLiteral("brief-error"));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !dash().selectedBriefCallId(); }, kWaitMs));
    }

    void panelListsTheMeetings()
    {
        show();
        dash().setTab(dashboard::DashboardTab::Ask);
        QVERIFY(QTest::qWaitFor([&] { return item(QStringLiteral("card:e1")) != nullptr; }, kWaitMs));
        QVERIFY(item(QStringLiteral("card:e2")));
        picture(QStringLiteral("panel"));

        // A crafted link handed to the application reaches no exchange.
        shell::AppEvents::instance().openUrl(
            QUrl(QStringLiteral("parleyhound://oauth-callback?code=stolen&state=forged")));
        // There is no event to wait for when nothing should happen, so a fixed pause gives a wrong
        // exchange the time to reach the backend before the count is read.
        QTest::qWait(200);
        QCOMPARE(m_fx->exchanges(), 0);

        // "Prepare Now" asks the backend to prepare the meeting; the day reloads.
        const QString prepare = QStringLiteral("/api/calls/prepare-from-meeting/");
        click(QStringLiteral("prepareNow"));
        // The request is awaited first because the calendar is idle before it as well: the wait
        // below could otherwise pass before the preparation has begun.
        QVERIFY(QTest::qWaitFor([&] { return m_fx->requests("POST", prepare) == 1; }, kWaitMs));
        QVERIFY(QTest::qWaitFor(
            [&] {
                // No load running, no meeting marked as preparing and the card on view: together
                // they mean the reload is over, so the next click lands on a settled list.
                return !m_calendar->isLoading() && m_calendar->preparingMeetingIds().isEmpty()
                    && item(QStringLiteral("card:e1"));
            },
            kWaitMs));

        click(QStringLiteral("viewPrep"));
        QVERIFY(QTest::qWaitFor([&] { return dash().selectedBriefCallId() == 101; }, kWaitMs));
        QCOMPARE(m_shell->navHistory()->current()->briefCallId, 101);
    }

    // The calendar picker over the window, and each of its exits: "Cancel",
    // the backdrop, Escape, and a provider, which starts that connection.
    void providerPickerExits()
    {
        show();
        dash().setTab(dashboard::DashboardTab::Ask);
        QVERIFY(QTest::qWaitFor([&] { return item(QStringLiteral("card:e1")) != nullptr; }, kWaitMs));
        // Opens the picker through the calendar's own flag. Each exit closes it, so every step
        // below has to open it again.
        const auto open = [&] {
            m_calendar->setShowProviderPicker(true);
            return QTest::qWaitFor([&] { return item(QStringLiteral("provider:google")) != nullptr; }, kWaitMs);
        };
        // Checks the flag and the screen together, since either could change without the other.
        const auto closed = [&] {
            return QTest::qWaitFor(
                [&] { return !m_calendar->showProviderPicker() && !item(QStringLiteral("provider:google")); }, kWaitMs);
        };

        QVERIFY(open());
        picture(QStringLiteral("picker"));
        click(QStringLiteral("pickerCancel"));
        QVERIFY(closed());

        QVERIFY(open());
        // A point near the window's top left corner, off the picker itself, so the backdrop gets
        // the click.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(closed());

        QVERIFY(open());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QVERIFY(closed());

        QVERIFY(open());
        click(QStringLiteral("provider:outlook"));
        QVERIFY(closed());
        // "Cancel" closes the picker too, so the closing alone proves nothing; the manager must
        // also name the provider that was clicked.
        QCOMPARE(m_manager->connectorProvider(), records::IntegrationProvider::OutlookCalendar);
    }

    // The panel's other looks, each over a day model of its own: still
    // checking the calendar, no calendar linked, a calendar that reported an
    // error with no meetings, and a linked calendar with none.
    void panelStates_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("sourceError");
        QTest::addColumn<QString>("shown");
        // This calendar is never configured, so it has nothing to load from and stays in its
        // loading look; the connected value does not decide the outcome.
        QTest::newRow("loading") << false << true << QString() << QStringLiteral("panelLoading");
        QTest::newRow("connect") << true << false << QString() << QStringLiteral("connectCalendar");
        // Differs from the "empty" row in the reported error alone: with no meetings in either,
        // that error is what turns the empty look into the one offering another try.
        QTest::newRow("error") << true << true << QStringLiteral("Token has been expired or revoked.")
                               << QStringLiteral("tryAgain");
        QTest::newRow("empty") << true << true << QString() << QStringLiteral("panelEmpty");
    }
    void panelStates()
    {
        QFETCH(bool, configured);
        QFETCH(bool, connected);
        QFETCH(QString, sourceError);
        QFETCH(QString, shown);
        auto &routes = m_fx->routes();
        routes.setConnected(QStringLiteral("google_calendar"), connected);
        routes.setEvents(nlohmann::json::array());
        routes.setSourceErrors(sourceError, QString());
        // A manager of its own, because m_manager keeps the statuses fetched in initTestCase() and
        // would not know the state this row sets.
        const auto manager = m_fx->manager();
        integrations::CalendarViewModel calendar(&m_fx->clock);
        calendar.setLocalCalendar(nullptr);
        // Runs at every exit, a failed check included, and before `calendar` and `manager` are
        // destroyed because it is declared after them. The window goes first since it shows this
        // calendar; then the shared calendar and the backend's usual answers are put back for the
        // tests that follow.
        const auto restore = qScopeGuard([&] {
            m_view.reset();
            m_panelCalendar = nullptr;
            routes.setConnected(QStringLiteral("google_calendar"), true);
            routes.setEvents(dayEvents());
            routes.setSourceErrors(QString(), QString());
        });
        if (configured) {
            QVERIFY(m_fx->run([&](auto done) { manager->fetchStatuses(done); }));
            calendar.configure(*m_fx->client, manager.get());
        }
        // Must come before show(), as the panel gets its calendar through the service while the
        // window is being built.
        m_panelCalendar = &calendar;

        show();
        dash().setTab(dashboard::DashboardTab::Ask);
        QVERIFY(QTest::qWaitFor([&] { return item(shown) != nullptr; }, kWaitMs));
        picture(QStringLiteral("panel-") + QString::fromLatin1(QTest::currentDataTag()));
    }

    // The nudge and every look of a meeting card, each in a picture of its own.
    void cardsAndNudgeOnTheirOwn()
    {
        // Kept in memory, so the user's own settings are neither read nor changed. With the
        // microphone alone granted the nudge asks for hearing; with the audio tap and the
        // enrolment done as well, it moves on to business.
        platform::UserDefaults micOnly {platform::UserDefaults::memoryStore()};
        micOnly.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        platform::UserDefaults noReport {platform::UserDefaults::memoryStore()};
        noReport.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        noReport.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), true);
        noReport.set(QString::fromLatin1(onboarding::OnboardingState::kEnrollmentDoneKey), true);
        brief::SharpenModel hearing(&micOnly);
        brief::SharpenModel business(&noReport);
        QCOMPARE(hearing.capabilityId(), QStringLiteral("hearing"));
        QCOMPARE(business.capabilityId(), QStringLiteral("business"));

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view.engine());
        component.setData(kPieces, QUrl(QStringLiteral("file:briefpieces.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The root's properties are declared required, so they have to be passed at creation;
        // setting them afterwards would be too late.
        QObject *root = component.createWithInitialProperties(
            {{QStringLiteral("hearing"), QVariant::fromValue(&hearing)},
             {QStringLiteral("business"), QVariant::fromValue(&business)},
             {QStringLiteral("meetLogo"), brief::platformLogoSource(QStringLiteral("google_meet_icon"))}});
        QVERIFY(root);
        view.setContent(QUrl(), &component, root);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(QQuickTest::qWaitForPolish(&view)); // the cards laid out where the pictures cut them

        const auto named = [&](const QString &name) {
            return test::findVisibleItem(view.contentItem(), name);
        };
        pictureOf(view, named(QStringLiteral("nudge:hearing")), QStringLiteral("nudge-hearing"));
        pictureOf(view, named(QStringLiteral("nudge:business")), QStringLiteral("nudge-business"));
        // These names must match the Repeater's model in kPieces. One that is missing there finds
        // no item, and pictureOf() fails with that picture's name.
        for (const char *look : {"prepare", "preparing", "researching", "prepared", "preparedLive", "viewOnly",
                                 "failed", "reconnect", "noPrep", "none"}) {
            const QString name = QString::fromLatin1(look);
            pictureOf(view, named(QStringLiteral("card:") + name), QStringLiteral("card-") + name);
        }
    }

    void newCallDialog()
    {
        show();
        // Records from before the dialog opens, so the check at the end covers the typing and the
        // start: the prospect's name must not appear in the log.
        test::LogRecorder log;
        dash().setShowNewCall(true);
        QVERIFY(QTest::qWaitFor([&] { return item(QStringLiteral("newCallModal")) != nullptr; }, kWaitMs));
        QVERIFY(!item(QStringLiteral("newCallSubmit"))->property("enabled").toBool());
        picture(QStringLiteral("new-call-empty"));
        // The dialog puts the focus in the name field by itself, and not necessarily at once.
        // Typing before that would send the first letters elsewhere.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return m_view->activeFocusItem()
                    && m_view->activeFocusItem()->objectName() == QLatin1String("prospectName");
            },
            kWaitMs));
        type(QStringLiteral("Ana Ruiz"));
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QCOMPARE(m_view->activeFocusItem()->objectName(), QStringLiteral("companyWebsite"));
        // The capitals and the path are deliberate: the website must reach the start exactly as
        // typed.
        type(QStringLiteral("HTTPS://acme.com/x"));
        picture(QStringLiteral("new-call-research"));
        // Research is on when the dialog opens, so this one click turns it off, and the start must
        // receive false.
        click(QStringLiteral("researchSwitch"));
        picture(QStringLiteral("new-call"));
        click(QStringLiteral("newCallSubmit"));
        QVERIFY(QTest::qWaitFor([&] { return !dash().showNewCall(); }, kWaitMs));
        QCOMPARE(m_newCalls.size(), 1);
        QCOMPARE(m_newCalls[0].name, QStringLiteral("Ana Ruiz"));
        QCOMPARE(m_newCalls[0].website, QStringLiteral("HTTPS://acme.com/x"));
        // Nothing was typed into the context, and it arrives as an empty string.
        QCOMPARE(m_newCalls[0].context, QString());
        QVERIFY(!m_newCalls[0].research);
        QVERIFY(!log.contains(QStringLiteral("Ana Ruiz")));

        // Opened again: empty, research on; Escape closes it.
        dash().setShowNewCall(true);
        QVERIFY(QTest::qWaitFor([&] { return item(QStringLiteral("newCallModal")) != nullptr; }, kWaitMs));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !dash().showNewCall(); }, kWaitMs));
    }
};

PH_OWN_FOLDERS_TEST_MAIN(TestBriefWindow)
#include "tst_briefwindow.moc"
