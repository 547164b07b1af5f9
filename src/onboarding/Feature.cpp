#include "onboarding/Feature.h"

#include "core/AuthManager.h"
#include "onboarding/AccountKeys.h"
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
    context.screens.add({QStringLiteral("onboarding.root"), shell::Placement::Route, QStringLiteral("onboarding"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Onboarding/OnboardingView.qml"))});
}

} // namespace ph::onboarding
