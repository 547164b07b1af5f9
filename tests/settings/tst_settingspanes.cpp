// The audio devices and meeting sync panes as the settings tab shows them:
// pictures of every state (each failing on a blank picture or a QML warning,
// in build/screenshots/settings), the device lists opening, switching and
// closing on a click elsewhere, a pick from a list, the speaker's caption,
// the switch and "Sync now" against the development backend, and the way
// back to the main settings page.

#include "support/FeatureScreens.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"

#include "capture/InputDeviceSelection.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/Clock.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "design/Theme.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "devserver/SyncRoutes.h"
#include "intelligence/MeetingSyncUploader.h"
#include "intelligence/SyncFixture.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/Folders.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "settings/AudioDevicesPane.h"
#include "settings/Feature.h"
#include "settings/SyncSettingsModel.h"
#include "shell/MonitoringHooks.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using ph::test::QmlWarnings;
using platform::audio::Device;
using platform::audio::ServerState;

namespace {

// The limit for waits on a whole sync run. It leaves room for the delays of up to 2,000 ms that
// the tests set on a batch, where QTRY's own limit is 5 seconds.
constexpr int kWaitMs = 20'000;
const QString kEnabledKey = QString::fromLatin1(intelligence::kMeetingSyncEnabledKey);

// The name is the key the tests work with: the default device, the stored pick and the row
// "device:<name>" all use it. The description is the text the pane shows.
Device device(quint32 index, const QString &name, const QString &description)
{
    Device d;
    d.index = index;
    d.name = name;
    d.description = description;
    d.transport = platform::audio::Transport::Usb;
    d.channels = 2;
    return d;
}

// The sound devices each test begins with. With no pick stored, the pane falls back to the two
// defaults and shows "Built-in Microphone" and "Speakers". The order matters as well:
// audioPictures() renames sources[1] and expects that to be the headset.
ServerState machine()
{
    ServerState state;
    state.connected = true;
    state.sources = {device(1, "builtin", "Built-in Microphone"), device(2, "headset", "USB Headset"),
                     device(3, "webcam", "Webcam Microphone")};
    state.sinks = {device(1, "speakers", "Speakers"), device(2, "earpiece", "USB Headset Earpiece")};
    state.defaultSource = "builtin";
    state.defaultSink = "speakers";
    return state;
}

} // namespace

