#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::accounts {

// Registers the accounts screen as the content of the "accounts" tab.
void registerFeature(shell::FeatureContext &context);

} // namespace ph::accounts
