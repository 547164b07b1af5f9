#pragma once

#include <functional>

namespace ph::speech {

// The threads speech models load on. A load cannot be interrupted: whisper
// reads the whole file, and a file on a slow or stalled disk (a network
// folder, a disk that is failing) can hold that read for minutes. Nothing
// waits for these threads: not a quit, not the application object's end
// (which waits for Qt's global pool), so a quit ends promptly whatever is
// loading. Their pool is never destroyed; a process that ends while a load
// still runs ends with `_exit` once everything it writes is written (the
// application's run does that), so no destructor of a static runs under a
// load that still reads.
//
// Runs `work` on one of them.
void startModelLoad(std::function<void()> work);

// How many model loads are running or queued now (any thread).
int modelLoadsRunning();

} // namespace ph::speech