// Shows the real SettingsTab.qml with a fake audio server, defaults held in memory and an uploader
// over a temporary folder. The account lasts for the whole class, while init() renews the rest.
// State a pane should show on opening is put in place before show().
class TestSettingsPanes : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    // m_auth is constructed on this keychain and on m_authDefaults, so both stand before it:
    // members are destroyed in reverse order, which ends m_auth first.
    std::unique_ptr<platform::MemoryKeychain> m_keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults m_authDefaults {platform::UserDefaults::memoryStore()};
    std::unique_ptr<AuthManager> m_auth;
    std::unique_ptr<platform::UserDefaults> m_defaults;
    std::unique_ptr<platform::audio::FakeAudioServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualClock> m_clock;
    // The uploader's callback reads this list when it is called, so a test can add meetings after
    // makeUploader() and the next run finds them.
    QList<recorder::OrvoMeeting> m_meetings;
    std::unique_ptr<intelligence::MeetingSyncUploader> m_uploader;
    std::unique_ptr<dashboard::AppShell> m_shell;
    // Its root object is given a plain pointer to m_shell, so the view has to go before the shell.
    std::unique_ptr<QQuickView> m_view;

    platform::UserDefaults &defaults() { return *m_defaults; }
    dashboard::DashboardState &dash() { return *m_shell->dashState(); }
    QQuickItem *item(const QString &name) const { return test::findItem(m_view->contentItem(), name); }
    // Looks inside one section, for names that both sections use: "trigger", "shownName",
    // "caption" and "chevron".
    QQuickItem *in(const QString &parent, const QString &name) const { return test::findItem(item(parent), name); }
    // The object behind the pane, whose properties and signals tell the tests about the microphone
    // test and the tone. Call it once show() has found the pane, as the item is used without a
    // check.
    QObject *audio() const { return item(QStringLiteral("audioDevicesPane"))->findChild<QObject *>("devicesModel"); }

    // init() calls this for each test. The failed sync cases call it again after writing their
    // state file, so that the uploader they show was created with the file already there.
    void makeUploader()
    {
        intelligence::MeetingSyncUploader::Dependencies dependencies;
        dependencies.stateDirectory = m_dir->filePath(QStringLiteral("Sync"));
        dependencies.clock = m_clock.get();
        dependencies.defaults = m_defaults.get();
        dependencies.meetings = [this] {
            return m_meetings;
        };
        m_uploader = std::make_unique<intelligence::MeetingSyncUploader>(dependencies);
        // This comes after the assignment, which destroys the previous uploader, so that the model
        // is handed the new one.
        settings::SyncSettingsModel::installServices({m_uploader.get(), m_defaults.get(), m_clock.get()});
    }

    // Opens the settings tab directly on a pane. `subPage` is the key in the dashboard state, such
    // as "widget", and `pageName` the object name to wait for, such as "audioDevicesPane". It
    // returns false when the QML does not load, the window is not exposed or the pane is not found
    // within 10 seconds.
    bool show(const QString &subPage, const QString &pageName)
    {
        m_shell = std::make_unique<dashboard::AppShell>(false, nullptr, shell::MonitoringHooks {});
        // The tab and the pane are chosen before the QML loads, so the page starts on the pane and
        // no click on a settings row is needed.
        dash().setTab(dashboard::DashboardTab::Settings);
        dash().openSubPage(subPage);
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // Initial properties are applied while the root object is created, so they must be set
        // before setSource().
        m_view->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(m_shell.get())}});
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(860, 760);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Dashboard/SettingsTab.qml")));
        if (!m_view->rootObject())
            return false;
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get())
            && QTest::qWaitFor([&] { return item(pageName) != nullptr; }, 10000);
    }

    // Clicks the middle of `target`. Nothing is scrolled here, so the target has to lie within the
    // 860 by 760 view. A check that fails in this helper marks the test as failed but returns to
    // the caller, which goes on.
    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible());
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_view.get(), button, {}, centre.toPoint());
    }

    void picture(const QString &name)
    {
        QTest::qWait(400); // the entrance, the lists' fade and the status block's slide
        const QImage image = m_view->grabWindow();
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        const QString dir = test::screenshotDir() + QStringLiteral("/settings");
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + u'/' + name + QStringLiteral(".png")));
        // The list is cleared in init(), so a warning from an earlier step of the same test fails
        // the picture too.
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    bool listOpen(const QString &section) const { return item(section)->property("listOpen").toBool(); }
    QString shownName(const QString &section) const
    {
        return in(section, QStringLiteral("shownName"))->property("text").toString();
    }

