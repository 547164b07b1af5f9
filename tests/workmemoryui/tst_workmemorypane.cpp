// The work memory pane and the tray menu's work-memory block as the window
// shows them, over a coordinator on the in-memory window source: the switch,
// the permission and its failure, pause and resume in the pane and in the
// menu, a capture opened and deleted, "Last hour" while a capture is being
// read, and "Everything". Pictures of the pane (off, needs permission,
// running, paused, refusals, captures) and of the menu block go to
// build/screenshots/workmemory, each failing on a blank picture or a QML
// warning.

#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "workmemory/WorkMemoryTestRecords.h"

#include "platform/UserDefaults.h"
#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/WorkMemoryCoordinator.h"
#include "workmemory/WorkMemoryDoubles.h"
#include "workmemory/WorkMemoryVectorIndex.h"
#include "workmemoryui/WorkMemoryStatus.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <QtQml/qqmlextensionplugin.h>

#include <atomic>

// Drives real QML views with synthetic clicks, then checks both what they show and what the store
// and coordinator hold. init() builds a store in a temporary folder, a scripted window source and
// a scripted front application, joins them in one coordinator and publishes it as the shared one;
// the views are handed no coordinator, so this has to happen before a test calls show(). Reads,
// deletions and animations end later than the call that starts them, so tests wait with QTRY_
// macros or qWaitFor before they compare. The on/off setting lives in the user defaults, whose
// folders main() redirects before the application object exists.
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DashboardPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WorkMemoryUIPlugin)

using namespace ph;
using namespace ph::workmemory;
using ph::test::QmlWarnings;
using ph::test::storedRecord;
using ph::workmemoryui::WorkMemoryStatus;

