// Which process owns an accessibility bus name: names of processes that
// exited are dropped when a new name is kept, so a reused process id never
// inherits an old name.

#include "platform/accessibility/BusNameCache.h"

#include <QCoreApplication>
#include <QSet>
#include <QTest>

using ph::platform::accessibility::BusNameCache;

class TestBusNameCache : public QObject
{
    Q_OBJECT

private slots:
    void exitedProcessesAreDropped()
    {
        QSet<qint32> alive {10, 11};
        BusNameCache cache([&alive](qint32 pid) { return alive.contains(pid); });
        cache.insert(":1.5", 10);
        cache.insert(":1.6", 11);
        QCOMPARE(cache.find(":1.5"), 10);
        alive.remove(10);
        // Still known until the cache next changes or is pruned.
        QCOMPARE(cache.find(":1.5"), 10);
        alive.insert(12);
        cache.insert(":1.7", 12);
        QCOMPARE(cache.find(":1.5"), std::nullopt);
        QCOMPARE(cache.find(":1.6"), 11);
        QCOMPARE(cache.size(), 2);
        alive.clear();
        cache.prune();
        QCOMPARE(cache.size(), 0);
    }

    void realProcesses()
    {
        QVERIFY(BusNameCache::processAlive(qint32(QCoreApplication::applicationPid())));
        QVERIFY(!BusNameCache::processAlive(0));
        QVERIFY(!BusNameCache::processAlive(-1));
    }
};

QTEST_GUILESS_MAIN(TestBusNameCache)
#include "tst_busnamecache.moc"
