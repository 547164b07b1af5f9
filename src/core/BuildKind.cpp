/*
 * The answer comes from a preprocessor macro, so it cannot change while running.
 */
#include "core/BuildKind.h"

namespace ph {

bool developerBuild() noexcept
{
    return PH_DEVELOPER_BUILD_KIND != 0;
}

} // namespace ph
