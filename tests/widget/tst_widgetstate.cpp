// The widget's panel stack over its model and the live call (the order of
// the panels back to front, the panels up when the widget is first shown,
// the add-context panel's pending edit when it closes) and a toast's life on
// a manual clock.

#include "addcontext/AddContextViewModel.h"
#include "core/Clock.h"
#include "livecall/LiveCallState.h"
#include "livecall/PreCallState.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"
#include "widget/PanelStack.h"
#include "widget/WidgetViewModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace ph;
using namespace ph::widget;

namespace {

// The cases drive the panel stack through its models and compare the names it reports, so no
// window or QML is needed. The fixture wires three models to one stack and puts them on one manual
// clock, so time moves only when a case advances it. A case calls start() on the stack itself,
// which lets it choose whether a model changes before or after the stack begins to follow it.
// Table rows spell their changes as short step strings, which apply() turns into calls on the live
// call, the widget or the stack.
struct Stack
{
    // Declared first because later members take its address; members are destroyed in reverse, so
    // the clock outlives them, and the stack at the end goes before the models it was given.
    ManualClock clock;
    platform::audio::FakeAudioServer audio;
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    livecall::PreCallState preCall;
    livecall::LiveCallState live {&clock};
    WidgetViewModel widget {&clock};
    addcontext::AddContextViewModel addContext {{&clock, &audio, &defaults}};
    WidgetPanelStack stack;

    // start() is left out on purpose of the wiring: a case that needs panels up beforehand sets
    // its models between construction and start().
    Stack()
    {
        addContext.setPreCallState(&preCall);
        stack.setWidget(&widget);
        stack.setLiveCall(&live);
        stack.setAddContext(&addContext);
    }

    // One step of a sequence: "tip", "tip:text", "-tip", "opener", "-opener",
    // "panel", "-panel", "context", "-context", "dismiss tip",
    // "dismiss opener".
    void apply(const QString &step)
    {
        // The text after the first colon becomes the tip, so "tip:Mention the pilot" sets "Mention
        // the pilot"; a bare "tip" has an empty section and falls back to the budget question.
        // "-tip" and "dismiss tip" do not start with "tip" and reach their own branches.
        if (step.startsWith(u"tip"))
            live.setActiveQuickTip(step.section(u':', 1).isEmpty() ? QStringLiteral("Ask about the budget")
                                                                   : step.section(u':', 1));
        else if (step == u"-tip")
            live.setActiveQuickTip(std::nullopt);
        else if (step.startsWith(u"opener"))
            live.setActiveCallOpener(QStringLiteral("Thanks for joining"));
        else if (step == u"-opener")
            live.setActiveCallOpener(std::nullopt);
        else if (step == u"panel" || step == u"-panel")
            widget.setPanelOpen(step == u"panel");
        else if (step == u"context" || step == u"-context")
            widget.setContextOpen(step == u"context");
        else if (step == u"dismiss tip")
            stack.dismissQuickTip();
        else if (step == u"dismiss opener")
            stack.dismissCallOpener();
        else if (step == u"close panel")
            stack.toggleCallPanel();
        else
            qFatal("unknown step %s", qPrintable(step));
    }
};

} // namespace

// Qt Test runs each private slot as a case and feeds it the rows of the slot with the same name
// plus _data. Every case builds its own models, so nothing carries over between rows.
class TestWidgetState : public QObject
{
    Q_OBJECT

private slots:
    void panelOrder_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("shown");

