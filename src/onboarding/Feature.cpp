#include "onboarding/Feature.h"

#include "core/AuthManager.h"
#include "livecoachwindows/Feature.h"
#include "livecoachwindows/WindowManager.h"
#include "onboarding/AccountKeys.h"
#include "onboarding/ConnectViewModel.h"
#include "onboarding/OnboardingFlow.h"
#include "platform/UserDefaults.h"
#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::onboarding {

void registerFeature(shell::FeatureContext &context)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    OnboardingFlow::setEnvironment(&context.session, nullptr, &defaults);
    new AccountKeys(context.session, defaults, &context.session);
    // The calendar step wires the live coach's calendar model.
    ConnectViewModel::setCalendarAccess({
        [] {
            livecoachwindows::WindowManager *manager = livecoachwindows::windowManager();
            return manager ? &manager->calendarVM() : nullptr;
        },
        [] {
            livecoachwindows::WindowManager *manager = livecoachwindows::sharedWindowManager();
            return manager && manager->calendarConfigured();
        },
        [] {
            if (livecoachwindows::WindowManager *manager = livecoachwindows::sharedWindowManager())
                manager->setCalendarConfigured(true);
        },
    });
    context.screens.add({QStringLiteral("onboarding.root"), shell::Placement::Route, QStringLiteral("onboarding"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Onboarding/OnboardingView.qml"))});
}

} // namespace ph::onboarding
