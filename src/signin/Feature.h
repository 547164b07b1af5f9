#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::signin {

// Adds the sign-in screens: the sign-in sheet, the window's password-reset
// route and its e-mail code route.
void registerFeature(shell::FeatureContext &context);

} // namespace ph::signin
