#include "settings/Feature.h"

#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::settings {

void registerFeature(shell::FeatureContext &context)
{
    (void)context;
}

} // namespace ph::settings