private slots:
    void initTestCase()
    {
        // A fixed locale keeps the texts in the checks and pictures independent of the machine's
        // language settings.
        QLocale::setDefault(QLocale::c());
        QVERIFY(design::registerBundledFonts() > 0);
        m_auth = std::make_unique<AuthManager>(AuthManager::defaultService(), *m_keychain, m_authDefaults);
        ph::test::registerFeatureScreens(*m_auth, &settings::registerFeature);
    }

    void init()
    {
        QmlWarnings::seen().clear();
        m_dir = std::make_unique<QTemporaryDir>();
        m_defaults = std::make_unique<platform::UserDefaults>(platform::UserDefaults::memoryStore());
        m_server = std::make_unique<platform::audio::FakeAudioServer>();
        m_server->setState(machine());
        settings::AudioDevicesPane::installServices({m_server.get(), m_defaults.get()});
        // The uploader and the sync model share this clock. Its start lies one hour after the
        // failure and 24 hours after the success recorded in the state file of syncPictures().
        m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2025, 6, 2), QTime(9, 0), QTimeZone::utc()));
        m_meetings.clear();
        makeUploader();
    }

    // The order matters: the view goes before the shell it points to, and the services are emptied
    // before the uploader and the audio server they point to are destroyed. The defaults, clock
    // and folder outlive the uploader and are replaced by the next init().
    void cleanup()
    {
        m_view.reset();
        m_shell.reset();
        settings::AudioDevicesPane::installServices({});
        settings::SyncSettingsModel::installServices({});
        m_uploader.reset();
        m_server.reset();
    }

    // The name has two uses: audioPictures() picks its setup and checks by it, and the picture's
    // file is named after it.
    void audioPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("devices") << "audio-devices";
        QTest::newRow("microphone list open") << "audio-microphone-list";
        QTest::newRow("speaker list open") << "audio-speaker-list";
        QTest::newRow("testing the microphone") << "audio-testing";
        QTest::newRow("no microphone") << "audio-no-microphone";
        QTest::newRow("long names") << "audio-long-names";
    }

    void audioPictures()
    {
        QFETCH(QString, name);
        if (name == "audio-no-microphone") {
            ServerState silent = machine();
            silent.sources.clear();
            m_server->setState(silent);
        }
        if (name == "audio-long-names") {
            ServerState state = machine();
            state.sources[1].description
                = "USB Audio Device Headset with a Very Long Product Name From the Manufacturer (Analog Stereo)";
            m_server->setState(state);
            // The pick is stored by name, so "headset" still finds the device although its
            // description has just been changed.
            defaults().set(QString::fromLatin1(capture::InputDeviceSelection::kSelectedInputKey), "headset");
        }
        QVERIFY(show("widget", "audioDevicesPane"));
        QCOMPARE(shownName("speakerSection"), QStringLiteral("Speakers"));
        if (name == "audio-no-microphone") {
            QCOMPARE(shownName("micSection"), QStringLiteral("Select device"));
            // The waveform button starts nothing.
            click(item("micTestButton"));
            // That nothing happens cannot be waited for, so the click gets 50 ms to take effect
            // before the check.
            QTest::qWait(50);
            QVERIFY(!audio()->property("isTestingMic").toBool());
        }
        // Without a microphone the list still has to open, although there is no device to put in
        // it.
        if (name == "audio-microphone-list" || name == "audio-no-microphone" || name == "audio-long-names") {
            click(in("micSection", "trigger"));
            QTRY_VERIFY(listOpen("micSection"));
        }
        if (name == "audio-speaker-list")
            click(in("speakerSection", "trigger"));
        if (name == "audio-testing") {
            click(item("micTestButton"));
            QTRY_VERIFY(audio()->property("isTestingMic").toBool());
            // No pick is stored, so the test listens to the default source, "builtin". The samples
            // have a constant value of 0.12 and the level must pass 0.5, so the pane has to show a
            // scaled level and not the bare sample value.
            QCOMPARE(m_server->feed("builtin", std::vector<float>(2'400, 0.12f)), 1);
            QTRY_VERIFY(audio()->property("testLevel").toDouble() > 0.5);
            QTRY_VERIFY(item("micLevel")->isVisible());
        }
        if (name != "audio-no-microphone") {
            QCOMPARE(shownName("micSection"),
                     name == "audio-long-names" ? m_server->state().sources[1].description
                                                : QStringLiteral("Built-in Microphone"));
        }
        if (name == "audio-long-names") {
            auto *label = qobject_cast<QQuickItem *>(in("micSection", "shownName"));
            // Makes sure the description is too long for its label, as the picture is meant to
            // show a shortened name.
            QVERIFY(label->property("truncated").toBool());
        }
        picture(name);
    }

    // The speaker's caption says what the choice does: it routes the test
    // tone only, and no line claims the speaker for calls.
    void theSpeakerCaptionTellsWhatItDoes()
    {
        QVERIFY(show("widget", "audioDevicesPane"));
        const QString caption = in("speakerSection", "caption")->property("text").toString();
        QVERIFY(in("speakerSection", "caption")->isVisible());
        QVERIFY2(caption.contains(QLatin1String("Meeting applications choose their own speaker")), qPrintable(caption));
        QVERIFY(!in("micSection", "caption")->isVisible());
        // No text of the pane offers the speaker (or "audio devices") for calls.
        QList<QQuickItem *> pending {item("audioDevicesPane")};
        // Walks through the whole pane, level by level, hidden items included. An item without a
        // text property gives an empty string, which contains none of the phrases.
        while (!pending.isEmpty()) {
            QQuickItem *next = pending.takeFirst();
            pending += next->childItems();
            const QString text = next->property("text").toString();
            for (const char *claim : {"speaker for your calls", "audio devices for calls", "devices for your calls"})
                QVERIFY2(!text.contains(QLatin1String(claim), Qt::CaseInsensitive), qPrintable(text));
        }
    }

    // A list opens under its trigger; its own trigger closes it, the other
    // trigger replaces it in one step, a click (or right-click) elsewhere
    // closes it and still reaches its target, and a row picks its device.
    void theListsOpenAndClose()
    {
        QVERIFY(show("widget", "audioDevicesPane"));
        QQuickItem *micTrigger = in("micSection", "trigger");
        QQuickItem *speakerTrigger = in("speakerSection", "trigger");
        click(micTrigger);
        // Each step waits for the list's state before the next click, because the same trigger
        // opens a closed list and closes an open one.
        QTRY_VERIFY(listOpen("micSection"));
        QTRY_COMPARE(in("micSection", "chevron")->rotation(), 180.0);
        click(micTrigger);
        QTRY_VERIFY(!listOpen("micSection"));
        QTRY_COMPARE(in("micSection", "chevron")->rotation(), 0.0);

        click(micTrigger);
        QTRY_VERIFY(listOpen("micSection"));
        click(speakerTrigger);
        QTRY_VERIFY(listOpen("speakerSection"));
        QTRY_VERIFY(!listOpen("micSection"));

        // A click on the header closes the list.
        click(item("audioHeader"));
        QTRY_VERIFY(!listOpen("speakerSection"));
        click(micTrigger);
        QTRY_VERIFY(listOpen("micSection"));
        click(item("hintLine"), Qt::RightButton);
        QTRY_VERIFY(!listOpen("micSection"));
        // A click elsewhere that lands on a button still presses it.
        click(micTrigger);
        QTRY_VERIFY(listOpen("micSection"));
        // The spy must exist before the click. It takes the signal by its text because audio()
        // returns a plain QObject.
        QSignalSpy tones(audio(), SIGNAL(tonePlayed(bool)));
        click(item("testToneButton"));
        QTRY_VERIFY(!listOpen("micSection"));
        // A count of one shows that the click which closed the list also pressed the button, and
        // did so once.
        QTRY_COMPARE(tones.count(), 1);

        // A row picks its device, closes the list and stores the pick.
        click(micTrigger);
        QTRY_VERIFY(listOpen("micSection"));
        click(item("device:webcam"));
        QTRY_VERIFY(!listOpen("micSection"));
        QCOMPARE(shownName("micSection"), QStringLiteral("Webcam Microphone"));
        // One pick is written under two keys, and both must hold the device's name, "webcam", and
        // not the description shown.
        QCOMPARE(defaults().string(QString::fromLatin1(capture::InputDeviceSelection::kSelectedInputKey)),
                 QStringLiteral("webcam"));
        QCOMPARE(defaults().string(QString::fromLatin1(settings::AudioDevicesPane::kSavedMicKey)),
                 QStringLiteral("webcam"));
        click(speakerTrigger);
        QTRY_VERIFY(listOpen("speakerSection"));
        click(item("device:earpiece"));
        QTRY_VERIFY(!listOpen("speakerSection"));
        QCOMPARE(shownName("speakerSection"), QStringLiteral("USB Headset Earpiece"));

        // Back: the main settings page; the pane's test and listener end.
        click(item("micTestButton"));
        QTRY_VERIFY(audio()->property("isTestingMic").toBool());
        click(item("backToSettings"));
        QTRY_COMPARE(dash().settingsPage(), QString());
        // Leaving the pane while the microphone test runs must release the microphone.
        QTRY_VERIFY(m_server->openSources().isEmpty());
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    void syncPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("off") << "sync-off";
        QTest::newRow("on, never synced") << "sync-on";
        QTest::newRow("waiting") << "sync-waiting";
        QTest::newRow("failed") << "sync-failed";
        QTest::newRow("failure while off") << "sync-failed-off";
        QTest::newRow("syncing") << "sync-syncing";
    }

    void syncPictures()
    {
        QFETCH(QString, name);
        if (name != "sync-off" && name != "sync-failed-off")
            defaults().set(kEnabledKey, true);
        // Matches "sync-failed" and "sync-failed-off", which share the state file and differ in
        // whether sync is switched on.
        if (name.startsWith("sync-failed")) {
            QDir().mkpath(m_dir->filePath("Sync"));
            QVERIFY(platform::Folders::writePrivateFile(m_dir->filePath("Sync/sync-state.json"),
                                                        R"({"syncedHashes": {}, "lastSuccessAt": "2025-06-01T09:00:00Z",
                    "lastError": {"message": "", "at": "2025-06-02T08:00:00Z"}})"));
            makeUploader();
        }
        if (name == "sync-waiting" || name == "sync-syncing") {
            for (int i = 0; i < 3; ++i)
                m_meetings.append(intelligence::test::syncMeeting(i));
        }
        QVERIFY(show("sync", "syncPane"));
        QObject *model = item("syncPane")->findChild<QObject *>("syncModel");
        QVERIFY(model);
        // The status block depends on the switch, the failure card on the recorded failure.
        // "sync-failed-off" therefore shows the card without the block.
        QCOMPARE(item("statusHolder")->isVisible(), name != "sync-off" && name != "sync-failed-off");
        QCOMPARE(item("failureCard")->isVisible(), name.startsWith("sync-failed"));
        if (name == "sync-waiting")
            QTRY_COMPARE(item("waitingRow")->property("value").toString(), QStringLiteral("3 meetings"));
        if (name.startsWith("sync-failed"))
            QCOMPARE(item("failureMessage")->property("text").toString(),
                     QStringLiteral("Something went wrong. Please try again."));
        if (name == "sync-failed")
            QCOMPARE(item("statusRow")->property("value").toString(), QStringLiteral("Last attempt failed"));
        if (name == "sync-on")
            QCOMPARE(item("lastSyncedRow")->property("value").toString(), QStringLiteral("Never"));
        if (name == "sync-syncing") {
            // "Sync now" with the uploader not started: busy until declined,
            // so hold the run at the backend instead.
            devserver::DevServer server;
            devserver::Backend backend {server};
            QVERIFY(server.listen());
            const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
            bool stored = false;
            m_auth->saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                                     [&](const APIResult<void> &) { stored = true; });
            QTRY_VERIFY(stored);
            // Set before the uploader starts, so the first batch is already held. Two seconds
            // leave time for the checks and for the 400 ms wait in picture().
            backend.sync().setBatchDelay(std::chrono::milliseconds(2'000));
            m_uploader->start(*m_auth, server.baseUrl());
            QTRY_VERIFY(model->property("busy").toBool());
            QTRY_COMPARE(item("statusRow")->property("value").toString(), QStringLiteral("Syncing"));
            QVERIFY(!item("syncNow")->property("enabled").toBool());
            QVERIFY(item("syncSpinner")->isVisible());
            picture(name);
            // The run must end inside this block, since the server and backend it talks to are
            // destroyed on leaving it.
            QTRY_VERIFY_WITH_TIMEOUT(!model->property("busy").toBool(), kWaitMs);
            QCOMPARE(backend.sync().batches().size(), 1);
            // The picture was taken during the run; the shared call below would replace it with
            // one of the finished state.
            return;
        }
        picture(name);
    }

    // The switch writes "meetingSyncEnabled" and asks for a run, which
    // reaches the backend; "Sync now" asks again; Back leaves the run going.
    void theSwitchStartsARun()
    {
        devserver::DevServer server;
        devserver::Backend backend {server};
        QVERIFY(server.listen());
        const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        bool stored = false;
        m_auth->saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                                 [&](const APIResult<void> &) { stored = true; });
        QTRY_VERIFY(stored);
        m_meetings = {intelligence::test::syncMeeting(0), intelligence::test::syncMeeting(1)};
        // Created before start() so that the declined first run is counted. The later counts build
        // on it: 2 after the switch, 3 after "Sync now".
        QSignalSpy finished(m_uploader.get(), &intelligence::MeetingSyncUploader::runFinished);
        m_uploader->start(*m_auth, server.baseUrl());
        QTRY_COMPARE(finished.count(), 1); // declined: sync is off

        QVERIFY(show("sync", "syncPane"));
        QVERIFY(!item("statusHolder")->isVisible());
        click(in("syncToggle", "switch"));
        QTRY_VERIFY(defaults().boolValue(kEnabledKey));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kWaitMs);
        // Two runs have finished but one batch arrived: the declined run sent nothing, and both
        // meetings went together.
        QCOMPARE(backend.sync().batches().size(), 1);
        QTRY_VERIFY(item("statusHolder")->isVisible());
        QTRY_COMPARE(item("statusRow")->property("value").toString(), QStringLiteral("Up to date"));
        QCOMPARE(item("lastSyncedRow")->property("value").toString(), QStringLiteral("now"));

        // Gives the third run something to send, as the first two meetings are already synced.
        m_meetings.append(intelligence::test::syncMeeting(2));
        // Keeps the run going long enough to see the button greyed and to leave the page before
        // the reply.
        backend.sync().setBatchDelay(std::chrono::milliseconds(500));
        QTRY_COMPARE(item("statusHolder")->opacity(), 1.0); // the status block has slid in
        QTest::qWait(300); // apart from the switch's click
        click(item("syncNow"));
        QTRY_VERIFY(!item("syncNow")->property("enabled").toBool());
        click(item("backToSettings"));
        QTRY_COMPARE(dash().settingsPage(), QString());
        // The uploader belongs to the test and not to the pane, so the run ends and its batch
        // arrives with the pane closed.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, kWaitMs);
        QCOMPARE(backend.sync().batches().size(), 2);
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }
};

// Qt Test calls init() and cleanup() around each data row too, so every picture case starts with
// fresh devices and defaults.
QTEST_MAIN(TestSettingsPanes)
#include "tst_settingspanes.moc"
