#pragma once

class QUrl;

namespace ph::shell {
struct FeatureContext;
}

namespace ph::integrationsui {

// Registers the integrations pane as the settings page "integrations", and
// the application's integration manager: made at launch, configured, read and
// polled every 30 s from the moment monitoring starts (a signed-in, onboarded
// session) until it stops.
void registerFeature(shell::FeatureContext &context);

// An OAuth redirect the application received: the day model reports what
// became of it; the pending flow it goes to is the integration manager's.
void handleOAuthCallback(const QUrl &url);

} // namespace ph::integrationsui
