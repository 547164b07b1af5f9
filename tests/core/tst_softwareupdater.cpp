#include "core/SoftwareUpdater.h"
#include "platform/Autostart.h"
#include "platform/SoftwareUpdates.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

using namespace ph;

class TestSoftwareUpdater : public QObject
{
    Q_OBJECT

private slots:
    void followsTheMechanism()
    {
        auto owned = platform::SoftwareUpdates::memory();
        platform::MemorySoftwareUpdates &updates = *owned;
        SoftwareUpdater updater(std::move(owned));
        QSignalSpy changed(&updater, &SoftwareUpdater::canCheckForUpdatesChanged);
        QVERIFY(!updater.canCheckForUpdates());
        updater.checkForUpdates(); // disabled: nothing starts
        QCOMPARE(updates.checks, 0);
        updates.setCanCheck(true);
        QVERIFY(updater.canCheckForUpdates());
        updater.checkForUpdates();
        QCOMPARE(updates.checks, 1);
        updates.setCanCheck(false);
        QCOMPARE(changed.size(), 2);

        // Reading the setting writes nothing; only a change does.
        QVERIFY(updater.automaticallyChecksForUpdates());
        updater.setAutomaticallyChecksForUpdates(true);
        QCOMPARE(updates.settingWrites, 0);
        updater.setAutomaticallyChecksForUpdates(false);
        QCOMPARE(updates.settingWrites, 1);
        QCOMPARE(SoftwareUpdater::checkForUpdatesTitle(), QStringLiteral("Check for Updates\u2026"));
    }

    void packageManagerKeepsTheSetting()
    {
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        SoftwareUpdater updater(platform::SoftwareUpdates::packageManager(defaults));
        QVERIFY(!updater.canCheckForUpdates());
        QVERIFY(updater.automaticallyChecksForUpdates());
        updater.setAutomaticallyChecksForUpdates(false);
        SoftwareUpdater again(platform::SoftwareUpdates::packageManager(defaults));
        QVERIFY(!again.automaticallyChecksForUpdates());
    }

    void refusedLoginItem()
    {
        auto refusing = platform::Autostart::memory(true);
        QVERIFY(!LoginItemManager::setEnabled(true, *refusing));
        QVERIFY(!refusing->isEnabled());
        auto accepting = platform::Autostart::memory();
        QVERIFY(LoginItemManager::setEnabled(true, *accepting));
        QVERIFY(accepting->isEnabled());
    }
};

QTEST_GUILESS_MAIN(TestSoftwareUpdater)
#include "tst_softwareupdater.moc"
