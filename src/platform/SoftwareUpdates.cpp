#include "platform/SoftwareUpdates.h"

namespace ph::platform {

std::unique_ptr<MemorySoftwareUpdates> SoftwareUpdates::memory()
{
    return std::make_unique<MemorySoftwareUpdates>();
}

} // namespace ph::platform

#include "moc_SoftwareUpdates.cpp"
