#pragma once

#include <QString>

#include <optional>

namespace ph::capture {

// The process-wide device UID of the first other process that records from a
// microphone (none when no process does). Readable from any thread; readers
// copy it under its lock.
std::optional<QString> micUserDeviceUID();
void setMicUserDeviceUID(std::optional<QString> uid);

} // namespace ph::capture
