// The motion of a wait moves only while someone can see it, and only for the
// first seconds of the wait: an idle window draws nothing.

#include "core/Clock.h"
#include "design/WaitMotion.h"
#include "SnippetView.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using ph::design::WaitMotion;

namespace {

const QByteArray kWait = R"(
Item {
    property alias wait: motion
    property alias holder: holder
    Item {
        id: holder
        WaitMotion { id: motion }
    }
}
)";

} // namespace

class TestWaitMotion : public QObject
{
    Q_OBJECT

private slots:
    void init() { ph::Clock::setShared(&m_clock); }
    void cleanup() { ph::Clock::setShared(nullptr); }

    void movesOnlyWhileSeen()
    {
        auto view = ph::test::snippetView({}, kWait, {200, 200});
        QVERIFY(view);
        auto *wait = qobject_cast<WaitMotion *>(view->rootObject()->property("wait").value<QObject *>());
        auto *holder = view->rootObject()->property("holder").value<QQuickItem *>();
        QVERIFY(wait && holder);
        QVERIFY(wait->isRunning());

        holder->setVisible(false);
        QVERIFY(!wait->isRunning());
        holder->setVisible(true);
        QVERIFY(wait->isRunning());

        wait->setActive(false);
        QVERIFY(!wait->isRunning());
        wait->setActive(true);
        QVERIFY(wait->isRunning());

        view->hide();
        QTRY_VERIFY(!wait->isRunning());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTRY_VERIFY(wait->isRunning());
    }

    // After its limit the wait stands still until a new wait begins; time
    // spent unseen does not count.
    void standsStillAfterItsLimit()
    {
        auto view = ph::test::snippetView({}, kWait, {200, 200});
        QVERIFY(view);
        auto *wait = qobject_cast<WaitMotion *>(view->rootObject()->property("wait").value<QObject *>());
        auto *holder = view->rootObject()->property("holder").value<QQuickItem *>();
        QVERIFY(wait && holder);

        holder->setVisible(false);
        m_clock.advance(std::chrono::milliseconds(WaitMotion::kDefaultLimit * 2));
        holder->setVisible(true);
        QVERIFY(wait->isRunning());

        m_clock.advance(std::chrono::milliseconds(WaitMotion::kDefaultLimit - 1));
        QVERIFY(wait->isRunning());
        m_clock.advance(1ms);
        QVERIFY(wait->isExpired());
        QVERIFY(!wait->isRunning());

        holder->setVisible(false);
        holder->setVisible(true);
        QVERIFY(!wait->isRunning()); // still the same wait

        wait->setActive(false);
        QVERIFY(!wait->isExpired());
        wait->setActive(true);
        QVERIFY(wait->isRunning());

        wait->setLimit(0); // no limit
        m_clock.advance(1h);
        QVERIFY(wait->isRunning());
    }

    // A spinner left turning redraws its window every frame; once its wait
    // has stood still, the window draws no more frames.
    void spinnerWindowStopsDrawing()
    {
        auto view = ph::test::snippetView({}, "Spinner { size: 40 }", {80, 80});
        QVERIFY(view);
        QSignalSpy frames(view.get(), &QQuickWindow::frameSwapped);
        QTRY_VERIFY(frames.count() > 3);

        m_clock.advance(std::chrono::milliseconds(WaitMotion::kDefaultLimit));
        QVERIFY(ph::test::drawAskedFrames(*view)); // with the frame the stop itself asks for
        frames.clear();
        QTest::qWait(500);
        QCOMPARE(frames.count(), 0);
    }

private:
    ph::ManualClock m_clock;
};

QTEST_MAIN(TestWaitMotion)
#include "tst_waitmotion.moc"
