#include "app/TrayIcon.h"
#include "core/SoftwareUpdater.h"
#include "platform/SoftwareUpdates.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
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

        explicit Rig(std::unique_ptr<platform::MemorySoftwareUpdates> owned = platform::SoftwareUpdates::memory())
            : updates(owned.get())
            , updater(std::move(owned))
            , tray(updater)
        { }
        QAction *checkAction() const
        {
            return tray.menu()->findChild<QAction *>(QStringLiteral("checkForUpdatesAction"));
        }
    };

    static QString informativeText(QMessageBox *window)
    {
        auto *label = window->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        return label ? label->text() : window->informativeText();
    }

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

    // What the update window shows for each result; a scheduled check shows
    // only a newer release.
    void updateWindow_data()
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

    void updateWindow()
    {
        QFETCH(int, kind);
        QFETCH(bool, userInitiated);
        QFETCH(bool, shown);
        PageOpener browser;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        Rig rig;
        const QUrl page(QStringLiteral("https://parleyhound.invalid/download"));
        platform::UpdateCheckResult result {
            Kind(kind), userInitiated, QStringLiteral("Headline"), QStringLiteral("Message"), {}, {}};
        if (Kind(kind) == Kind::Available) {
            result.headline = QStringLiteral("Parleyhound 0.2.0 is available");
            result.releaseNotes = QStringLiteral("Faster <b>recall</b>\nand more");
            result.downloadPage = page;
        }
        rig.updates->finish(result);
        QCOMPARE(rig.tray.updateWindow() != nullptr, shown);
        if (!shown) {
            QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
            return;
        }
        QMessageBox *window = rig.tray.updateWindow();
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->text(), result.headline);
        const QString details = informativeText(window);
        QVERIFY(details.contains(QStringLiteral("Message")));
        auto *download = window->findChild<QPushButton *>(QStringLiteral("downloadButton"));
        if (Kind(kind) == Kind::Available) {
            // The notes from the feed show as text, never as markup.
            QVERIFY(details.contains(QStringLiteral("Faster &lt;b&gt;recall&lt;/b&gt;<br>and more")));
            QVERIFY(download);
            download->click();
            QCOMPARE(browser.opened, QList<QUrl> {page});
        } else {
            QVERIFY(!download);
            QCOMPARE(window->buttons().size(), 1);
        }
        // A second result replaces the window.
        QPointer<QMessageBox> first = window;
        rig.updates->finish({Kind::UpToDate, true, QStringLiteral("You're up to date"), QString(), {}, {}});
        QTRY_VERIFY(!first);
        QCOMPARE(rig.tray.updateWindow()->text(), QStringLiteral("You're up to date"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
};

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
