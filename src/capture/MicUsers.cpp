#include "capture/MicUsers.h"

#include <mutex>

namespace ph::capture {

namespace {
std::mutex g_micUserDeviceLock;
std::optional<QString> g_micUserDeviceUID;
} // namespace

std::mutex &micUserDeviceLock()
{
    return g_micUserDeviceLock;
}

std::optional<QString> micUserDeviceUID()
{
    std::lock_guard guard(g_micUserDeviceLock);
    return g_micUserDeviceUID;
}

void setMicUserDeviceUID(std::optional<QString> uid)
{
    std::lock_guard guard(g_micUserDeviceLock);
    g_micUserDeviceUID = std::move(uid);
}

} // namespace ph::capture
