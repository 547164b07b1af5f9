/*
 * Opens the ask overlay in a running program, checks how its window behaves and reports the
 * outcome on stdout and through an exit callback. run arms the controller, toggles the panel and
 * checks its size at once; a first timer then checks that it is still up and has the expected
 * window states, and hides it. A second timer prints the verdict and calls the callback. The
 * counters live in a shared Run that the timers keep alive after run has returned, so the event
 * loop must go on running for the probe to finish.
 */
#include "harness/AskOverlayProbe.h"

#include "ask/AskOverlayController.h"
#include "core/BuildKind.h"
#include "core/Log.h"
#include "platform/x11/WindowStates.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickView>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace ph::harness::AskOverlayProbe {

using ask::AskOverlayController;

namespace {

// Only `failures` decides the verdict; the two flags are printed for information.
struct Run
{
    int failures = 0;
    bool visibleAfterShow = false;
    bool resignedKey = false;
    std::function<void(int)> exit;
};

// Flushes after each line, so the output so far survives if the program dies in the middle of the
// probe.
void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A failed check is counted and the probe goes on, so one run reports as many results as it can.
void check(Run &run, bool passed, const QString &label)
{
    say((passed ? QStringLiteral("\u2705 ") : QStringLiteral("\u274C ")) + label);
    if (!passed)
        ++run.failures;
}

} // namespace

// Needs a developer build as well as the variable set to exactly "1"; any other value leaves the
// probe off.
bool isRequested()
{
    return developerBuild() && qEnvironmentVariable("PH_ASK_PROBE") == QLatin1String("1");
}

void run(AskOverlayController &controller, AuthManager &auth, std::function<void(int status)> exit)
{
    // When the probe was not asked for, `exit` is not called, so the program carries on as usual.
    if (!isRequested())
        return;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    auto state = std::make_shared<Run>();
    state->exit = std::move(exit);

    controller.arm(&auth);
    const bool trusted = controller.isTrusted();
    const bool armed = controller.isArmed();
    say(QStringLiteral("\u2139\uFE0F  accessibilityTrusted=%1  isArmed=%2").arg(Log::flag(trusted), Log::flag(armed)));
    // The one failing combination is armed without being trusted. Trusted but not armed passes, as
    // does neither.
    check(*state, trusted || !armed,
          QStringLiteral("armed only when Accessibility is trusted (armed=%1, trusted=%2)")
              .arg(Log::flag(armed), Log::flag(trusted)));
    if (!trusted)
        say(QStringLiteral(
            "\u2139\uFE0F  Accessibility not granted \u2014 the summon is correctly dead, and said so in "
            "the log."));

    // Called directly and whatever the state of arming, so the panel is tested even where the
    // check above found Accessibility missing.
    controller.toggle();
    QQuickView *panel = controller.panel();
    // Everything after this needs the panel, so the probe lists the top-level windows as a clue
    // and ends with status 1, without the usual verdict line.
    if (!panel || !panel->isVisible()) {
        say(QStringLiteral("\u274C no visible ask panel after toggle() \u2014 probe cannot continue"));
        QStringList windows;
        for (QWindow *window : QGuiApplication::topLevelWindows())
            windows << QStringLiteral("%1(visible=%2)")
                           .arg(QString::fromLatin1(window->metaObject()->className()), Log::flag(window->isVisible()));
        say(QStringLiteral("\u2139\uFE0F  windows: ") + windows.join(QStringLiteral(", ")));
        state->exit(1);
        return;
    }
    // The panel may be destroyed before the timers fire; the guarded pointer then reads as null
    // and the visibility check fails instead of crashing.
    QPointer<QQuickView> view(panel);
    // Connected before the event loop runs again, so a loss of focus during the wait is caught.
    // The flag is never cleared, so one loss is enough to set it.
    QObject::connect(panel, &QWindow::activeChanged, panel, [state, view] {
        if (view && !view->isActive())
            state->resignedKey = true;
    });
    state->visibleAfterShow = panel->isVisible();

    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // Hidden windows are skipped before winId() is called, since that call would create a
        // native window for one that has none yet.
        if (!window->isVisible())
            continue;
        say(QStringLiteral("\u2139\uFE0F  window %1: %2%3")
                .arg(quint64(window->winId()))
                .arg(window->title(), window == panel ? QStringLiteral("   \u2190 the ask panel") : QString()));
    }
    say(QStringLiteral("\u2796 the window server does not expose this panel to capture: unsupported on X11, "
                       "which cannot keep a window out of screen capture (not counted)"));
    const QRect frame = panel->geometry();
    say(QStringLiteral("\u2139\uFE0F  frame=(%1, %2, %3 x %4) declared=%5 x %6")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(AskOverlayController::kWidth)
            .arg(AskOverlayController::kHeight));
    // Compares the client area, without any window manager frame, and allows no tolerance: one
    // pixel off in either direction is a failure.
    check(*state, frame.width() == AskOverlayController::kWidth && frame.height() == AskOverlayController::kHeight,
          QStringLiteral("the visible panel is EXACTLY the declared constant \u2014 nothing resized it on show"));

    QPointer<AskOverlayController> owner(&controller);
    // The window manager takes the states asynchronously: they are read once
    // the panel has been up a while.
    QTimer::singleShot(1200, [state, owner, view] {
        const bool still = view && view->isVisible();
        say(QStringLiteral("\u2139\uFE0F  visible right after show = %1").arg(Log::flag(state->visibleAfterShow)));
        say(QStringLiteral("\u2139\uFE0F  still visible 1.2s later, NOTHING touched = %1").arg(Log::flag(still)));
        check(*state, still, QStringLiteral("the overlay does not dismiss itself just for having been opened"));
        // If the controller or its window states are gone, the name set stays empty and both state
        // checks below count as failures.
        platform::x11::WindowStates *states = owner ? owner->windowStates() : nullptr;
        const quint32 id = view ? quint32(view->winId()) : 0;
        const QSet<QString> names = states ? states->states(id) : QSet<QString>();
        check(*state, names.contains(QString::fromLatin1(platform::x11::WindowStates::kAbove)),
              QStringLiteral("floating level (above other windows)"));
        check(*state, states && states->isOnAllDesktops(id), QStringLiteral("joins all desktops"));
        if (owner)
            owner->hide();
        // The second wait gives the focus change caused by hiding time to arrive before the flag
        // is printed.
        QTimer::singleShot(1000, [state] {
            say(QStringLiteral(
                    "\u2139\uFE0F  resignKey after hide = %1 (informational -- hide is not an outside click)")
                    .arg(Log::flag(state->resignedKey)));
            if (state->failures == 0)
                say(QStringLiteral("ASK PROBE PASS"));
            else
                say(QStringLiteral("ASK PROBE FAIL (%1)").arg(state->failures));
            // The failure count is reduced to 0 or 1 for the status: two failed checks print "ASK
            // PROBE FAIL (2)" and still exit with 1.
            state->exit(state->failures == 0 ? 0 : 1);
        });
    });
}

} // namespace ph::harness::AskOverlayProbe
