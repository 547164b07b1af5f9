#pragma once

namespace ph::speech {

// whisper.cpp decodes on OpenMP threads. Left to its default, the OpenMP
// runtime keeps a thread that waits for its next task spinning on a
// processor, which a desktop application cannot afford: on a busy machine the
// spinning threads take the processor from the threads they wait for, and a
// transcription slows by an order of magnitude. The runtime reads its wait
// policy once, from the environment the process started with, before main()
// runs. So a process that links the speech-to-text restarts itself once, at
// start-up, with OMP_WAIT_POLICY=passive (threads sleep while they wait),
// unless the environment already names a policy (which is kept).

// Whether this process started with a passive wait policy.
bool threadWaitingIsPassive();

} // namespace ph::speech
