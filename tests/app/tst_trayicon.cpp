#include "app/TrayIcon.h"
#include "core/SoftwareUpdater.h"
#include "platform/MemorySoftwareUpdates.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace ph;
using Kind = platform::UpdateCheckResult::Kind;

// Stands for the desktop's browser: records the pages it is asked to open.
class PageOpener : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class TestTrayIcon : public QObject
{
    Q_OBJECT

    struct Rig
    {
        platform::MemorySoftwareUpdates *updates;
        SoftwareUpdater updater;
        app::TrayIcon tray;

        explicit Rig(std::unique_ptr<platform::MemorySoftwareUpdates> owned
                     = std::make_unique<platform::MemorySoftwareUpdates>())
            : updates(owned.get())
            , updater(std::move(owned))
            , tray(updater)
        { }
        QAction *checkAction() const
        {
            return tray.menu()->findChild<QAction *>(QStringLiteral("checkForUpdatesAction"));
        }
    };

private slots:
    // The item follows whether a check can start, and starts one.
    void checkForUpdatesItem()
    {
        Rig rig;
        QAction *check = rig.checkAction();
        QVERIFY(check);
        QCOMPARE(check->text(), QStringLiteral("Check for Updates\u2026"));
        QVERIFY(!check->isEnabled());
        rig.updates->setCanCheck(true);
        QVERIFY(check->isEnabled());
        check->trigger();
        QCOMPARE(rig.updates->checks, 1);
        rig.updates->setCanCheck(false); // a check runs
        QVERIFY(!check->isEnabled());
        rig.updates->setCanCheck(true);
        QVERIFY(check->isEnabled());
        // Right after the next-meeting entry, before the live coach's items.
        const QList<QAction *> actions = rig.tray.menu()->actions();
        QCOMPARE(actions.indexOf(check), 1);
    }

    // What the update alert shows for each result; a scheduled check shows
    // only a newer release.
    void updateAlert_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<bool>("shown");
        QTest::newRow("newer, asked") << int(Kind::Available) << true << true;
        QTest::newRow("newer, scheduled") << int(Kind::Available) << false << true;
        QTest::newRow("up to date, asked") << int(Kind::UpToDate) << true << true;
        QTest::newRow("up to date, scheduled") << int(Kind::UpToDate) << false << false;
        QTest::newRow("failed, asked") << int(Kind::Failed) << true << true;
        QTest::newRow("failed, scheduled") << int(Kind::Failed) << false << false;
    }

    void updateAlert()
    {
        QFETCH(int, kind);
        QFETCH(bool, userInitiated);
        QFETCH(bool, shown);
        PageOpener browser;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        Rig rig;
        app::UpdateAlert *alert = rig.tray.updateAlert();
        QSignalSpy brought(alert, &app::UpdateAlert::shown);
        const QUrl page(QStringLiteral("https://parleyhound.invalid/download"));
        platform::UpdateCheckResult result {
            Kind(kind), userInitiated, QStringLiteral("Headline"), QStringLiteral("Message"), {}, {}};
        if (Kind(kind) == Kind::Available) {
            result.headline = QStringLiteral("Parleyhound 0.2.0 is available");
            result.releaseNotes = QStringLiteral("Faster <b>recall</b>\nand more");
            result.downloadPage = page;
        }
        rig.updates->finish(result);
        QCOMPARE(alert->isOpen(), shown);
        QCOMPARE(rig.tray.updateWindow() != nullptr, shown);
        QCOMPARE(brought.size(), shown ? 1 : 0);
        if (!shown) {
            QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
            return;
        }
        // Whether the user asked: only then does the window come forward.
        QCOMPARE(brought.first().first().toBool(), userInitiated);
        QCOMPARE(alert->text(), result.headline);
        if (Kind(kind) == Kind::Available) {
            // The notes from the feed stay the text they are (the alert
            // shows plain text).
            QCOMPARE(alert->message(), QStringLiteral("Message\n\nFaster <b>recall</b>\nand more"));
            QCOMPARE(alert->acceptText(), QStringLiteral("Open Download Page"));
            QCOMPARE(alert->rejectText(), QStringLiteral("Later"));
            alert->accept();
            QCOMPARE(browser.opened, QList<QUrl> {page});
        } else {
            QCOMPARE(alert->message(), QStringLiteral("Message"));
            QCOMPARE(alert->acceptText(), QStringLiteral("OK"));
            QVERIFY(alert->rejectText().isEmpty());
            alert->accept();
            QVERIFY(browser.opened.isEmpty());
        }
        // A second result replaces the first, download page and all.
        rig.updates->finish({Kind::UpToDate, true, QStringLiteral("You're up to date"), QString(), {}, {}});
        QVERIFY(alert->isOpen());
        QCOMPARE(alert->text(), QStringLiteral("You're up to date"));
        QCOMPARE(alert->acceptText(), QStringLiteral("OK"));
        alert->close();
        QVERIFY(!rig.tray.updateWindow());
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    // Without a tray the menus move into the window; the note saying so is
    // due until it was read once, also in a later run.
    void menuInWindow()
    {
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        {
            Rig rig;
            QVERIFY(!rig.tray.menuInWindow());
            QVERIFY(!rig.tray.windowMenuNoticeDue());
            rig.tray.offerMenuInWindow(defaults);
            QVERIFY(rig.tray.menuInWindow());
            QVERIFY(rig.tray.windowMenuNoticeDue());
            // The window's button opens the icon's own menu.
            rig.tray.openMenu(QPointF(40, 40));
            QTRY_VERIFY(rig.tray.menu()->isVisible());
            rig.tray.menu()->hide();
            // The recorder's button asks for the recorder's menu as a click
            // on the icon does, where it was pressed.
            QSignalSpy clicked(&rig.tray, &app::TrayIcon::clicked);
            rig.tray.openRecorderMenu(QPointF(120.4, 30));
            QCOMPARE(clicked.size(), 1);
            QCOMPARE(clicked.first().first().toPoint(), QPoint(120, 30));
            rig.tray.dismissWindowMenuNotice();
            QVERIFY(!rig.tray.windowMenuNoticeDue());
        }
        Rig later;
        later.tray.offerMenuInWindow(defaults);
        QVERIFY(later.tray.menuInWindow());
        QVERIFY(!later.tray.windowMenuNoticeDue());
    }
};

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
