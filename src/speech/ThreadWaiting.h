#pragma once

namespace ph::speech {

// whisper.cpp decodes on OpenMP threads. Left to its default, the OpenMP
// runtime keeps a thread that waits for its next task spinning on a
// processor, which a desktop application cannot afford: on a busy machine the
// spinning threads take the processor from the threads they wait for, and a
// transcription slows by an order of magnitude. The runtime reads its wait
// policy from the environment once, in its own initialiser. Programs that
// transcribe carry the runtime linked in (cmake/Whisper.cmake), so that
// initialiser is one of the program's, and an earlier one of ours puts
// OMP_WAIT_POLICY=passive (threads sleep while they wait) in the environment
// before it runs, unless the environment already names a policy (which is
// kept). No restart, no wrapper.

// Whether the runtime was given the passive wait policy.
bool threadWaitingIsPassive();

} // namespace ph::speech
