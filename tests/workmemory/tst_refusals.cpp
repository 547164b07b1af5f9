// The refusal log and the dedupe window.

#include "workmemory/WorkMemoryRefusalLog.h"

#include <QTest>

using namespace ph::workmemory;

namespace {
const QDateTime kT(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);
}

class TestRefusals : public QObject
{
    Q_OBJECT

private slots:
    void logKeepsTheNewestHundred()
    {
        WorkMemoryRefusalLog log;
        for (int i = 0; i < 101; ++i)
            log.record(kT.addSecs(i), QString("App %1").arg(i), "Not captured: this app is a password manager.");
        const auto items = log.snapshot();
        QCOMPARE(items.size(), 100);
        QCOMPARE(items.first().appName, "App 100");
        QCOMPARE(items.last().appName, "App 1");

        WorkMemoryRefusalLog same;
        same.record(kT, "First", "a");
        same.record(kT, "Second", "b");
        const auto both = same.snapshot();
        QCOMPARE(both.size(), 2);
        QCOMPARE(both[0].appName, "Second");
        QVERIFY(both[0].id != both[1].id);
        QCOMPARE(both[0].at, kT);
    }

    void dedupeWindow_data()
    {
        QTest::addColumn<QList<double>>("offsets"); // seconds after t of each attempt
        QTest::addColumn<QList<bool>>("accepted");
        QTest::newRow("599.9 s refused, 600 s accepted")
            << QList<double> {0, 599.9, 600, 1199.9, 1200} << QList<bool> {true, false, true, false, true};
        QTest::newRow("a refusal does not renew")
            << QList<double> {0, 300, 600, 900} << QList<bool> {true, false, true, false};
        QTest::newRow("clock moved back blocks until 600 s after the future time")
            << QList<double> {0, -3600, -1, 599, 600} << QList<bool> {true, false, false, false, true};
    }
    void dedupeWindow()
    {
        QFETCH(QList<double>, offsets);
        QFETCH(QList<bool>, accepted);
        WorkMemoryDedupe dedupe;
        for (qsizetype i = 0; i < offsets.size(); ++i)
            QVERIFY2(dedupe.accept("hash", kT.addMSecs(qint64(offsets[i] * 1000))) == accepted[i],
                     qPrintable(QString("attempt %1").arg(i)));
    }

    void evictions_data()
    {
        QTest::addColumn<int>("old"); // of 512 entries, how many are 600 s or older
        QTest::addColumn<int>("after");
        QTest::newRow("all recent: the 256 newest and the new key") << 0 << 257;
        QTest::newRow("300 expired: 212 and the new key") << 300 << 213;
    }
    void evictions()
    {
        QFETCH(int, old);
        QFETCH(int, after);
        WorkMemoryDedupe dedupe;
        const QDateTime now = kT.addSecs(10000);
        for (int i = 0; i < 512; ++i) {
            const QDateTime at = i < old ? now.addSecs(-600 - i) : now.addMSecs(-qint64(512 - i) * 100);
            QVERIFY(dedupe.accept(QString("k%1").arg(i), at));
        }
        QCOMPARE(dedupe.size(), 512);
        QVERIFY(dedupe.accept("new", now));
        QCOMPARE(dedupe.size(), after);
        QVERIFY(dedupe.holds("new"));
        QVERIFY(dedupe.holds("k511")); // the newest survive
        if (old == 0)
            QVERIFY(!dedupe.holds("k255"));
    }
};

QTEST_GUILESS_MAIN(TestRefusals)
#include "tst_refusals.moc"
