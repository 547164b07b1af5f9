/*
 * Hands out the outside actions of the brief as a record of callables, built afresh on each
 * request. current() starts from defaults that reach the window manager, the browser and the
 * clipboard, then lays over them whichever callables set() has stored. The stored record is one
 * static for the whole process and has no lock, so set() and current() belong on one thread.
 * Callers get a copy, so a later set() does not change a record already taken.
 */
#include "brief/BriefServices.h"

#include "livecall/LiveCallState.h"
#include "livecoachwindows/Feature.h"
#include "livecoachwindows/WindowManager.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQuickWindow>

namespace ph::brief {

namespace {

BriefServices &installed()
{
    static BriefServices services;
    return services;
}

livecoachwindows::WindowManager *manager()
{
    return livecoachwindows::sharedWindowManager();
}

// The lambdas ask for the window manager when they are called, not when the record is built, so a
// record taken before the manager exists works once it does. Without a manager startPreparedCall
// answers with a refusal text and the two getters give null.
BriefServices defaults()
{
    BriefServices services;
    services.startPreparedCall = [](qint64 callId, const std::optional<QString> &title,
                                    const std::optional<QString> &opener) -> std::optional<QString> {
        if (auto *windows = manager())
            return windows->startCallForPreparedMeeting(callId, title, opener);
        return QStringLiteral("The live coach isn't running.");
    };
    services.startNewCall = [](const QString &name, const QString &website, const QString &context, bool research) {
        if (auto *windows = manager())
            windows->startNewCall(name, website, context, research);
    };
    services.openCoach = [] {
        auto *windows = manager();
        if (!windows || !windows->widgetPanel())
            return;
        windows->widgetPanel()->raise();
        windows->showWidget();
    };
    services.openWidgetSettings = [] {
        if (auto *windows = manager())
            windows->openWidgetSettings();
    };
    services.calendar = []() -> integrations::CalendarViewModel * {
        auto *windows = manager();
        return windows ? &windows->calendarVM() : nullptr;
    };
    services.liveCall = []() -> livecall::LiveCallState * {
        auto *windows = manager();
        return windows ? &windows->liveCallState() : nullptr;
    };
    services.openUrl = [](const QUrl &url) {
        QDesktopServices::openUrl(url);
    };
    services.copyText = [](const QString &text) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
    return services;
}

} // namespace

BriefServices BriefServices::current()
{
    BriefServices services = defaults();
    const BriefServices &set = installed();
    // An empty std::function tests false and leaves the default standing, so set() with a
    // default-made record brings the defaults back.
    const auto take = [](auto &mine, const auto &given) {
        if (given)
            mine = given;
    };
    take(services.startPreparedCall, set.startPreparedCall);
    take(services.startNewCall, set.startNewCall);
    take(services.openCoach, set.openCoach);
    take(services.openWidgetSettings, set.openWidgetSettings);
    take(services.calendar, set.calendar);
    take(services.liveCall, set.liveCall);
    take(services.openUrl, set.openUrl);
    take(services.copyText, set.copyText);
    return services;
}

void BriefServices::set(const BriefServices &services)
{
    installed() = services;
}

} // namespace ph::brief
