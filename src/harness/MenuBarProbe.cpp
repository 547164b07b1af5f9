/*
 * Prints a one-time listing of the tray windows that a registered callback supplies, then ends the
 * process. The callback is stored by setStatusWindows and called when the timer of
 * scheduleIfRequested fires; lines only formats, so it works on any list handed to it.
 */
#include "harness/MenuBarProbe.h"

#include "harness/Env.h"
#include "harness/HarnessOutput.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace ph::harness {

namespace {

// A function-local static is built on first use, so it is ready however early the callback is set.
std::function<QList<StatusWindow>()> &provider()
{
    static std::function<QList<StatusWindow>()> instance;
    return instance;
}

QString rectText(const QRect &rect)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

void MenuBarProbe::setStatusWindows(std::function<QList<StatusWindow>()> statusWindows)
{
    provider() = std::move(statusWindows);
}

void MenuBarProbe::scheduleIfRequested()
{
    if (!Env::isMenuBarProbeRequested())
        return;
    // The callback is read when the timer fires, so it may be set after scheduling; with none set,
    // the listing holds only the totals line.
    QTimer::singleShot(3000, qApp, [] {
        const QList<StatusWindow> windows = provider() ? provider()() : QList<StatusWindow>();
        HarnessOutput::lines(lines(windows, QGuiApplication::topLevelWindows().size()));
        HarnessOutput::exitNow(0);
    });
}

QStringList MenuBarProbe::lines(const QList<StatusWindow> &windows, qsizetype totalWindows)
{
    QStringList out;
    for (const StatusWindow &window : windows) {
        out.append(QStringLiteral("PROBE status-window: %1 visible=%2 frame=%3")
                       .arg(window.typeName, window.visible ? QStringLiteral("true") : QStringLiteral("false"),
                            rectText(window.frame)));
        // A window without content gets one line, one with content gets two.
        if (window.content) {
            out.append(QStringLiteral("PROBE   contentView=%1 bounds=%2 subviews=%3")
                           .arg(window.content->typeName, rectText(window.content->bounds))
                           .arg(window.content->children));
        }
    }
    out.append(QStringLiteral("PROBE total windows=%1 statusItemWindows=%2").arg(totalWindows).arg(windows.size()));
    return out;
}

} // namespace ph::harness
