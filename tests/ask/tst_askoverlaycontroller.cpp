// The overlay's controller over doubles of the desktop: the double tap of
// Alt by its event times, arming with and without the desktop's
// accessibility, outside clicks while busy and idle, Escape, and where the
// panel goes.

#include "AskOverlayRig.h"

#include "ask/AskOverlayController.h"
#include "ask/AskOverlaySession.h"
#include "chat/AskSummonHint.h"
#include "platform/x11/ActiveWindow.h"
#include "platform/x11/WindowStates.h"
#include "support/LogRecorder.h"

#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The answer views of the chat module, which the overlay draws with.
Q_IMPORT_QML_PLUGIN(Parleyhound_ChatPlugin)

using namespace ph;
using namespace ph::ask;

namespace {

using Rig = ph::ask::test::AskOverlayRig;
using ph::ask::test::kAltL, ph::ask::test::kAltR, ph::ask::test::kCaps, ph::ask::test::kShift;

constexpr quint32 kLetter = 38;

} // namespace

class AskOverlayControllerTest : public QObject
{
    Q_OBJECT

private slots:
    // Event times in seconds: each tap (down, up), the sequence toggling or not.
    void doubleTap_data()
    {
        QTest::addColumn<QList<QList<double>>>("taps");
        QTest::addColumn<int>("toggles");
        QTest::newRow("two quick taps") << QList<QList<double>> {{10.0, 10.1}, {10.2, 10.3}} << 1;
        QTest::newRow("holds of 0.3 s, 0.45 s apart") << QList<QList<double>> {{10.0, 10.3}, {10.45, 10.75}} << 1;
        QTest::newRow("a hold of 0.31 s") << QList<QList<double>> {{10.0, 10.31}, {10.4, 10.5}} << 0;
        QTest::newRow("a 0.31 s hold clears the first tap")
            << QList<QList<double>> {{10.0, 10.1}, {10.2, 10.51}, {10.6, 10.7}} << 0;
        QTest::newRow("releases 0.46 s apart") << QList<QList<double>> {{10.0, 10.1}, {10.46, 10.56}} << 0;
        QTest::newRow("0.46 s apart, then a third tap")
            << QList<QList<double>> {{10.0, 10.1}, {10.46, 10.56}, {10.7, 10.8}} << 1;
        QTest::newRow("three quick taps toggle once")
            << QList<QList<double>> {{10.0, 10.05}, {10.1, 10.15}, {10.2, 10.25}} << 1;
        QTest::newRow("four quick taps toggle twice")
            << QList<QList<double>> {{10.0, 10.05}, {10.1, 10.15}, {10.2, 10.25}, {10.3, 10.35}} << 2;
    }
    void doubleTap()
    {
        QFETCH(QList<QList<double>>, taps);
        QFETCH(int, toggles);
        Rig rig;
        rig.controller->arm(&rig.auth);
        QVERIFY(rig.controller->isArmed());
        int shows = 0;
        connect(rig.controller.get(), &AskOverlayController::shown, this, [&] { ++shows; });
        connect(rig.controller.get(), &AskOverlayController::hidden, this, [&] { ++shows; });
        for (const QList<double> &tap : taps)
            rig.tap(tap[0], tap[1] - tap[0]);
        QCOMPARE(shows, toggles);
    }

    // Another modifier or a key between the taps starts over; a lock key
    // changes nothing; the right Alt counts as well.
    void interruptions()
    {
        Rig rig;
        rig.controller->arm(&rig.auth);
        int toggles = 0;
        connect(rig.controller.get(), &AskOverlayController::shown, this, [&] { ++toggles; });
        rig.tap(1.0, 0.1);
        rig.keys->press(kLetter, 1150);
        rig.tap(1.2, 0.1);
        QCOMPARE(toggles, 0);
        rig.keys->press(kShift, 2000);
        rig.tap(2.05, 0.1);
        rig.keys->release(kShift, 2200);
        rig.tap(2.3, 0.1);
        QCOMPARE(toggles, 0);
        rig.keys->press(kCaps, 3000);
        rig.keys->release(kCaps, 3010);
        rig.tap(3.1, 0.1);
        rig.tap(3.3, 0.1, kAltR);
        QCOMPARE(toggles, 1);
        QVERIFY(rig.controller->isVisible());
    }

