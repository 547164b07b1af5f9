// An application left alone draws nothing: in every state where it waits for
// something (no speech model, its download running or failed, a recording
// kept for the model, the backend gone), on every tab, settings pane, the
// recorder widget, the minimised window and a recorded meeting with its
// player at rest (shown and minimised), nothing moves once a wait's first
// seconds are over (no running animation, wait motion, repeating timer or
// animated image, nor an animation job left ticking after its animation
// stopped, nor a player refreshing a playhead that stands still). Time is the test's clock, moved past those seconds.

#include "support/AnimationDriverProbe.h"
#include "support/IdleRig.h"

#include "core/Clock.h"

#include <QApplication>
#include <QTest>

using ph::test::IdleRig;
using ph::test::idleScreens;
using ph::test::waitStateName;
using ph::test::waitStates;

class TestIdleScreens : public QObject
{
    Q_OBJECT

    ph::ManualClock m_clock {QDateTime::currentDateTimeUtc()};

private slots:
    void initTestCase() { ph::Clock::setShared(&m_clock); }
    void cleanupTestCase() { ph::Clock::setShared(nullptr); }

    void nothingMovesOnceTheWaitsHaveHadTheirSeconds()
    {
        ph::test::AnimationDriverProbe animations;
        IdleRig rig;
        QVERIFY(rig.start());
        const auto pastTheWaits = std::chrono::milliseconds(ph::design::WaitMotion::kDefaultLimit + 1000);
        for (ph::test::WaitState state : waitStates()) {
            QVERIFY2(rig.enter(state), waitStateName(state));
            for (const ph::test::IdleScreen &screen : idleScreens()) {
                const QString where
                    = QStringLiteral("%1 on %2").arg(QLatin1String(waitStateName(state)), QLatin1String(screen.name));
                QVERIFY2(rig.show(screen), qPrintable(where));
                // Screens and their parts load over a few turns of the event
                // loop; whatever started a wait meanwhile has had its seconds
                // once the clock moves past them.
                QStringList moving;
                QVERIFY2(QTest::qWaitFor(
                             [&] {
                                 m_clock.advance(pastTheWaits);
                                 moving = rig.runningMotion();
                                 if (animations.isRunning())
                                     moving << QStringLiteral("an animation job");
                                 return moving.isEmpty();
                             },
                             3000),
                         qPrintable(where + QStringLiteral(": ") + moving.join(QStringLiteral("; "))));
            }
        }
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestIdleScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_idlescreens.moc"
