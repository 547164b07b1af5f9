#pragma once

#include <QString>

#include <optional>

namespace ph::platform::audio {

// What the kernel tells about a process (through /proc).
namespace ProcessInfo {

// The executable's file name ("zoom"), from /proc/<pid>/exe, else the
// process's command name; empty when the process is gone.
QString executableName(qint64 pid);
// The parent process, or none when unreadable or below 2 (init).
std::optional<qint64> parentProcessId(qint64 pid);
// The Flatpak application id of a sandboxed process, else empty.
QString flatpakId(qint64 pid);

} // namespace ProcessInfo

} // namespace ph::platform::audio