namespace {

// The pane's own switch writes this key, as switchOn() checks. It is removed before and after each
// test, so no test inherits a switched-on state.
const QString kEnabledKey = QStringLiteral("workMemoryEnabled");
// Upper limit for waits that include file work or a window read. A wait ends as soon as its
// condition holds, so the full time is spent only on a failure.
constexpr int kWaitMs = 15'000;

FrontApplication editor()
{
    return {QStringLiteral("org.example.Editor"), 4242, 77, QStringLiteral("Editor"), QStringLiteral("Notes")};
}

// The application identifier matters here: everything() expects a refusal that names a password
// manager, although a readable text is registered for this pid.
FrontApplication passwordManager()
{
    return {QStringLiteral("org.keepassxc.KeePassXC"), 4343, 78, QStringLiteral("KeePassXC"),
            QStringLiteral("Passwords")};
}

// The statistics are kept in step with the single node. For "hunter2" that is one node and 7
// chars, counted in QString's UTF-16 units.
WorkMemoryAXReader::Reading reading(const QString &text)
{
    WorkMemoryAXReader::Reading made;
    made.nodes = {{QStringLiteral("AXTextArea"), std::nullopt, text}};
    made.stats.nodes = 1;
    made.stats.chars = text.size();
    made.windowTitle = QStringLiteral("Notes");
    return made;
}

} // namespace

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it. The
// helpers stay outside that section so that they are not run as tests. A QVERIFY that fails inside
// a void helper marks the test as failed but returns only from the helper.
class TestWorkMemoryPane : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    // The order of these members is also a lifetime order: the coordinator gets raw pointers to
    // the store, the window source and the front application, so it is declared after them and is
    // destroyed before them, and the view goes before the coordinator.
    std::unique_ptr<QTemporaryDir> m_storeDir;
    std::unique_ptr<LocalWorkMemoryStore> m_store;
    std::unique_ptr<FakeWindowSource> m_windows;
    std::unique_ptr<MemoryFrontApplication> m_front;
    std::unique_ptr<WorkMemoryCoordinator> m_coordinator;
    std::unique_ptr<QQuickView> m_view;
    // Counts calls of the request handler that init() installs; a test compares it to prove that
    // one click made one request.
    int m_grantRequests = 0;

    static platform::UserDefaults &defaults() { return platform::UserDefaults::standard(); }
    QQuickWindow *window() const { return m_view.get(); }
    // Null until start() has succeeded, and throughout menuBlock(), which keeps a view of its own.
    // The lookups below then find nothing instead of failing.
    QQuickItem *pane() const { return m_view ? m_view->rootObject() : nullptr; }
    // Also finds hidden items, so a result proves that the item exists and not that the user sees
    // it. Use visibleItem() or shows() for that.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *shown = pane();
        return shown ? test::findItem(shown, name) : nullptr;
    }
    QQuickItem *visibleItem(const QString &name) const
    {
        QQuickItem *shown = pane();
        return shown ? test::findVisibleItem(shown, name) : nullptr;
    }
    bool shows(const QString &name) const { return visibleItem(name) != nullptr; }
    // The rows share the child name "statusValue", so the row is found first and the value inside
    // it. A missing row gives a text such as "<keptRow missing>", which makes a failed comparison
    // say what was absent.
    QString rowValue(const QString &name) const
    {
        QQuickItem *row = item(name);
        QQuickItem *value = row ? test::findItem(row, QStringLiteral("statusValue")) : nullptr;
        return value ? value->property("text").toString() : QStringLiteral("<%1 missing>").arg(name);
    }
    QString textOf(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<%1 missing>").arg(name);
    }
    // Looked up on each call and not kept, because every test builds a new view and with it a new
    // model.
    QObject *paneModel() const
    {
        QQuickItem *shown = pane();
        return shown ? shown->findChild<QObject *>(QStringLiteral("workMemoryPaneModel")) : nullptr;
    }
    bool busy() const { return paneModel() && paneModel()->property("busy").toBool(); }
    // True once the first snapshot is in and no work is running. Without a model it is false, so a
    // wait goes on where busy() alone would look finished.
    bool settled() const { return paneModel() && paneModel()->property("loaded").toBool() && !busy(); }
    QList<QQuickItem *> captureRows() const
    {
        QList<QQuickItem *> rows;
        collect(pane(), rows);
        return rows;
    }
    // Walks the visual tree, parents before children, since delegates made by a view need not be
    // QObject children of the pane. Tests take the first row as the newest capture, so they rely
    // on this order.
    static void collect(QQuickItem *from, QList<QQuickItem *> &rows)
    {
        if (!from)
            return;
        // The name is the prefix plus the record's id without braces. The colon keeps items such
        // as "captureText" and "captureDetails" out.
        if (from->objectName().startsWith(QLatin1String("capture:")))
            rows.append(from);
        for (QQuickItem *child : from->childItems())
            collect(child, rows);
    }

    // A window showing `file` of the module over this test's coordinator.
    static std::unique_ptr<QQuickView> show(const QString &file, QSize size)
    {
        auto view = std::make_unique<QQuickView>();
        // Has to come before setSource(), which resolves the file's imports.
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(size);
        view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/WorkMemoryUI/") + file));
        // A qrc source loads at once, so any status but Ready means here that the file did not
        // load. The null result makes start() return false.
        if (view->status() != QQuickView::Ready)
            return nullptr;
        view->show();
        // Clicks and grabbed pictures need a window that is really on screen, so the view is
        // handed out only once it is exposed.
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

    // The pane shown, its first snapshot read.
    bool start()
    {
        m_view = show(QStringLiteral("WorkMemorySettingsView.qml"), QSize(760, 900));
        // A view that failed to load ends this at once, without waiting out the time limit.
        return m_view && QTest::qWaitFor([&] { return settled(); }, kWaitMs);
    }

    // Serves the pane, the confirmation and the menu alike. In menuBlock() there is no pane, so
    // both item() lookups return null and the waiting and scrolling are skipped.
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible());
        // The statistics slide in with the switch and move what is below them.
        if (QQuickItem *details = item(QStringLiteral("captureDetails")))
            QTRY_VERIFY(details->property("reveal").toDouble() == 0.0 || details->property("reveal").toDouble() == 1.0);
        if (QQuickItem *scroller = item(QStringLiteral("workMemoryScroller")))
            test::scrollIntoView(scroller, target);
        // The position is worked out after the scrolling, which moves the target. The target's own
        // window gets the click, as it may be the menu's and not the pane's.
        QTest::mouseClick(target->window(), Qt::LeftButton, {},
                          target->mapToScene(target->boundingRect().center()).toPoint());
    }
    // Opens a capture row with a click on its summary; clicks again while the
    // row stays closed, as a click on a busy machine can land before the list
    // has placed its rows. The row opens in the click's own handling.
    bool open(const QString &rowName)
    {
        return QTest::qWaitFor(
            [&] {
                // Searched afresh on every round: the list may replace its rows between two tries,
                // and a kept pointer could then refer to a deleted item.
                QQuickItem *row = nullptr;
                for (QQuickItem *shown : captureRows())
                    row = shown->objectName() == rowName ? shown : row;
                QQuickItem *summary = row ? test::findItem(row, QStringLiteral("captureSummary")) : nullptr;
                if (!summary)
                    return false;
                // Only a closed row is clicked, so a retry leaves alone a row that an earlier
                // click has opened.
                if (!row->property("expanded").toBool()) {
                    if (QQuickItem *scroller = item(QStringLiteral("workMemoryScroller")))
                        test::scrollIntoView(scroller, summary);
                    QTest::mouseClick(summary->window(), Qt::LeftButton, {},
                                      summary->mapToScene(summary->boundingRect().center()).toPoint());
                }
                return row->property("expanded").toBool();
            },
            kWaitMs);
    }
    void click(const QString &name)
    {
        // Looks once and does not wait. An item that appears only after some change has to be
        // awaited by the caller first.
        QQuickItem *target = visibleItem(name);
        QVERIFY2(target, qPrintable(name));
        click(target);
    }
    // Searches from the window's content item, as the confirmation need not sit below the pane's
    // root, where visibleItem() starts.
    void clickAlert(const QString &name)
    {
        QQuickItem *target = test::findVisibleItem(window()->contentItem(), name);
        QVERIFY2(target, qPrintable(name));
        click(target);
    }

    void picture(const QString &name, QQuickWindow *of = nullptr)
    {
        QTest::qWait(350); // the entrance and the switch's slide
        const QImage image = (of ? of : window())->grabWindow();
        // Checked before saving, so a blank picture is never written.
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        const QString dir = test::screenshotDir() + QStringLiteral("/workmemory");
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + u'/' + name + QStringLiteral(".png")));
        // The list collects from init() on, so a QML warning raised anywhere earlier in the test
        // fails the next picture, not just one raised while drawing.
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    // Expects capture to be off and the pane to be shown: the click flips the switch, so with the
    // setting already on it would turn capture off.
    void switchOn()
    {
        click(QStringLiteral("switch"));
        // Two separate effects of one click: the setting is stored, and the coordinator starts to
        // follow windows.
        QTRY_VERIFY(defaults().boolValue(kEnabledKey));
        QTRY_VERIFY(m_coordinator->isAttached());
        // The details slide in.
        QTRY_COMPARE(item(QStringLiteral("captureDetails"))->property("reveal").toReal(), 1.0);
    }

    // Reads the editor's window once, after its text changed.
    void typeInEditor()
    {
        // The front application is set before the event, so that the read the event sets off finds
        // the editor in front.
        m_front->setFront(editor());
        m_windows->sendEvent();
    }

    // Stored records: the newest `count` a minute apart, ending 10 minutes ago.
    QList<WorkMemoryRecord> storeRecords(int count, const QString &prefix = QStringLiteral("Draft"))
    {
        QList<WorkMemoryRecord> stored;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < count; ++i) {
            // For i = 0 the time is 600 s ago, for i = 11 it is 600 + 660 = 1260 s, or 21 minutes.
            // The list is therefore newest first: first() is the newest and at(1) the one after
            // it.
            WorkMemoryRecord made = storedRecord(now.addSecs(-600 - 60 * i), QStringLiteral("%1 %2").arg(prefix).arg(i),
                                                 QStringLiteral("%1 %2").arg(prefix).arg(i));
            // QVERIFY returns without a value and cannot be used in a function that returns one,
            // so a failed write ends the whole run.
            if (!m_store->write(made))
                qFatal("the record could not be written");
            stored.append(made);
        }
        return stored;
    }

