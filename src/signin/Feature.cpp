/*
 * Registers the sign-in views with the shell's screen registry, with one coordinator QML serving
 * both the sheet and the password-reset route.
 */
#include "signin/Feature.h"

#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::signin {

void registerFeature(shell::FeatureContext &context)
{
    using shell::Placement;
    // Only a string to the compiler: a moved QML file still builds, so this path must change with
    // it.
    const QUrl coordinator(QStringLiteral("qrc:/Parleyhound/SignIn/AuthFlowCoordinator.qml"));
    context.screens.add({QStringLiteral("signin.sheet"), Placement::Sheet, QStringLiteral("sign-in"), coordinator});
    context.screens.add(
        {QStringLiteral("signin.password-reset"), Placement::Route, QStringLiteral("password-reset"), coordinator});
    context.screens.add({QStringLiteral("signin.email-verification"), Placement::Route,
                         QStringLiteral("email-verification"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/SignIn/OTPVerificationView.qml"))});
}

} // namespace ph::signin
