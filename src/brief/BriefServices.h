#pragma once

// What the brief, the home panel and the new-call dialog reach outside
// themselves: the live coach's window manager (starting calls, the widget,
// the day model and the live call), the desktop's browser and clipboard.
// The application's window manager unless a test set its own.

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace ph::integrations {
class CalendarViewModel;
}
namespace ph::livecall {
class LiveCallState;
}

namespace ph::brief {

struct BriefServices
{
    // Starts a prepared meeting's live call; returns why it did not start.
    std::function<std::optional<QString>(qint64 callId, const std::optional<QString> &title,
                                         const std::optional<QString> &opener)>
        startPreparedCall;
    std::function<void(const QString &prospectName, const QString &website, const QString &context, bool withResearch)>
        startNewCall;
    // Brings the running call's widget to the front.
    std::function<void()> openCoach;
    // The widget settings pane ("hearing").
    std::function<void()> openWidgetSettings;
    std::function<integrations::CalendarViewModel *()> calendar;
    std::function<livecall::LiveCallState *()> liveCall;
    // Opens an http(s) address in the browser (nothing else is ever passed).
    std::function<void(const QUrl &)> openUrl;
    std::function<void(const QString &)> copyText;

    // The services in use: the set ones, the application's for the others.
    static BriefServices current();
    static void set(const BriefServices &services);
};

} // namespace ph::brief
