#include "workmemoryui/Feature.h"

#include "platform/UserDefaults.h"
#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"
#include "shell/Sequences.h"
#include "workmemoryui/WorkMemoryDesktop.h"

namespace ph::workmemoryui {

void registerFeature(shell::FeatureContext &context)
{
    context.screens.add({QStringLiteral("settings.workmemory"), shell::Placement::SettingsPage,
                         QStringLiteral("workmemory"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/WorkMemoryUI/WorkMemorySettingsView.qml"))});

    // Work memory lives as long as the application: one coordinator for the
    // life of the process. Captures older than 30 days go at every start,
    // whether work memory is on or off, and every day after, on a worker
    // thread; capture starts at once when the user switched it on (never in
    // a harness launch beside the user's copy).
    auto *desktop = new WorkMemoryDesktop(&context.terminate);
    context.launch.add(shell::LaunchPhase::WorkMemory, QStringLiteral("work-memory"),
                       [desktop] { desktop->startRetention(); });
    context.launch.add(shell::LaunchPhase::WorkMemory, QStringLiteral("work-memory-capture"),
                       [desktop, harnessLaunch = context.harnessLaunch] {
                           desktop->startCapture(
                               platform::UserDefaults::standard().boolValue(QStringLiteral("workMemoryEnabled"))
                               && !harnessLaunch);
                       });
    // Capture stops; the record stored last goes to the embedder.
    context.terminate.add(shell::TerminatePhase::StopCalls, QStringLiteral("work-memory"),
                          [desktop] { desktop->stopCapture(); });
}

} // namespace ph::workmemoryui
