// When the capture trigger fires: scripts of events, finished captures and
// decisions, each with the firings it must give.

#include "workmemory/WorkMemoryTrigger.h"

#include <QTest>

using namespace ph::workmemory;

namespace {

// Runs a script and gives its firings as "reason@time". Steps:
//   "event T", "focus T", "finished T CEILING", "decide T",
//   "burst FROM TO": an event and a decision every 0.1 s from FROM to TO.
QStringList run(WorkMemoryTrigger &trigger, const QStringList &script)
{
    // Only decisions that fire leave an entry, so a script full of silent decisions gives an empty
    // list.
    QStringList fired;
    const auto decide = [&](double t) {
        if (const auto fire = trigger.decide(t))
            fired.append(WorkMemoryTrigger::fireText(*fire) + u'@' + QString::number(t));
    };
    for (const QString &step : script) {
        // A missing word reads as an empty string and converts to 0, and a step with an unknown
        // first word is skipped without a failure, so a misspelt step shows up only through the
        // firings it fails to give.
        const QStringList words = step.split(u' ');
        const double t = words.value(1).toDouble();
        if (words[0] == u"event")
            trigger.noteEvent(t);
        else if (words[0] == u"focus")
            trigger.noteFocusChange(t);
        else if (words[0] == u"finished")
            trigger.noteFinished(t, words.value(2).toDouble());
        else if (words[0] == u"decide")
            decide(t);
        else if (words[0] == u"burst") {
            // Counting in whole tenths keeps rounding errors from adding up: 114.9 becomes 1149,
            // and 1149 / 10.0 is the same double that "114.9" parses to. Both ends are included,
            // so "burst 100 131" gives 311 events.
            const int from = qRound(t * 10);
            const int to = qRound(words.value(2).toDouble() * 10);
            for (int k = from; k <= to; ++k) {
                trigger.noteEvent(k / 10.0);
                decide(k / 10.0);
            }
        }
    }
    return fired;
}

} // namespace

// The table covers what a caller sees, the firings and whether the trigger still waits. The last
// test reads the trigger's own fields to check what a firing stores and clears.
class TestCaptureTrigger : public QObject
{
    Q_OBJECT

private slots:
    void fires_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("fired");
        // Whether it may still fire with no further event: its owner asks
        // it again only then.
        QTest::addColumn<bool>("waiting");

        QTest::newRow("fresh trigger never fires")
            << QStringList {"decide 0", "decide 100", "decide 100000"} << QStringList {} << false;
        QTest::newRow("an event waits for its quiet")
            << QStringList {"event 100", "decide 100.4"} << QStringList {} << true;
        QTest::newRow("a focus change waits for the next decision")
            << QStringList {"focus 100"} << QStringList {} << true;
        // The limit is inclusive: 100.5 - 100 is exactly 0.5 and fires. The decision at 100.6
        // stays silent because the event has already been answered.
        QTest::newRow("quiet after half a second of stillness")
            << QStringList {"event 100", "decide 100.4", "decide 100.5", "decide 100.6"} << QStringList {"quiet@100.5"}
            << false;
        QTest::newRow("an event before the last finished capture fires no more")
            << QStringList {"event 100", "decide 100.5", "finished 100.7 15", "decide 200"}
            << QStringList {"quiet@100.5"} << false;
        QTest::newRow("a new event after a finished capture fires quiet again")
            << QStringList {"event 100", "decide 100.5", "finished 100.7 15", "event 101", "decide 101.5"}
            << QStringList {"quiet@100.5", "quiet@101.5"} << true;
        // Events 0.1 s apart never leave half a second of stillness, so only the ceiling of 15 s
        // can fire: 100 + 15 = 115, then 115 + 15 = 130. The events from 130.1 to 131 are still
        // unanswered, hence waiting.
        QTest::newRow("continuous changes fire at the ceiling, measured from the last firing")
            << QStringList {"burst 100 131"} << QStringList {"ceiling@115", "ceiling@130"} << true;
        // The focus firing at 101 also answers the event at 100, so 101.1 gives nothing. The event
        // at 101.5 is newer than that firing and is due at 101.5 + 0.5 = 102.
        QTest::newRow("focus first, even with quiet due; then the usual rules")
            << QStringList {"event 100",    "focus 100.2", "decide 101", "decide 101.1",
                            "decide 101.7", "event 101.5", "decide 102"}
            << QStringList {"focus@101", "quiet@102"} << false;
        // The ceiling is due at 100 + 15 = 115 as well, but one decision gives one firing and
        // focus takes it. Nothing is left over for 115.1.
        QTest::newRow("focus while a ceiling is due")
            << QStringList {"burst 100 114.9", "focus 115", "decide 115", "decide 115.1"} << QStringList {"focus@115"}
            << false;
        // The 5 s count from the firing at 100.5, not from the finish at 100.6 or the first new
        // event at 101, which would give 105.6 or 106.
        QTest::newRow("a lowered ceiling fires five seconds after the previous firing")
            << QStringList {"event 100", "decide 100.5", "finished 100.6 5", "burst 101 106"}
            << QStringList {"quiet@100.5", "ceiling@105.5"} << true;
        // The burst notes its event at 115 just before the decision at 115, so that event counts
        // as answered although its time equals the firing's.
        QTest::newRow("a ceiling needs an event after the previous firing")
            << QStringList {"burst 100 115", "decide 131", "decide 140"} << QStringList {"ceiling@115"} << false;
    }
    void fires()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, fired);
        QFETCH(bool, waiting);
        WorkMemoryTrigger trigger;
        QCOMPARE(run(trigger, script), fired);
        // This has to come before the next line, whose decision may fire and so change the state.
        QCOMPARE(trigger.isWaiting(), waiting);
        // A time of 1e6 lies far beyond any quiet or ceiling in the scripts, so a waiting trigger
        // must fire here and an idle one must not.
        QCOMPARE(bool(trigger.decide(1e6)), waiting);
    }

    void firingResetsTheBurst()
    {
        WorkMemoryTrigger trigger;
        trigger.noteEvent(100.0);
        QCOMPARE(trigger.decide(100.5), WorkMemoryTrigger::Fire::Quiet);
        // The stored time is that of the decision, 100.5, not that of the event, 100.
        QCOMPARE(trigger.lastFiredAt, 100.5);
        QVERIFY(!trigger.burstStartedAt);
        // A decision that does not fire changes nothing.
        const WorkMemoryTrigger before = trigger;
        QVERIFY(!trigger.decide(100.6));
        QCOMPARE(trigger.lastFiredAt, before.lastFiredAt);
        QCOMPARE(trigger.lastEventAt, before.lastEventAt);
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCaptureTrigger)
#include "tst_capturetrigger.moc"
