#pragma once

#include <QString>

#include <mutex>
#include <optional>

namespace ph::capture {

// The process-wide device UID of the first other process that records from a
// microphone (none when no process does). Readable from any thread; readers
// copy it under its lock.
std::optional<QString> micUserDeviceUID();
void setMicUserDeviceUID(std::optional<QString> uid);
// The lock that guards it (non-recursive; the self-test's probe takes it).
std::mutex &micUserDeviceLock();

} // namespace ph::capture
