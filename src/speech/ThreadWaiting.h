#pragma once

#include <chrono>
#include <optional>

namespace ph::speech {

// whisper.cpp decodes on OpenMP threads that meet at a barrier thousands of
// times a token. How a thread waits there decides the speed:
// - spinning (polling the barrier) lets it go on within microseconds, and is
//   more than twice as fast as sleeping when every thread has a core of its
//   own;
// - on a busy machine a spinning thread takes the core from the thread it
//   waits for, and a decode slows by an order of magnitude; sleeping at once
//   (the runtime's passive policy) is then the fastest.
// So the process governs it: while a decode runs, it looks every 100 ms at
// how long its threads waited, ready to run, for a processor (the kernel's
// count for each thread), and lets the waiting threads spin a short while
// (0.2 ms, then sleep) only while they hardly wait: the cores are then free
// enough to spin on. A build started in the middle of a decode turns the
// spinning off within 100 ms; between decodes, and in the first 100 ms of a
// decode more than 10 s after the last, threads sleep at once.
//
// The OpenMP runtime is GCC's, linked into the program (cmake/Whisper.cmake):
// it reads how long to spin at every wait from a variable of its own, which
// the governor sets. A user who names OMP_WAIT_POLICY or GOMP_SPINCOUNT in
// the environment gets that wait instead, ungoverned.

// Spinning stops once the decoding threads waited, ready to run, more than
// this part of the time each.
inline constexpr double kMostReadyWaitPerThread = 0.05;

// Whether `decoding` threads may spin at their barriers, the process's
// threads having waited `waitingThreads` seconds a second for a processor.
bool spinningPays(double waitingThreads, int decoding);

// The time waited for a processor (ns) in a /proc/.../schedstat text.
std::optional<unsigned long long> schedstatReadyWait(const char *schedstat);

// False when the user chose the wait (OMP_WAIT_POLICY or GOMP_SPINCOUNT).
bool threadWaitingIsGoverned();

// How many times a waiting thread now polls before it sleeps (0: it sleeps
// at once).
unsigned long long currentSpinCount();

// One decode's threads, from its start to its end. Thread-safe across
// decodes; each instance is used by one decode.
class DecodeThreads
{
public:
    explicit DecodeThreads(int threads);
    ~DecodeThreads();
    DecodeThreads(const DecodeThreads &) = delete;
    DecodeThreads &operator=(const DecodeThreads &) = delete;

    // Called often during the decode (on one thread): at most every 100 ms
    // it looks at the cores again and lets the threads spin or not.
    void recheck();

private:
    int m_threads;
    std::chrono::steady_clock::time_point m_lastCheck;
};

} // namespace ph::speech