    // Without the desktop's accessibility the tap is dead, and the Ask
    // screen's hint says so, and the log once the desktop's first answer had
    // time to come; turning it on arms the overlay and the hint goes.
    void armsWhenAccessibilityComesOn()
    {
        Rig rig(false);
        ph::test::LogRecorder log;
        rig.controller->arm(&rig.auth);
        QVERIFY(!rig.controller->isArmed());
        QVERIFY(!log.contains(QStringLiteral("double Alt is off while the desktop's accessibility is off")));
        QCOMPARE(chat::AskSummonHint::shared().text(),
                 QStringLiteral("Double Alt summons Ask over any window once the desktop's accessibility is on: "
                                "switch on Settings > Work memory, then Open settings."));
        rig.tap(1.0, 0.1);
        rig.tap(1.2, 0.1);
        QVERIFY(!rig.controller->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(
            log.contains(QStringLiteral("double Alt is off while the desktop's accessibility is off")),
            int(AskOverlayController::kTrustAnswerWait.count()) + 2000);
        rig.source.setTrusted(true);
        QVERIFY(rig.controller->isArmed());
        QCOMPARE(chat::AskSummonHint::shared().text(), QString());
        rig.tap(2.0, 0.1);
        rig.tap(2.2, 0.1);
        QVERIFY(rig.controller->isVisible());
    }

    // An outside click hides an idle panel and leaves a busy one; a click
    // on the panel is no outside click; Escape hides and tears down.
    void outsideClicksAndEscape()
    {
        Rig rig;
        rig.controller->arm(&rig.auth);
        rig.controller->toggle();
        QVERIFY(rig.controller->isVisible());
        QCOMPARE(rig.controller->state()->frontAppName(), QStringLiteral("Fixture-App"));

        rig.controller->session()->setBusy(true);
        rig.keys->click(1);
        QTest::qWait(50);
        QVERIFY(rig.controller->isVisible());

        rig.controller->session()->setBusy(false);
        rig.pointer = rig.controller->panel()->geometry().center();
        rig.keys->click(1);
        QTest::qWait(50);
        QVERIFY(rig.controller->isVisible());

        rig.pointer = {5000, 5000};
        rig.keys->click(3);
        QVERIFY(QTest::qWaitFor([&] { return !rig.controller->isVisible(); }, 2000));

        rig.controller->toggle();
        QVERIFY(rig.controller->isVisible());
        int tornDown = 0;
        rig.controller->session()->setTearDown([&] { ++tornDown; });
        rig.controller->state()->cancel();
        QVERIFY(!rig.controller->isVisible());
        QCOMPARE(tornDown, 1);
    }

    // Each show is a new showing, not busy, the panel placed anew.
    void showResets()
    {
        Rig rig;
        rig.controller->arm(&rig.auth);
        const QUuid before = rig.controller->session()->showToken();
        rig.controller->session()->setBusy(true);
        rig.controller->toggle();
        QVERIFY(rig.controller->session()->showToken() != before);
        QVERIFY(!rig.controller->session()->isBusy());
        QCOMPARE(rig.controller->panel()->size(), QSize(620, 300));
        QCOMPARE(AskOverlayController::placement(QRect(0, 0, 1000, 1000)), QRect(190, 80, 620, 300));
        QCOMPARE(AskOverlayController::placement(QRect(100, 20, 1920, 1060)), QRect(750, 123, 620, 300));
        // Below the live-coach widget rather than over it.
        QCOMPARE(AskOverlayController::placement(QRect(0, 0, 1000, 1000), {QRect(350, 40, 300, 60)}),
                 QRect(190, 116, 620, 300));
        // The window manager was asked to keep it above and on every desktop.
        QVERIFY(QTest::qWaitFor([&] { return rig.states.isOnAllDesktops(quint32(rig.controller->panel()->winId())); },
                                5000));
    }

    // Summoned over this application: no front application, nothing read.
    void summonedOverItself()
    {
        Rig rig;
        rig.windows.addWindow(
            {3, QStringLiteral("Parleyhound"), QStringLiteral("parleyhound"), QStringLiteral("parleyhound"), 1});
        rig.windows.setActive(3);
        rig.controller->arm(&rig.auth);
        rig.controller->toggle();
        QVERIFY(!rig.controller->state()->hasFrontApp());
        QVERIFY(!rig.controller->state()->frontAppIsStillFrontmost());
    }
};

QTEST_MAIN(AskOverlayControllerTest)
#include "tst_askoverlaycontroller.moc"
