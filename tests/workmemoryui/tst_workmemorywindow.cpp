// Work memory in the real main window on the test services' X server and
// accessibility bus, signed in to the development backend: Settings → Work
// memory switched on, the desktop's accessibility turned on from the pane
// (double Alt then summons Ask in the same run), pause and resume, the tray
// menu's block, then fixture applications read as a user's windows: typing
// into one stores a redacted capture once the typing stops, which the pane
// lists, opens and deletes; a password manager and our own window are
// refused and listed; "Last hour"; "Everything". Pictures go to
// build/screenshots/workmemory; a blank picture or a QML warning fails.

#include "dashboard/AppFixture.h"
#include "support/AccessibilityBus.h"
#include "support/MainWindowLaunch.h"
#include "support/QuickItems.h"
#include "support/WaitUntilStill.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"
#include "workmemory/WindowFixture.h"
#include "workmemory/WorkMemoryTestRecords.h"

#include "app/Application.h"
#include "ask/AskOverlayController.h"
#include "dashboard/DashboardTab.h"
#include "design/Theme.h"
#include "platform/UserDefaults.h"
#include "recorderui/OrvoMenuModel.h"
#include "recorderui/OrvoMenuPopup.h"
#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/WorkMemoryCapture.h"
#include "workmemory/WorkMemoryCoordinator.h"

#include <QDir>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::workmemory;
using ph::test::AppFixture;
using ph::test::QmlWarnings;
using ph::test::setAccessibilityEnabled;
using ph::test::storedRecord;
using ph::test::WindowFixture;

namespace {

constexpr int kWaitMs = 30'000;
const QString kEnabledKey = QStringLiteral("workMemoryEnabled");
// Shaped like a cloud access key: the redactor's "AWS Access Key Id".
const QString kSecret = QStringLiteral("AKIAQWERTYUIOPASDFGH");

} // namespace

