#include "ask/Feature.h"

#include "ask/AskOverlayController.h"
#include "platform/x11/RawKeyMonitor.h"
#include "platform/x11/WindowStates.h"
#include "shell/FeatureContext.h"
#include "shell/Sequences.h"
#include "workmemoryui/WorkMemoryDesktop.h"

#include <memory>

namespace ph::ask {

namespace {

// The overlay and the window states it sets, for the life of the application.
class AskDesktop final : public QObject
{
public:
    AskDesktop(AuthManager &session, QObject *parent)
        : QObject(parent)
    {
        AskOverlayController::Dependencies deps;
        deps.keys = platform::x11::RawKeyMonitor::create();
        workmemoryui::WorkMemoryDesktop *desktop = workmemoryui::WorkMemoryDesktop::shared();
        deps.windows = desktop ? desktop->desktop() : nullptr;
        m_states = platform::x11::WindowStates::create();
        deps.states = m_states.get();
        deps.windowSource = desktop ? desktop->windows() : nullptr;
        deps.workMemory = desktop ? desktop->coordinator() : nullptr;
        m_overlay = std::make_unique<AskOverlayController>(std::move(deps));
        AskOverlayController::setShared(m_overlay.get());
        m_overlay->arm(&session);
    }

    ~AskDesktop() override
    {
        if (AskOverlayController::shared() == m_overlay.get())
            AskOverlayController::setShared(nullptr);
    }

private:
    std::unique_ptr<platform::x11::WindowStates> m_states;
    std::unique_ptr<AskOverlayController> m_overlay;
};

} // namespace

void registerFeature(shell::FeatureContext &context)
{
    // A double tap of either Alt anywhere on the desktop shows the overlay
    // over the application in front. It reads that application's window
    // through work memory's accessibility source, and is armed with the
    // session as soon as the desktop's accessibility is on.
    context.launch.add(
        shell::LaunchPhase::Dictation, QStringLiteral("ask-overlay"),
        [&session = context.session, &terminate = context.terminate] { new AskDesktop(session, &terminate); });
}

} // namespace ph::ask