        // Traced back to front: the tip gives quickTip, the panel gives quickTip, guidance,
        // removing the tip leaves guidance, and the new tip is appended, giving guidance,
        // quickTip.
        QTest::newRow("the call panel over a tip, then a new tip in front")
            << QStringList {"tip", "panel", "-tip", "tip:Mention the pilot"} << QStringList {"guidance", "quickTip"}
            << QStringList {"guidance", "quickTip"};
        // After two steps the order is quickTip, callOpener. The new text arrives without the old
        // tip being cleared first, and that alone must move quickTip to the end.
        QTest::newRow("a changed tip comes to the front again")
            << QStringList {"tip", "opener", "tip:Another tip"} << QStringList {"callOpener", "quickTip"}
            << QStringList {"callOpener", "quickTip"};
        QTest::newRow("dismissing clears the tip and its place")
            << QStringList {"tip", "opener", "dismiss tip"} << QStringList {"callOpener"} << QStringList {"callOpener"};
        QTest::newRow("the live call clearing the opener removes it")
            << QStringList {"opener", "panel", "-opener"} << QStringList {"guidance"} << QStringList {"guidance"};
        QTest::newRow("closing the call panel flips its flag")
            << QStringList {"panel", "context", "close panel"} << QStringList {"context"} << QStringList {"context"};
        // The second "context" sets a flag that is already true, so the order must neither gain a
        // duplicate nor lose the entry.
        QTest::newRow("the front one brought again stays once")
            << QStringList {"opener", "context", "context"} << QStringList {"callOpener", "context"}
            << QStringList {"callOpener", "context"};
        QTest::newRow("all four in the order they opened")
            << QStringList {"context", "panel", "opener", "tip"}
            << QStringList {"context", "guidance", "callOpener", "quickTip"}
            << QStringList {"context", "guidance", "callOpener", "quickTip"};
    }

    void panelOrder()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, order);
        QFETCH(QStringList, shown);
        Stack s;
        // Started before the steps, so each step reaches the stack as a change and not as state
        // found at the start.
        s.stack.start();
        for (const QString &step : std::as_const(steps))
            s.apply(step);
        QCOMPARE(s.stack.orderNames(), order);
        QCOMPARE(s.stack.shownNames(), shown);
        // Dismissing has to clear the tip in the live call too, not merely take its panel out of
        // the order.
        if (steps.contains(u"dismiss tip"))
            QVERIFY(!s.live.activeQuickTip());
    }

    void panelsAlreadyUpWhenFirstShownAreDrawn()
    {
        Stack s;
        s.live.setActiveCallOpener(QStringLiteral("Thanks for joining"));
        s.widget.setPanelOpen(true);
        s.widget.setContextOpen(true);
        // The call starts last, after the opener and both flags are set, and still before the
        // stack follows any of them.
        s.widget.startCall();
        s.stack.start();
        // start() must take in what is already up; if it only waited for changes, the order would
        // be empty here.
        QCOMPARE(s.stack.orderNames(), (QStringList {"callOpener", "guidance", "context"}));
        QVERIFY(s.stack.isVisible());
        // From then on the flags move the order as usual.
        s.live.setActiveQuickTip(QStringLiteral("Ask about the budget"));
        // The tip makes the order callOpener, guidance, context, quickTip; closing the call panel
        // then takes guidance out of the middle and leaves the others in their places.
        s.widget.setPanelOpen(false);
        QCOMPARE(s.stack.orderNames(), (QStringList {"callOpener", "context", "quickTip"}));
    }

    // The same panel counts differently by mode: context alone shows the stack when idle but not
    // in a call, while the call panel alone does the reverse.
    void stackVisibility_data()
    {
        QTest::addColumn<bool>("inCall");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("visible");
        QTest::newRow("idle, nothing") << false << QStringList() << false;
        QTest::newRow("idle, call panel alone") << false << QStringList {"panel"} << false;
        QTest::newRow("idle, context") << false << QStringList {"context"} << true;
        QTest::newRow("call, tip") << true << QStringList {"tip"} << true;
        QTest::newRow("call, call panel") << true << QStringList {"panel"} << true;
        QTest::newRow("call, context alone") << true << QStringList {"context"} << false;
    }

    void stackVisibility()
    {
        QFETCH(bool, inCall);
        QFETCH(QStringList, steps);
        QFETCH(bool, visible);
        Stack s;
        s.stack.start();
        if (inCall)
            s.widget.startCall();
        for (const QString &step : std::as_const(steps))
            s.apply(step);
        QCOMPARE(s.stack.isVisible(), visible);
    }

    // Two fields are edited and scheduled, then the panel closes. The clock does not move after
    // the close, so the values checked below cannot depend on a later timer.
    void closingTheAddContextPanelSavesThePendingEdit()
    {
        Stack s;
        s.stack.start();
        s.widget.setContextOpen(true);
        s.addContext.setContextText(QStringLiteral("The CFO joins the call."));
        s.addContext.scheduleSave(addcontext::AddContextViewModel::Field::Context);
        s.addContext.setCompanyWebsite(QStringLiteral("acme.com"));
        s.addContext.scheduleSave(addcontext::AddContextViewModel::Field::Website);
        s.clock.advance(200ms);
        s.widget.setContextOpen(false);
        QCOMPARE(s.preCall.preCallContext(), std::optional<QString>(QStringLiteral("The CFO joins the call.")));
        // Only presence is checked, which leaves the stored form of the address open.
        QVERIFY(s.preCall.companyWebsite().has_value());
        QVERIFY(!s.addContext.isMicActive());
        QCOMPARE(s.stack.orderNames(), QStringList());
    }

    void toastLife()
    {
        ManualClock clock;
        WidgetViewModel widget(&clock);
        using Kind = WidgetToast::Kind;

        // One toast: 4 s on show.
        widget.showToast(QStringLiteral("Couldn't start the call. Please try again."), Kind::Error, 4s);
        // 3900 ms plus 100 ms is exactly 4 s: the toast must still be there just before its limit
        // and be gone at the limit itself.
        clock.advance(3900ms);
        QVERIFY(widget.currentToast());
        clock.advance(100ms);
        QVERIFY(!widget.currentToast());

        // A second toast 2 s after the first replaces it and keeps its own 4 s.
        widget.showToast(QStringLiteral("first"), Kind::Error, 4s);
        clock.advance(2s);
        widget.showToast(QStringLiteral("second"), Kind::Info, 4s);
        QCOMPARE(widget.toastMessage(), QStringLiteral("second"));
        // This is 4 s after the first toast, when its own time would end; the second, shown at 2
        // s, must stay until 6 s.
        clock.advance(2s);
        QCOMPARE(widget.toastMessage(), QStringLiteral("second"));
        clock.advance(2s);
        QVERIFY(!widget.currentToast());

        // The same text twice is two toasts: the first one's expiry leaves the second.
        widget.showToast(QStringLiteral("Still preparing - please wait."), Kind::Error, 4s);
        const QString firstId = widget.toastId();
        clock.advance(1s);
        // The spy is made after the first toast, so the count of one belongs to the second showing
        // alone. Identical text must still signal a change.
        QSignalSpy changed(&widget, &WidgetViewModel::currentToastChanged);
        widget.showToast(QStringLiteral("Still preparing - please wait."), Kind::Error, 4s);
        QCOMPARE(changed.count(), 1);
        QVERIFY(widget.toastId() != firstId);
        // Now 4 s after the first toast and 3 s after the second; the second ends one second
        // later, at 5 s.
        clock.advance(3s);
        QVERIFY(widget.currentToast());
        clock.advance(1s);
        QVERIFY(!widget.currentToast());
    }
};

// Runs with a core application and no GUI, which is enough because the cases touch models only.
// The moc file is included below since the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWidgetState)
#include "tst_widgetstate.moc"
