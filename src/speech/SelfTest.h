#pragma once

#include "platform/audio/AudioServer.h"

#include <QFuture>
#include <QStringList>

namespace ph::speech {

// The launch self-test's failure messages, in the order the checks failed;
// created empty on first use (safe from any thread). The self-test awaits
// each step before the next, so accesses never overlap.
QStringList &orvoSelfTestFailures();

// Checks that the microphone choice may run off the GUI thread: on a pool
// thread, the device choice runs, then the lock of the microphone users'
// device is taken and released. The future gives true once both returned.
QFuture<bool> dispatchMicSelectionProbe(platform::audio::AudioServer &server = platform::audio::AudioServer::shared());
// The probe's body; must not run on the GUI thread.
bool runMicSelectionProbe(platform::audio::AudioServer &server);

} // namespace ph::speech
