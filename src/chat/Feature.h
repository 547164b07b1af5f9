#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::chat {

// Registers the chat screen as the Ask tab's screen ("ask") and the saved
// conversations as the sidebar's thread list ("chat-recents"), over the
// application's session; adds the chat's quit guard (ChatQuitGuard).
void registerFeature(shell::FeatureContext &context);

} // namespace ph::chat
