// The "Meeting capture" settings page as the settings tab shows it: pictures
// of its states (each failing on a blank picture or a QML warning), the
// switches writing their settings, the way in from the main settings page
// and the way back, and the dictionary's message when a removal cannot be
// written.

#include "support/FeatureScreens.h"
#include "support/QuickItems.h"
#include "support/ReadOnlyFolder.h"
#include "support/StalledModelHost.h"
#include "support/WindowPictures.h"

#include "core/AuthManager.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "design/Theme.h"
#include "devserver/FakeModelServer.h"
#include "intelligence/LocalModelServer.h"
#include "intelligence/MeetingSyncUploader.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "recorderui/Feature.h"
#include "recorderui/RecorderUi.h"
#include "shell/MonitoringHooks.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using ph::test::QmlWarnings;

// Each test starts from new stores, which init() hands to the recorder UI as services. The test
// then puts its state into them and calls show(), which loads the real settings tab around a new
// shell. Checks go both ways: items are read from the view, and settings from the defaults and
// stores behind it. cleanup() takes the view down before the objects it uses.
class TestOrvoSettingsView : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    // The keychain and the defaults stand before m_auth, which is built from both. Members are
    // destroyed in reverse order, so m_auth goes first.
    std::unique_ptr<platform::MemoryKeychain> m_keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults m_authDefaults {platform::UserDefaults::memoryStore()};
    std::unique_ptr<AuthManager> m_auth;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<platform::UserDefaults> m_defaults;
    std::unique_ptr<recorder::OrvoHistoryStore> m_history;
    std::unique_ptr<recorder::OrvoDictionaryStore> m_dictionary;
    std::unique_ptr<dashboard::AppShell> m_shell;
    // Last on purpose: should the members be destroyed with a view still present, it goes before
    // the shell, the stores and the folder.
    std::unique_ptr<QQuickView> m_view;

    // Both folders lie inside m_dir, so these paths change with each test and are valid only after
    // init().
    QString meetingsDir() const { return m_dir->filePath(QStringLiteral("Meetings")); }
    QString dictionaryDir() const { return m_dir->filePath(QStringLiteral("Dictionary")); }
    platform::UserDefaults &defaults() { return *m_defaults; }
    // Valid only after show(), which creates the shell.
    dashboard::DashboardState &dash() { return *m_shell->dashState(); }

    // Gives null while there is no such item, which the tests use as a condition: they wait for
    // page() to appear and later to disappear. Check the result before using it, as the item may
    // belong to a page that is not loaded.
    QQuickItem *item(const QString &name) const { return test::findItem(m_view->contentItem(), name); }
    QQuickItem *page() const { return item(QStringLiteral("orvoSettings")); }

    // Call this after the test has prepared its defaults, stores and services, so the page finds
    // them on its first load. It returns false when the QML does not load or the page does not
    // appear in time.
    bool show()
    {
        m_shell = std::make_unique<dashboard::AppShell>(false, nullptr, shell::MonitoringHooks {});
        // Tab and sub-page are chosen before any QML exists, so the settings tab opens straight on
        // this page.
        dash().setTab(dashboard::DashboardTab::Settings);
        dash().openSubPage(QStringLiteral("orvo"));
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // Import path and initial properties have to be in place before setSource(), which creates
        // the root object at once; set later, they would miss its creation.
        m_view->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(m_shell.get())}});
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(860, 1060);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Dashboard/SettingsTab.qml")));
        // There is no root object when the QML has an error. Stopping here spares the long wait
        // for a page that cannot come.
        if (!m_view->rootObject())
            return false;
        m_view->show();
        // First the window has to be on screen, then the page inside it gets up to ten seconds,
        // since it may turn up later than the root object.
        return QTest::qWaitForWindowExposed(m_view.get()) && QTest::qWaitFor([this] { return page(); }, 10000);
    }

    // Sends a real mouse click instead of calling a handler, so an item that is covered, disabled
    // or off screen is noticed.
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible());
        // Has to come before the position is worked out, since scrolling moves the item. Pages
        // without this scroller skip it.
        if (QQuickItem *scroller = item(QStringLiteral("settingsScroller")))
            test::scrollIntoView(scroller, target);
        // The middle is taken in the item's own coordinates and then mapped: an unscaled item of
        // 40 by 20 at scene position (100, 300) is clicked at (120, 310).
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_view.get(), c.toLatin1());
    }

    // The switch has the same name in each row, so the search starts at the row. A missing row
    // gives null instead of some other row's switch.
    QQuickItem *switchOf(const QString &row) const
    {
        QQuickItem *rowItem = item(row);
        return rowItem ? test::findItem(rowItem, QStringLiteral("switch")) : nullptr;
    }

    // Takes the picture and applies the two checks each state has to pass: something was drawn,
    // and QML gave no warning.
    void picture(const QString &name)
    {
        QTRY_VERIFY_WITH_TIMEOUT(page()->property("visible").toBool(), 10000);
        QTest::qWait(400); // the entrance and the stop row's slide
        // Renders the window as it is now, so whatever still moves would be caught halfway; hence
        // the pause above.
        const QImage image = m_view->grabWindow();
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        const QString dir = test::screenshotDir() + QStringLiteral("/recorderui");
        // QImage::save() does not create folders, so on a first run the picture could not be
        // written without this.
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + QStringLiteral("/settings-") + name + QStringLiteral(".png")));
        // The list is emptied only in init(), so this covers everything since the test began,
        // including loading the page and the clicks before the picture.
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    // Creates both halves of a kept recording: the file in the meetings folder and a stored
    // meeting that names it. `size` is the number of bytes written, so the sum on the page can be
    // worked out in advance.
    void keepAudio(const QString &fileName, qint64 size)
    {
        QFile file(meetingsDir() + u'/' + fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(size, 'a')), size);
        file.close();
        const QDateTime start = QDateTime::fromString(QStringLiteral("2026-03-04T15:00:00Z"), Qt::ISODate);
        QVERIFY(m_history->save(recorder::OrvoMeeting::make(QUuid::createUuid(), start, start.addSecs(900), 900,
                                                            QStringLiteral("Zoom"), {}, {}, {}, fileName)));
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        // Stops at once when no font could be registered, as the pictures would otherwise be drawn
        // with whatever font the machine has.
        QVERIFY(design::registerBundledFonts() > 0);
        m_auth = std::make_unique<AuthManager>(AuthManager::defaultService(), *m_keychain, m_authDefaults);
        // Done once for the whole run. What differs from test to test goes in through the services
        // in init().
        ph::test::registerFeatureScreens(*m_auth, &recorderui::registerFeature);
    }

    // Runs before each test and each row of a table, so no setting, meeting or correction carries
    // over to the next.
    void init()
    {
        QmlWarnings::seen().clear();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_defaults = std::make_unique<platform::UserDefaults>(platform::UserDefaults::memoryStore());
        m_history = std::make_unique<recorder::OrvoHistoryStore>(meetingsDir());
        m_dictionary = std::make_unique<recorder::OrvoDictionaryStore>(dictionaryDir());
        // The services hold plain pointers; the objects stay owned by this class and must outlive
        // their use by the page.
        recorderui::RecorderUi::Services services;
        services.defaults = m_defaults.get();
        services.history = m_history.get();
        services.dictionary = m_dictionary.get();
        recorderui::RecorderUi::instance().install(services);
    }

    void cleanup()
    {
        // The view goes before the shell, because its root object was given a pointer to the
        // shell.
        m_view.reset();
        m_shell.reset();
        // Installs an empty set, so no pointer to the old stores is left when the next init()
        // replaces them.
        recorderui::RecorderUi::instance().install({});
    }

    // The value is used twice: pictures() compares it to prepare the state, and it becomes part of
    // the picture's file name. A new name that no branch knows would show the plain defaults.
    void pictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("defaults") << "defaults";
        QTest::newRow("auto-start off") << "autostart-off";
        QTest::newRow("kept audio") << "kept-audio";
        QTest::newRow("sync on") << "sync-on";
        QTest::newRow("dictionary") << "dictionary";
        QTest::newRow("model ready") << "model-ready";
        QTest::newRow("no model server") << "no-server";
        QTest::newRow("address refused") << "address-refused";
    }
    void pictures()
    {
        QFETCH(QString, name);
        // This state and the ones below are prepared before show(), so the page has to come up
        // with them.
        if (name == QLatin1String("autostart-off"))
            defaults().set(QStringLiteral("orvoAutoStart"), false);
        if (name == QLatin1String("kept-audio")) {
            defaults().set(QStringLiteral("orvoKeepAudio"), true);
            // 36'100'000 and 12'100'000 bytes make 48'200'000, the "48.2 MB" expected further
            // down.
            keepAudio(QStringLiteral("a.m4a"), 36'100'000);
            keepAudio(QStringLiteral("b.m4a"), 12'100'000);
        }
        if (name == QLatin1String("sync-on"))
            defaults().set(QString::fromLatin1(intelligence::kMeetingSyncEnabledKey), true);
        if (name == QLatin1String("dictionary")) {
            QVERIFY(m_dictionary->add(QStringLiteral("parley hound"), QStringLiteral("Parleyhound"), true));
            QVERIFY(m_dictionary->add(QStringLiteral("cooper netties"), QStringLiteral("Kubernetes"), false));
            QVERIFY(m_dictionary->add(QStringLiteral("sales force"), QStringLiteral("Salesforce"), false));
        }
        // The local model server: the fake one, or an address where nothing
        // listens; "Check again" looks.
        devserver::FakeModelServer fake;
        if (name == QLatin1String("model-ready"))
            intelligence::LocalModelServer::shared()->setAddress(fake.baseUrl().toString());
        if (name == QLatin1String("no-server") || name == QLatin1String("address-refused"))
            intelligence::LocalModelServer::shared()->setAddress(QStringLiteral("127.0.0.1:1"));
        QVERIFY(show());
        // Only these two states ask the server. In the refused state the address is tested and no
        // answer is waited for.
        if (name == QLatin1String("model-ready") || name == QLatin1String("no-server")) {
            click(item(QStringLiteral("checkModelAgain")));
            const QString expected = name == QLatin1String("model-ready")
                ? QStringLiteral("On-device AI: qwen2.5-3b-instruct-q4_k_m.gguf")
                : QStringLiteral("Basic summaries");
            QTRY_COMPARE_WITH_TIMEOUT(item(QStringLiteral("summariesTitle"))->property("text").toString(), expected,
                                      10000);
            // The title can be right while the check is still being wound up; waiting here keeps
            // the busy sign out of the picture.
            QTRY_VERIFY(!item(QStringLiteral("checkingModel"))->isVisible());
            if (name == QLatin1String("no-server"))
                QVERIFY(item(QStringLiteral("summariesBody"))
                            ->property("text")
                            .toString()
                            .contains(QLatin1String("No local model server answers")));
        }
        if (name == QLatin1String("address-refused")) {
            // The settings model is a plain object inside the page and not a visual item, so it is
            // looked up with findChild.
            QObject *settings = page()->findChild<QObject *>(QStringLiteral("settingsModel"));
            QVERIFY(settings);
            // Starts as true, so the false expected below can only come from the call. The
            // surrounding QVERIFY says merely that the method was found and called, not what it
            // answered.
            bool saved = true;
            QVERIFY(QMetaObject::invokeMethod(settings, "setModelServerAddress", Q_RETURN_ARG(bool, saved),
                                              Q_ARG(QString, QStringLiteral("192.168.1.20:8080"))));
            QVERIFY(!saved);
            // The refused address must not reach the settings, or it would be back at the next
            // start.
            QVERIFY(!defaults().contains(QString::fromLatin1(intelligence::ModelServerAddress::kSettingKey)));
            QTRY_VERIFY(item(QStringLiteral("modelServerAddressNote"))
                            ->property("text")
                            .toString()
                            .contains(QLatin1String("must run on this computer")));
        }

        // What each state must show, beyond the picture.
        QQuickItem *note = test::findItem(item(QStringLiteral("keepAudioRow")), QStringLiteral("trailingNote"));
        QVERIFY(note);
        // Runs for each state: the note has to show with kept audio and stay hidden in all the
        // others.
        QCOMPARE(note->isVisible(), name == QLatin1String("kept-audio"));
        if (name == QLatin1String("kept-audio"))
            QCOMPARE(note->property("text").toString(), QStringLiteral("48.2 MB"));
        // The row is hidden by shrinking its holder to no height. It slides, so the check is
        // repeated until it holds.
        QTRY_COMPARE(item(QStringLiteral("autoStopHolder"))->height() > 0, name != QLatin1String("autostart-off"));
        const QString body = item(QStringLiteral("summariesBody"))->property("text").toString()
            + item(QStringLiteral("syncNote"))->property("text").toString();
        QVERIFY(!body.contains(QLatin1String("Mac")));
        QCOMPARE(item(QStringLiteral("syncNote"))->isVisible(), name == QLatin1String("sync-on"));
        picture(name);
    }

    // The speech model's card: no model yet (what the first recording does,
    // Download now), downloading (its share), failed (the reason, Retry,
    // which tries again).
    void speechModelCard()
    {
        // 3'700'000 of 10'000'000 bytes arrive and then the host stalls, which holds the download
        // at 37 % long enough to check and photograph it.
        test::StalledModelHost host(10'000'000, 3'700'000);
        const std::unique_ptr<speech::OrvoModelManager> models = host.manager(*m_dir);
        // Replaces the set from init() with one that also has the speech models. It has to happen
        // before show(), so the page is loaded with them.
        recorderui::RecorderUi::Services services;
        services.defaults = m_defaults.get();
        services.history = m_history.get();
        services.dictionary = m_dictionary.get();
        services.models = models.get();
        recorderui::RecorderUi::instance().install(services);
        QVERIFY(show());
        // Reads the text anew on each call, so it can be used in waits while the card goes from
        // state to state.
        const auto body = [this] {
            return item(QStringLiteral("speechModelBody"))->property("text").toString();
        };
        // The same button serves all the states, with its text and visibility changing, so one
        // lookup before the first click is enough.
        QQuickItem *action = item(QStringLiteral("speechModelAction"));
        QVERIFY(action);
        QVERIFY(body().startsWith(QStringLiteral("Not on this computer yet.")));
        QCOMPARE(action->property("text").toString(), QStringLiteral("Download now"));
        test::scrollIntoView(item(QStringLiteral("settingsScroller")), item(QStringLiteral("speechModelCard")));
        picture(QStringLiteral("speech-model-none"));

        click(action);
        QTRY_COMPARE_WITH_TIMEOUT(models->percent(), 37, 10000);
        QTRY_COMPARE(body(), QStringLiteral("Downloading the speech model — 37 %"));
        // While a download runs the bar takes the button's place, so a second one cannot be
        // started from here.
        QVERIFY(!action->isVisible());
        QVERIFY(item(QStringLiteral("speechModelProgress"))->isVisible());
        picture(QStringLiteral("speech-model-downloading"));

        // Has to be announced before the connection is cut. It keeps the expected message out of
        // the output, and the test also fails if the message never comes.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        host.cut();
        QTRY_VERIFY_WITH_TIMEOUT(models->upgradeError().has_value(), 10000);
        // Both sides are read again on each try, so the card has to show the very reason the
        // manager gives.
        QTRY_COMPARE(body(), models->upgradeErrorText());
        QCOMPARE(action->property("text").toString(), QStringLiteral("Retry"));
        picture(QStringLiteral("speech-model-failed"));
        click(action);
        QTRY_VERIFY(models->isUpgrading());
        // `models` and `host` are local and end with this function, before cleanup() runs. The
        // page must be gone by then, because it uses `models`.
        m_view.reset();
        m_shell.reset();
    }

    // Each switch writes its own setting at once; the stop row goes with
    // auto-start and keeps its value meanwhile.
    void switchesWriteTheirKeys()
    {
        QVERIFY(show());
        // Auto-start comes last because turning it off hides the stop row, whose switch has to be
        // clicked while it is still there.
        const QList<std::pair<QString, QString>> rows = {
            {QStringLiteral("autoStopRow"), QStringLiteral("orvoAutoStop")},
            {QStringLiteral("liveCoachAutoStartRow"), QStringLiteral("liveCoachAutoStart")},
            {QStringLiteral("keepAudioRow"), QStringLiteral("orvoKeepAudio")},
            {QStringLiteral("exportFooterRow"), QStringLiteral("orvoExportFooter")},
            {QStringLiteral("diagnosticsRow"), QStringLiteral("orvoDiagnostics")},
            {QStringLiteral("autoStartRow"), QStringLiteral("orvoAutoStart")},
        };
        for (const auto &[row, key] : rows) {
            QQuickItem *toggle = switchOf(row);
            QVERIFY2(toggle, qPrintable(row));
            const bool before = toggle->property("checked").toBool();
            // Showing the page must not write its defaults: a key appears only once its switch is
            // used.
            QVERIFY2(!defaults().contains(key), qPrintable(key));
            click(toggle);
            QVERIFY2(defaults().contains(key), qPrintable(key));
            // Compared with the state before the click, so the loop serves switches that start on
            // as well as those that start off.
            QCOMPARE(defaults().object(key), QVariant(!before));
            QCOMPARE(toggle->property("checked").toBool(), !before);
        }
        // Auto-start is off now: the stop row slid out, its setting kept.
        QTRY_COMPARE(item(QStringLiteral("autoStopHolder"))->height(), 0.0);
        // The loop turned this off earlier; hiding the row must not change it back.
        QCOMPARE(defaults().object(QStringLiteral("orvoAutoStop")), QVariant(false));
        click(switchOf(QStringLiteral("autoStartRow")));
        QTRY_VERIFY(item(QStringLiteral("autoStopHolder"))->height() > 0);
        // The row returns with the value kept, not with its default, which is on.
        QVERIFY(!switchOf(QStringLiteral("autoStopRow"))->property("checked").toBool());
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    // "Settings" returns to the main settings page; back in, the switches
    // keep what was set.
    void backAndInAgain()
    {
        QVERIFY(show());
        click(switchOf(QStringLiteral("diagnosticsRow")));
        QCOMPARE(defaults().object(QStringLiteral("orvoDiagnostics")), QVariant(true));

        click(item(QStringLiteral("backToSettings")));
        // An empty page name stands for the main settings page; the tab itself does not change.
        QCOMPARE(dash().settingsPage(), QString());
        QCOMPARE(dash().tab(), dashboard::DashboardTab::Settings);
        // The old page may take a moment to be unloaded, so its absence is waited for.
        QTRY_VERIFY(!page());
        QTRY_VERIFY(test::findVisibleItem(m_view->contentItem(), QStringLiteral("placeholder:DashboardSettingsView")));

        // The settings page is not registered here: its row's way in.
        QVERIFY(dash().openSubPage(QStringLiteral("orvo")));
        QTRY_VERIFY(page());
        // The page was loaded anew, so its switch can only know this from the stored setting.
        QVERIFY(switchOf(QStringLiteral("diagnosticsRow"))->property("checked").toBool());
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    // The page lists the stored corrections; a removal the file cannot take
    // keeps the row (as the file does) and says so, and the next one works.
    void dictionaryOnThePage()
    {
        QVERIFY(m_dictionary->add(QStringLiteral("sales force"), QStringLiteral("Salesforce"), true));
        QVERIFY(show());
        QTRY_VERIFY(test::findVisibleItem(m_view->contentItem(), QStringLiteral("removeCorrection")));
        QVERIFY(!item(QStringLiteral("dictionaryError"))->isVisible());
        {
            // Limited to this block: its end makes the folder writable again, which the second
            // removal below depends on.
            const test::ReadOnlyFolder readOnly(dictionaryDir());
            click(test::findVisibleItem(m_view->contentItem(), QStringLiteral("removeCorrection")));
            QTRY_VERIFY(item(QStringLiteral("dictionaryError"))->isVisible());
            QCOMPARE(item(QStringLiteral("dictionaryError"))->property("text").toString(),
                     QStringLiteral("Couldn't save that change"));
            // The row has to be still there, since the correction is still in the file; taking it
            // away would show a removal that did not happen.
            QVERIFY(test::findVisibleItem(m_view->contentItem(), QStringLiteral("removeCorrection")));
            picture(QStringLiteral("dictionary-error"));
        }
        QCOMPARE(m_dictionary->correctedTerms(), QStringList({"Salesforce"}));
        // A second store opened on the same folder reads what is on disk, while the line above
        // asks the one in memory. The two must agree after the failed write.
        QCOMPARE(recorder::OrvoDictionaryStore(dictionaryDir()).correctedTerms(), QStringList({"Salesforce"}));
        click(test::findVisibleItem(m_view->contentItem(), QStringLiteral("removeCorrection")));
        // Checked at once, without waiting: the store has taken the removal by the time the click
        // returns.
        QCOMPARE(m_dictionary->correctedTerms(), QStringList());
        QTRY_VERIFY(item(QStringLiteral("dictionaryEmpty"))->isVisible());
        // The message of the failed attempt must go once a removal succeeds.
        QVERIFY(!item(QStringLiteral("dictionaryError"))->isVisible());
    }
};

// This one opens real windows, so it needs the GUI application that QTEST_MAIN creates.
QTEST_MAIN(TestOrvoSettingsView)
#include "tst_orvosettingsview.moc"