class TestWorkMemoryWindow : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<app::Application> m_app;
    QQuickWindow *m_window = nullptr;

    static LocalWorkMemoryStore &store() { return LocalWorkMemoryStore::shared(); }
    static WorkMemoryCoordinator *coordinator() { return WorkMemoryCoordinator::shared(); }

    QQuickItem *pane() const
    {
        return test::findVisibleItem(m_window->contentItem(), QStringLiteral("workMemoryPane"));
    }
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
    QString rowValue(const QString &name) const
    {
        QQuickItem *row = item(name);
        QQuickItem *value = row ? test::findItem(row, QStringLiteral("statusValue")) : nullptr;
        return value ? value->property("text").toString() : QStringLiteral("<%1 missing>").arg(name);
    }
    QObject *paneModel() const
    {
        QQuickItem *shown = pane();
        return shown ? shown->findChild<QObject *>(QStringLiteral("workMemoryPaneModel")) : nullptr;
    }
    bool settled() const
    {
        return paneModel() && paneModel()->property("loaded").toBool() && !paneModel()->property("busy").toBool();
    }
    QList<QQuickItem *> namedItems(const QString &prefix) const
    {
        QList<QQuickItem *> found;
        collect(pane(), prefix, found);
        return found;
    }
    static void collect(QQuickItem *from, const QString &prefix, QList<QQuickItem *> &found)
    {
        if (!from)
            return;
        if (from->objectName().startsWith(prefix))
            found.append(from);
        for (QQuickItem *child : from->childItems())
            collect(child, prefix, found);
    }
    QList<QQuickItem *> captureRows() const { return namedItems(QStringLiteral("capture:")); }
    QStringList refusalTexts() const
    {
        QStringList texts;
        for (QQuickItem *shown : namedItems(QStringLiteral("refusalExplanation")))
            texts.append(shown->property("text").toString());
        return texts;
    }

    void click(QQuickWindow *window, QQuickItem *target)
    {
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible());
        QVERIFY(test::waitUntilStill(target));
        QTest::mouseClick(window, Qt::LeftButton, {}, target->mapToScene(target->boundingRect().center()).toPoint());
    }
    // A control of the pane, scrolled into view once the statistics have
    // stopped sliding.
    void click(const QString &name)
    {
        QQuickItem *target = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((target = visibleItem(name)) != nullptr, qPrintable(name), kWaitMs);
        if (QQuickItem *details = item(QStringLiteral("captureDetails")))
            QTRY_VERIFY(details->property("reveal").toDouble() == 0.0 || details->property("reveal").toDouble() == 1.0);
        test::scrollIntoView(item(QStringLiteral("workMemoryScroller")), target);
        click(m_window, target);
    }
    void clickAlert(const QString &name)
    {
        QQuickItem *target = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((target = test::findVisibleItem(m_window->contentItem(), name)) != nullptr,
                                  qPrintable(name), kWaitMs);
        click(m_window, target);
    }
    // Confirms a deletion of the pane's "Delete" card.
    void deleteRange(const QString &key)
    {
        click(QStringLiteral("delete:") + key);
        clickAlert(QStringLiteral("deleteConfirmAccept"));
    }

    void picture(const QString &name, QQuickWindow *of = nullptr)
    {
        QTest::qWait(350);
        const QImage image = (of ? of : m_window)->grabWindow();
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        const QString dir = test::screenshotDir() + QStringLiteral("/workmemory");
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + QStringLiteral("/main-window-") + name + QStringLiteral(".png")));
    }

    // Our window in front again: its own refusal comes with it.
    void activateMainWindow()
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window, kWaitMs));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        QVERIFY2(setAccessibilityEnabled(false), "No accessibility bus: run the tests through tools/test-services");
        QVERIFY(design::registerBundledFonts() > 0);
        m_fixture = std::make_unique<AppFixture>();
        QVERIFY(m_fixture->signInCompleted());
        m_app = test::launchMainWindow(m_fixture->auth);
        QVERIFY(m_app);
        m_window = m_app->mainWindow();
        QVERIFY(coordinator());
        QVERIFY(!coordinator()->isAttached());
    }

    void cleanupTestCase()
    {
        m_app.reset();
        m_fixture.reset();
    }

    void init() { QmlWarnings::seen().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n'))); }

    // Settings → Work memory, switched on: the desktop's accessibility is
    // off, so the pane asks for it; its button turns it on and reading starts.
    void switchOnAndGrant()
    {
        const QString settingsTab = QStringLiteral("tab:%1").arg(int(dashboard::DashboardTab::Settings));
        QQuickItem *tab = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tab = test::findVisibleItem(m_window->contentItem(), settingsTab)) != nullptr,
                                 kWaitMs);
        click(m_window, tab);
        QQuickItem *row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = test::findVisibleItem(m_window->contentItem(), "row:workmemory")) != nullptr,
                                 kWaitMs);
        test::scrollIntoView(test::findVisibleItem(m_window->contentItem(), QStringLiteral("settingsScroller")), row);
        click(m_window, row);
        QTRY_VERIFY_WITH_TIMEOUT(pane() && settled(), kWaitMs);
        QVERIFY(!shows(QStringLiteral("captureDetails")));
        picture(QStringLiteral("off"));

        click(QStringLiteral("switch"));
        QTRY_VERIFY(platform::UserDefaults::standard().boolValue(kEnabledKey));
        QTRY_VERIFY(coordinator()->isAttached());
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(QStringLiteral("rightNowRow")),
                                  QStringLiteral("Needs Accessibility permission to read your screen"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(shows(QStringLiteral("permissionBlock")), kWaitMs);
        // The button says what it does on this desktop.
        QVERIFY(shows(QStringLiteral("openSettingsExplained")));
        picture(QStringLiteral("needs-permission"));

        click(QStringLiteral("openAccessibilitySettings"));
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(QStringLiteral("rightNowRow")),
                                  QStringLiteral("Reading the window you are in"), kWaitMs);
        QVERIFY(!shows(QStringLiteral("permissionBlock")));
        QVERIFY(shows(QStringLiteral("pause:fiveMinutes")));
        picture(QStringLiteral("running"));

        // Double Alt summons Ask at once, in this run.
        ask::AskOverlayController *overlay = ask::AskOverlayController::shared();
        QVERIFY(overlay);
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isArmed(), kWaitMs);
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {"keydown", "Alt_L", "sleep", "0.05", "keyup", "Alt_L", "sleep", "0.1", "keydown",
                                    "Alt_L", "sleep", "0.05", "keyup", "Alt_L"}),
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isVisible(), kWaitMs);
        overlay->hide();
        activateMainWindow();
    }

    void pauseAndResume()
    {
        click(QStringLiteral("pause:fiveMinutes"));
        QTRY_COMPARE(rowValue(QStringLiteral("rightNowRow")), QStringLiteral("Paused, back in 5 minutes"));
        QVERIFY(coordinator()->isPaused());
        picture(QStringLiteral("paused"));
        click(QStringLiteral("resumeReading"));
        QTRY_COMPARE(rowValue(QStringLiteral("rightNowRow")), QStringLiteral("Reading the window you are in"));
        QVERIFY(!coordinator()->isPaused());
    }

    // The tray menu's window (no tray host on this server, so it is opened
    // as the tray's click opens it): the block shows the status and pauses.
    void menuBlock()
    {
        recorderui::OrvoMenuModel model;
        recorderui::OrvoMenuPopup popup(&model);
        popup.showAt(QPoint(400, 8));
        QVERIFY(QTest::qWaitForWindowActive(&popup, kWaitMs));
        const auto menuItem = [&](const char *name) {
            return test::findVisibleItem(popup.rootObject(), QString::fromLatin1(name));
        };
        const auto status = [&] {
            QQuickItem *shown = menuItem("workMemoryMenuStatus");
            return shown ? shown->property("text").toString() : QString();
        };
        QTRY_VERIFY(menuItem("workMemoryMenuSection"));
        QTRY_COMPARE(status(), QStringLiteral("Reading the window you are in"));
        picture(QStringLiteral("menu-running"), &popup);
        click(&popup, menuItem("menuPause:oneHour"));
        QTRY_COMPARE(status(), QStringLiteral("Paused, back in 60 minutes"));
        QTRY_COMPARE(rowValue(QStringLiteral("rightNowRow")), QStringLiteral("Paused, back in 60 minutes"));
        QTRY_VERIFY(menuItem("menuResumeReading"));
        click(&popup, menuItem("menuResumeReading"));
        QTRY_VERIFY(!coordinator()->isPaused());
        QTRY_COMPARE(rowValue(QStringLiteral("rightNowRow")), QStringLiteral("Reading the window you are in"));
        popup.hide();
    }

    // Typed into another application: half a second after the last key its
    // window is read, the key redacted, the capture stored and listed; the
    // pane opens it and deletes it.
    void typedTextIsCapturedRedacted()
    {
        const qsizetype before = store().recordCount();
        WindowFixture editor({QStringLiteral("text"), QStringLiteral("Meeting notes.")});
        QVERIFY(editor.waitReady());
        editor.activate();
        // Read once as it comes to the front; then a burst of typing, short
        // enough to end long before the 5 s ceiling of a small window.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const WorkMemoryRecord &record : store().records(20))
                    if (record.text.contains(QStringLiteral("Meeting notes.")))
                        return true;
                return false;
            }(),
            kWaitMs);
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"),
                           QStringLiteral("Renewal key ") + kSecret + QStringLiteral(" for Dana")});
        std::optional<WorkMemoryRecord> typed;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const WorkMemoryRecord &record : store().records(20))
                    if (record.text.contains(QStringLiteral(" for Dana")))
                        typed = record;
                return typed.has_value();
            }(),
            kWaitMs);
        QVERIFY(store().recordCount() > before);
        // Read once the typing stopped: on the half second of stillness, or
        // on the ceiling when the first key came 5 s after the last read
        // (the trigger's own table pins the rule on a manual clock); the
        // same text is not stored twice.
        QVERIFY2(typed->trigger == QStringLiteral("quiet") || typed->trigger == QStringLiteral("ceiling"),
                 qPrintable(typed->trigger));
        QVERIFY2(!typed->text.contains(kSecret), qPrintable(typed->text));
        QVERIFY2(typed->text.contains(QStringLiteral("Renewal key [redacted: AWS Access Key Id] for Dana")),
                 qPrintable(typed->text));
        QCOMPARE(typed->bundleId, QStringLiteral("window_fixture"));
        QCOMPARE(typed->windowTitle, QStringLiteral("Fixture text"));

        QMetaObject::invokeMethod(paneModel(), "reload");
        const QString rowName = QStringLiteral("capture:") + typed->id.toString(QUuid::WithoutBraces);
        QQuickItem *row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                row = nullptr;
                for (QQuickItem *shown : captureRows())
                    row = shown->objectName() == rowName ? shown : row;
                return row != nullptr;
            }(),
            kWaitMs);
        // A click can land before the list has placed its rows: click again
        // while the row stays closed.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QQuickItem *summary = test::findItem(row, QStringLiteral("captureSummary"));
                if (!summary)
                    return false;
                if (!row->property("expanded").toBool()) {
                    test::scrollIntoView(item(QStringLiteral("workMemoryScroller")), summary);
                    QTest::mouseClick(m_window, Qt::LeftButton, {},
                                      summary->mapToScene(summary->boundingRect().center()).toPoint());
                }
                return row->property("expanded").toBool();
            }(),
            kWaitMs);
        QTRY_VERIFY(test::findVisibleItem(row, QStringLiteral("captureText")));
        QCOMPARE(test::findItem(row, QStringLiteral("captureText"))->property("text").toString(), typed->text);
        test::scrollIntoView(item(QStringLiteral("workMemoryScroller")), row, 20);
        picture(QStringLiteral("captures"));

        QQuickItem *remove = test::findItem(row, QStringLiteral("deleteCapture"));
        test::scrollIntoView(item(QStringLiteral("workMemoryScroller")), remove);
        click(m_window, remove);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QQuickItem *shown : captureRows())
                    if (shown->objectName() == rowName)
                        return false;
                return settled();
            }(),
            kWaitMs);
        for (const WorkMemoryRecord &record : store().records(50))
            QVERIFY(record.id != typed->id);
        activateMainWindow();
    }

    // A password manager (its window class names it) and our own window:
    // each refused, and the pane lists why.
    void passwordManagerAndOwnWindowRefused()
    {
        const QString passwordManager = QStringLiteral("Not captured: this app is a password manager.");
        const QString ownWindow = QStringLiteral("Not captured: this is Parleyhound's own window.");
        const qsizetype before = store().recordCount();
        {
            WindowFixture vault({QStringLiteral("text"), QStringLiteral("vault entry")}, QStringLiteral("keepassxc"));
            QVERIFY(vault.waitReady());
            vault.activate();
            QTRY_VERIFY_WITH_TIMEOUT(refusalTexts().contains(passwordManager), kWaitMs);
        }
        activateMainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(refusalTexts().contains(ownWindow), kWaitMs);
        QVERIFY(shows(QStringLiteral("refusedSection")));
        QCOMPARE(store().recordCount(), before);
        test::scrollIntoView(item(QStringLiteral("workMemoryScroller")), item(QStringLiteral("refusedSection")));
        picture(QStringLiteral("refusals"));
    }

    // "Last hour" confirmed: the last hour's captures go, one 61 minutes
    // old stays. (A read under way during the deletion is covered on the
    // in-memory desktop by tst_workmemorypane.)
    void lastHour()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const WorkMemoryRecord recent = storedRecord(now.addSecs(-1800), QStringLiteral("recent draft"));
        const WorkMemoryRecord older = storedRecord(now.addSecs(-3660), QStringLiteral("older draft"));
        QVERIFY(store().write(recent));
        QVERIFY(store().write(older));
        QMetaObject::invokeMethod(paneModel(), "reload");
        QTRY_VERIFY_WITH_TIMEOUT(settled() && captureRows().size() >= 2, kWaitMs);
        deleteRange(QStringLiteral("hour"));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && captureRows().size() == 1, kWaitMs);
        const QList<WorkMemoryRecord> left = store().records(50);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().id, older.id);
    }

    // "Everything": nothing kept, the refusals stay listed.
    void everything()
    {
        QVERIFY(store().write(storedRecord(QDateTime::currentDateTimeUtc().addSecs(-60), QStringLiteral("a note"))));
        QMetaObject::invokeMethod(paneModel(), "reload");
        QTRY_VERIFY_WITH_TIMEOUT(settled() && captureRows().size() == 2, kWaitMs);
        deleteRange(QStringLiteral("everything"));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && captureRows().isEmpty(), kWaitMs);
        QCOMPARE(rowValue(QStringLiteral("keptRow")), QStringLiteral("Nothing"));
        QCOMPARE(store().recordCount(), 0);
        QVERIFY(shows(QStringLiteral("refusedSection")));
        picture(QStringLiteral("everything-deleted"));
    }

    // The pane reads the store again whenever it comes back: after
    // "< Settings" and back, and when its window is brought back to the
    // front; what was captured meanwhile is listed without a reload.
    void capturesAreListedOnReturn()
    {
        const auto listed = [this](const WorkMemoryRecord &record) {
            const QString name = QStringLiteral("capture:") + record.id.toString(QUuid::WithoutBraces);
            for (QQuickItem *shown : captureRows())
                if (shown->objectName() == name)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kWaitMs);
        const WorkMemoryRecord meanwhile
            = storedRecord(QDateTime::currentDateTimeUtc().addSecs(-30), QStringLiteral("written meanwhile"));
        QVERIFY(store().write(meanwhile));
        QVERIFY(!listed(meanwhile));
        click(QStringLiteral("backToSettings"));
        QQuickItem *row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = test::findVisibleItem(m_window->contentItem(), "row:workmemory")) != nullptr,
                                 kWaitMs);
        QVERIFY(!pane());
        test::scrollIntoView(test::findVisibleItem(m_window->contentItem(), QStringLiteral("settingsScroller")), row);
        click(m_window, row);
        QTRY_VERIFY_WITH_TIMEOUT(pane() && settled() && listed(meanwhile), kWaitMs);
        QVERIFY(!shows(QStringLiteral("capturesEmpty")));
        picture(QStringLiteral("returned"));

        const WorkMemoryRecord whileAway
            = storedRecord(QDateTime::currentDateTimeUtc().addSecs(-10), QStringLiteral("written while away"));
        {
            WindowFixture other({QStringLiteral("repeats")});
            QVERIFY(other.waitReady());
            other.activate();
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->isActive(), kWaitMs);
            QVERIFY(store().write(whileAway));
        }
        activateMainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(settled() && listed(whileAway), kWaitMs);
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestWorkMemoryWindow)
#include "tst_workmemorywindow.moc"
