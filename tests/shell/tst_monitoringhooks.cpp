// Meeting monitoring as the features compose it: what other features add
// runs after the window manager's own start and stop whichever feature
// registered first, and nothing starts when the window manager's start is
// left out (a harness launch).

#include "core/AuthManager.h"
#include "core/NetworkClient.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "shell/MonitoringHooks.h"

#include <QTest>

using namespace ph;
using ph::shell::MonitoringHooks;

class TestMonitoringHooks : public QObject
{
    Q_OBJECT

private slots:
    void followersRunAfterTheWindowManager_data()
    {
        QTest::addColumn<bool>("followersFirst");
        QTest::newRow("window manager registered first") << false;
        QTest::newRow("followers registered first") << true;
    }
    void followersRunAfterTheWindowManager()
    {
        QFETCH(bool, followersFirst);
        QStringList ran;
        MonitoringHooks hooks;
        const auto addFollowers = [&] {
            hooks.afterStart.push_back(
                [&](const NetworkClient &, bool complete) { ran << QStringLiteral("recorder %1").arg(complete); });
            hooks.afterStart.push_back([&](const NetworkClient &, bool) { ran << QStringLiteral("integrations"); });
            hooks.afterStop.push_back([&] { ran << QStringLiteral("integrations stopped"); });
        };
        const auto addWindowManager = [&] {
            hooks.startMonitoring = [&](const NetworkClient &, bool) {
                ran << QStringLiteral("window manager");
            };
            hooks.stopMonitoring = [&] {
                ran << QStringLiteral("window manager stopped");
            };
        };
        if (followersFirst) {
            addFollowers();
            addWindowManager();
        } else {
            addWindowManager();
            addFollowers();
        }
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        auto keychain = std::make_unique<platform::MemoryKeychain>();
        AuthManager auth(AuthManager::defaultService(), *keychain, defaults);
        const NetworkClient client(auth);
        hooks.start(client);
        hooks.stop();
        QCOMPARE(ran,
                 (QStringList {"window manager", "recorder 1", "integrations", "window manager stopped",
                               "integrations stopped"}));

        // A harness launch leaves the window manager's start out: nothing starts.
        ran.clear();
        hooks.startMonitoring = nullptr;
        hooks.start(client);
        QVERIFY(ran.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMonitoringHooks)
#include "tst_monitoringhooks.moc"