private slots:
    void init()
    {
        // The list is shared by all tests; a warning left by an earlier one would fail this one's
        // pictures.
        QmlWarnings::seen().clear();
        defaults().remove(kEnabledKey);
        m_storeDir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<LocalWorkMemoryStore>(m_storeDir->filePath(QStringLiteral("WorkMemory")));
        m_windows = std::make_unique<FakeWindowSource>();
        m_front = std::make_unique<MemoryFrontApplication>();
        WorkMemoryCoordinator::Services services;
        services.store = m_store.get();
        services.windows = m_windows.get();
        services.front = m_front.get();
        m_coordinator = std::make_unique<WorkMemoryCoordinator>(services);
        m_grantRequests = 0;
        // The desktop refuses to turn its accessibility on.
        WorkMemoryStatus::setAccessibilityRequest([this](auto done) {
            // The answer is given inside the call, so tests can compare the count right after the
            // click, while the error text is awaited.
            ++m_grantRequests;
            done(false);
        });
        WorkMemoryCoordinator::setShared(m_coordinator.get());
    }

    // Takes things down from the user to the used: the view goes while its coordinator still
    // exists, the shared pointer is cleared before the coordinator it names is destroyed, and the
    // request handler, which captures this object, is dropped. The services follow the
    // coordinator, and the temporary folder goes last because the store keeps its files there.
    void cleanup()
    {
        m_view.reset();
        WorkMemoryCoordinator::setShared(nullptr);
        WorkMemoryStatus::setAccessibilityRequest({});
        m_coordinator.reset();
        m_front.reset();
        m_windows.reset();
        m_store.reset();
        m_storeDir.reset();
        defaults().remove(kEnabledKey);
    }

    // Off: the switch alone, the empty list says capture is off. On without
    // the permission: the permission block, whose request says why it
    // failed; with it, the status and the pauses. The settings page's row
    // follows.
    void switchOnAndPermission()
    {
        // The window source grants permission unless told otherwise, so the refusal is set before
        // the pane takes its first snapshot.
        m_windows->setTrusted(false);
        QVERIFY(start());
        QVERIFY(!shows(QStringLiteral("captureDetails")));
        QCOMPARE(textOf(QStringLiteral("capturesEmpty")),
                 QStringLiteral("Capture is off, so nothing has been read from your screen."));
        QVERIFY(!shows(QStringLiteral("refusedSection")));
        picture(QStringLiteral("off"));

        // switchOn() also waits for isAttached(), so this shows that the coordinator attaches even
        // without the permission; only the status differs.
        switchOn();
        QTRY_COMPARE(rowValue(QStringLiteral("rightNowRow")),
                     QStringLiteral("Needs Accessibility permission to read your screen"));
        QVERIFY(shows(QStringLiteral("permissionBlock")));
        QVERIFY(!shows(QStringLiteral("pauseRow")));
        QCOMPARE(rowValue(QStringLiteral("keptRow")), QStringLiteral("Nothing"));
        QVERIFY(!shows(QStringLiteral("indexRow")));
        QCOMPARE(textOf(QStringLiteral("capturesEmpty")),
                 QStringLiteral("Nothing captured yet. Work in another window for a moment and come back."));
        click(QStringLiteral("openAccessibilitySettings"));
        QCOMPARE(m_grantRequests, 1);
        QTRY_COMPARE(textOf(QStringLiteral("grantError")),
                     QStringLiteral("Parleyhound could not turn on your desktop's accessibility. Turn on assistive "
                                    "technologies in your desktop's settings, then try again."));
        picture(QStringLiteral("needs-permission"));

        // Nothing in the pane is clicked after this, so the status has to follow the granted
        // permission by itself.
        m_windows->setTrusted(true);
        QTRY_COMPARE(rowValue(QStringLiteral("rightNowRow")), QStringLiteral("Reading the window you are in"));
        QVERIFY(shows(QStringLiteral("pause:fiveMinutes")));
        QVERIFY(!shows(QStringLiteral("permissionBlock")));
        picture(QStringLiteral("running"));

        // Paused through the coordinator and not with a button, to show that the pane follows a
        // change made elsewhere. Capture is then switched off while still paused.
        m_coordinator->pauseCapture(WorkMemoryPause::Duration::UntilRelaunch);
        QTRY_COMPARE(rowValue(QStringLiteral("rightNowRow")), QStringLiteral("Paused until you quit Parleyhound"));

        // Off again: detached, nothing deleted, the details gone.
        click(QStringLiteral("switch"));
        QTRY_VERIFY(!m_coordinator->isAttached());
        QVERIFY(!defaults().boolValue(kEnabledKey));
        QTRY_VERIFY(!shows(QStringLiteral("captureDetails")));
    }

    // The three pauses and "Resume reading" in the pane.
    void pauseAndResume()
    {
        QVERIFY(start());
        switchOn();
        QTRY_COMPARE(rowValue(QStringLiteral("rightNowRow")), QStringLiteral("Reading the window you are in"));
        click(QStringLiteral("pause:fiveMinutes"));
        // Read a moment after the click, when slightly less than 300 s remain. Cutting off to
        // whole minutes would give 4, so the text has to round up or to the nearest minute.
        QTRY_COMPARE(rowValue(QStringLiteral("rightNowRow")), QStringLiteral("Paused, back in 5 minutes"));
        QVERIFY(shows(QStringLiteral("resumeReading")));
        for (const char *pause : {"pause:fiveMinutes", "pause:oneHour", "pause:untilRelaunch"})
            QVERIFY2(!shows(QString::fromLatin1(pause)), pause);
        picture(QStringLiteral("paused"));
        click(QStringLiteral("resumeReading"));
        QTRY_COMPARE(rowValue(QStringLiteral("rightNowRow")), QStringLiteral("Reading the window you are in"));
        QVERIFY(!shows(QStringLiteral("resumeReading")));
        click(QStringLiteral("pause:oneHour"));
        QTRY_COMPARE(rowValue(QStringLiteral("rightNowRow")), QStringLiteral("Paused, back in 60 minutes"));
        click(QStringLiteral("resumeReading"));
        // The pause buttons return only after the resume has reached the pane, and the click by
        // name on the next line does not wait for them.
        QTRY_VERIFY(shows(QStringLiteral("pause:untilRelaunch")));
        click(QStringLiteral("pause:untilRelaunch"));
        QTRY_COMPARE(rowValue(QStringLiteral("rightNowRow")), QStringLiteral("Paused until you quit Parleyhound"));
        QVERIFY(m_coordinator->isPaused());
    }

    // The tray menu's block (as the menu's window holds it): absent while off; the status with the three
    // pauses while running, "Resume reading" while paused, only "Grant
    // Accessibility permission" without the permission.
    void menuBlock()
    {
        // A local view, destroyed when the test returns and so before cleanup() takes the
        // coordinator away.
        std::unique_ptr<QQuickView> menu = show(QStringLiteral("WorkMemoryMenuSection.qml"), QSize(268, 120));
        QVERIFY(menu);
        menu->setColor(QColor(0xFF, 0xFF, 0xFF));
        auto menuItem = [&](const char *name) {
            return test::findItem(menu->contentItem(), QString::fromLatin1(name));
        };
        auto menuShows = [&](const char *name) {
            return test::findVisibleItem(menu->contentItem(), QString::fromLatin1(name)) != nullptr;
        };
        // This proves that the block exists under this name, so the next check can fail only on
        // visibility and cannot pass because of a wrong name.
        QVERIFY(menuItem("workMemoryMenuSection"));
        QVERIFY(!menuShows("workMemoryMenuSection"));

        // There is no pane switch in this test, so both effects of switchOn() are made by hand:
        // the setting and the attached coordinator.
        defaults().set(kEnabledKey, true);
        m_coordinator->attach();
        QTRY_VERIFY(menuShows("workMemoryMenuSection"));
        QCOMPARE(menuItem("workMemoryMenuStatus")->property("text").toString(),
                 QStringLiteral("Reading the window you are in"));
        QCOMPARE(menuItem("workMemoryMenuEye")->property("name").toString(), QStringLiteral("eye.fill"));
        for (const char *row : {"menuPause:fiveMinutes", "menuPause:oneHour", "menuPause:untilRelaunch"})
            QVERIFY2(menuShows(row), row);
        QVERIFY(!menuShows("menuResumeReading"));
        picture(QStringLiteral("menu-running"), menu.get());

        click(menuItem("menuPause:oneHour"));
        QTRY_COMPARE(menuItem("workMemoryMenuStatus")->property("text").toString(),
                     QStringLiteral("Paused, back in 60 minutes"));
        QVERIFY(menuShows("menuResumeReading"));
        QVERIFY(!menuShows("menuPause:fiveMinutes"));
        QCOMPARE(menuItem("workMemoryMenuEye")->property("name").toString(), QStringLiteral("eye.slash"));
        picture(QStringLiteral("menu-paused"), menu.get());
        click(menuItem("menuResumeReading"));
        QTRY_COMPARE(menuItem("workMemoryMenuStatus")->property("text").toString(),
                     QStringLiteral("Reading the window you are in"));
        // The text alone would not show that the menu's click reached the coordinator.
        QVERIFY(!m_coordinator->isPaused());

        m_windows->setTrusted(false);
        // Waits for the grant row first; once it is shown, the pause and resume rows are expected
        // to be gone in the same update.
        QTRY_VERIFY(menuShows("menuGrantAccessibility"));
        QVERIFY(!menuShows("menuPause:fiveMinutes"));
        QVERIFY(!menuShows("menuResumeReading"));
        click(menuItem("menuGrantAccessibility"));
        QCOMPARE(m_grantRequests, 1);
        QTRY_VERIFY(menuShows("menuGrantError"));
        picture(QStringLiteral("menu-needs-permission"), menu.get());

        // Off again: the block and its divider go.
        m_coordinator->detach();
        defaults().set(kEnabledKey, false);
        QTRY_VERIFY(!menuShows("workMemoryMenuSection"));
    }

    // Twelve stored captures: ten listed with the footer; one opened shows
    // its text and chips, and deleting it lists the next one.
    void captureExpandedAndDeleted()
    {
        // Set before start(), so the pane opens as switched on. No window event is sent in this
        // test, so the twelve records stay the only ones.
        defaults().set(kEnabledKey, true);
        const QList<WorkMemoryRecord> stored = storeRecords(12);
        WorkMemoryRecord redacted = stored.first();
        // The newest record is swapped for an altered copy. The copy keeps its id and capture
        // time, so it still comes first, and the total stays 12.
        QVERIFY(m_store->remove(redacted));
        redacted.domain = QStringLiteral("crm.example.com");
        redacted.text = QStringLiteral("Call Dana about the renewal. Card [redacted: Credit Card Number]");
        redacted.redactions = {{QStringLiteral("Credit Card Number"), 1}, {QStringLiteral("Scrollback"), 40}};
        QVERIFY(m_store->write(redacted));
        QVERIFY(start());
        QTRY_COMPARE(captureRows().size(), 10);
        QVERIFY(shows(QStringLiteral("capturesFooter")));
        QCOMPARE(textOf(QStringLiteral("capturesFooterText")),
                 QStringLiteral("Showing the most recent 10 of 12 captures. Delete below removes all of them, not "
                                "only the ones listed here."));
        QVERIFY(rowValue(QStringLiteral("keptRow")).startsWith(QStringLiteral("12 captures, ")));

        QQuickItem *newest = captureRows().first();
        QCOMPARE(newest->objectName(), QStringLiteral("capture:") + redacted.id.toString(QUuid::WithoutBraces));
        QVERIFY(!test::findVisibleItem(newest, QStringLiteral("captureText")));
        QVERIFY(open(newest->objectName()));
        // Fetched again, because open() runs the event loop and the list may have replaced its
        // rows meanwhile.
        newest = captureRows().first();
        QTRY_VERIFY(test::findVisibleItem(newest, QStringLiteral("captureText")));
        QCOMPARE(test::findItem(newest, QStringLiteral("captureText"))->property("text").toString(), redacted.text);
        QCOMPARE(test::findItem(newest, QStringLiteral("captureTrigger"))->property("text").toString(),
                 QStringLiteral("Captured on quiet"));
        QCOMPARE(test::findItem(newest, QStringLiteral("captureDomain"))->property("text").toString(),
                 QStringLiteral("crm.example.com"));
        test::scrollIntoView(item(QStringLiteral("workMemoryScroller")), newest, 20);
        picture(QStringLiteral("captures"));

        // A single capture goes without a confirmation, unlike the "Last hour" and "Everything"
        // deletions.
        click(test::findItem(newest, QStringLiteral("deleteCapture")));
        QTRY_VERIFY(settled());
        // The first 41 characters are exactly the compared words; the sentence about "Delete
        // below" is left out.
        QTRY_COMPARE(textOf(QStringLiteral("capturesFooterText")).left(41),
                     QStringLiteral("Showing the most recent 10 of 11 captures"));
        QCOMPARE(captureRows().size(), 10);
        // With stored[0] gone, stored[1] leads. 11 records remain, so ten rows are still listed
        // and the eleventh record has moved into the last one.
        QCOMPARE(captureRows().first()->objectName(),
                 QStringLiteral("capture:") + stored.at(1).id.toString(QUuid::WithoutBraces));
        QCOMPARE(m_store->recordCount(), 11);
        // The limit of 20 lies above 11, so this counts the records that can really be read and
        // not just the store's own tally.
        QVERIFY(m_store->records(20).size() == 11);
    }

    // "Last hour" asks first; Cancel keeps everything. Confirmed while the
    // editor's window is being read, it removes the last hour's captures
    // and the read under way stores nothing; a capture 61 minutes old stays.
    void lastHourDuringCaptureInFlight()
    {
        defaults().set(kEnabledKey, true);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // 1800 s is 30 minutes, well inside the hour, and 3660 s lies one minute outside it. Both
        // only grow older during the test, so a slow run does not move the second one back in.
        const WorkMemoryRecord recent = storedRecord(now.addSecs(-1800), QStringLiteral("recent"), QStringLiteral("r"));
        const WorkMemoryRecord older = storedRecord(now.addSecs(-3660), QStringLiteral("older"), QStringLiteral("o"));
        QVERIFY(m_store->write(recent));
        QVERIFY(m_store->write(older));
        // The first read waits until the deletion has been asked for.
        QSemaphore entered, release;
        std::atomic<bool> first {true};
        // Runs on another thread than the test: it blocks in acquire() while the test goes on
        // clicking, which could not work on one thread. That is why the flag is atomic.
        m_windows->setReader([&](const FrontApplication &) -> std::optional<WorkMemoryAXReader::Reading> {
            // exchange() returns true for the first read alone; later reads pass without blocking
            // and need no release.
            if (first.exchange(false)) {
                entered.release();
                release.acquire();
            }
            return reading(QStringLiteral("Typed while the hour was deleted"));
        });
        QVERIFY(start());
        m_coordinator->attach();
        QTRY_COMPARE(captureRows().size(), 2);

        click(QStringLiteral("delete:hour"));
        QTRY_VERIFY(test::findVisibleItem(window()->contentItem(), QStringLiteral("deleteConfirmReject")));
        QCOMPARE(paneModel()->property("confirmTitle").toString(),
                 QStringLiteral("Delete everything captured in the last hour?"));
        picture(QStringLiteral("confirm-last-hour"));
        clickAlert(QStringLiteral("deleteConfirmReject"));
        QTRY_COMPARE(paneModel()->property("pendingDelete").toString(), QString());
        QCOMPARE(m_store->recordCount(), 2);

        typeInEditor();
        // Polled with tryAcquire() so that events keep being handled. A blocking acquire() here
        // would stop the event loop that the sent window event may need to start the read.
        QVERIFY(QTest::qWaitFor([&] { return entered.tryAcquire(); }, kWaitMs));
        click(QStringLiteral("delete:hour"));
        QTRY_VERIFY(test::findVisibleItem(window()->contentItem(), QStringLiteral("deleteConfirmAccept")));
        clickAlert(QStringLiteral("deleteConfirmAccept"));
        // Checked without a retry, while the reader is still held: the deletion has begun and has
        // not finished yet.
        QVERIFY(busy());
        m_front->setFront(std::nullopt); // nothing more to read once this read ends
        release.release();
        // Waits for the read as well as the deletion. The reader refers to local variables of this
        // test, so no read may still be running when it returns.
        QTRY_VERIFY_WITH_TIMEOUT(settled() && !m_coordinator->isCapturing(), kWaitMs);
        // The read that was under way has ended and stored nothing.
        QMetaObject::invokeMethod(paneModel(), "reload");
        QTRY_VERIFY(settled());
        const QList<WorkMemoryRecord> left = m_store->records(10);
        // The recent record is deleted and the held read adds none, so 2 - 1 = 1; a stored read
        // would make it 2.
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().id, older.id);
        QCOMPARE(captureRows().size(), 1);
        QCOMPARE(rowValue(QStringLiteral("keptRow")).left(11), QStringLiteral("1 capture, "));
    }

    // "Everything" removes every capture and the search index; the counts
    // of this session and the refused reads stay.
    void everything()
    {
        defaults().set(kEnabledKey, true);
        const QList<WorkMemoryRecord> stored = storeRecords(3);
        // One index row, tied to a stored capture, gives the index something to lose: the pane
        // then shows its row, and the byte count at the end can prove the removal.
        WorkMemoryVectorIndex::Row row;
        row.captureID = stored.first().id;
        row.capturedAtMillis = captureMillis(stored.first().capturedAt);
        row.count = 5;
        row.vector.assign(512, 0.04f);
        QVERIFY(m_store->appendVectors({row}, stored.first().capturedAt));
        // Text is available for this application, so the refusal below cannot come from an empty
        // read.
        m_windows->setReading(passwordManager().pid, reading(QStringLiteral("hunter2")));
        QVERIFY(start());
        m_coordinator->attach();
        QTRY_VERIFY(shows(QStringLiteral("indexRow")));
        // A password manager in front: refused, and listed as such.
        m_front->setFront(passwordManager());
        m_windows->sendEvent();
        QTRY_VERIFY_WITH_TIMEOUT(shows(QStringLiteral("refusedSection")), kWaitMs);
        QTRY_COMPARE(rowValue(QStringLiteral("refusedRow")), QStringLiteral("1"));
        QCOMPARE(textOf(QStringLiteral("refusalExplanation")),
                 QStringLiteral("Not captured: this app is a password manager."));
        test::scrollIntoView(item(QStringLiteral("workMemoryScroller")), item(QStringLiteral("refusedSection")));
        picture(QStringLiteral("refusals"));

        // Runs after the refusal has been counted, so the test can tell what the deletion clears
        // from what it leaves.
        click(QStringLiteral("delete:everything"));
        QTRY_VERIFY(test::findVisibleItem(window()->contentItem(), QStringLiteral("deleteConfirmAccept")));
        QCOMPARE(paneModel()->property("confirmTitle").toString(),
                 QStringLiteral("Delete every capture on this computer?"));
        clickAlert(QStringLiteral("deleteConfirmAccept"));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && captureRows().isEmpty(), kWaitMs);
        QCOMPARE(rowValue(QStringLiteral("keptRow")), QStringLiteral("Nothing"));
        QVERIFY(!shows(QStringLiteral("indexRow")));
        QCOMPARE(textOf(QStringLiteral("capturesEmpty")),
                 QStringLiteral("Nothing captured yet. Work in another window for a moment and come back."));
        QVERIFY(shows(QStringLiteral("refusedSection")));
        QCOMPARE(rowValue(QStringLiteral("refusedRow")), QStringLiteral("1"));
        // The store is asked directly, as an empty pane alone would not prove that the records and
        // the vectors are gone.
        QCOMPARE(m_store->recordCount(), 0);
        QCOMPARE(m_store->indexByteCount(), 0);
    }
};

// Written out instead of using QTEST_MAIN, which would create the application before the
// environment could be set. The folder is declared first and so destroyed last, after the test
// object and the application that may use it.
int main(int argc, char **argv)
{
    // Settings and data of their own, removed after.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QGuiApplication qtApp(argc, argv);
    // Numbers and dates in the compared texts and the pictures would otherwise vary with the
    // machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestWorkMemoryPane test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_workmemorypane.moc"
