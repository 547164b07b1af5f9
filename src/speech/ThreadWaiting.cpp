#include "speech/ThreadWaiting.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

// GCC's OpenMP runtime, linked into the program (cmake/Whisper.cmake): how
// many times a thread waiting at a barrier or for work polls before it
// sleeps, read at every wait. The second is used instead while the runtime
// runs more threads than the program had processors at its start.
extern "C" unsigned long long gomp_spin_count_var;
extern "C" unsigned long long gomp_throttled_spin_count_var;

namespace ph::speech {
namespace {

using Clock = std::chrono::steady_clock;

// A waiting thread spins at most this long: long enough to bridge the gaps
// between whisper's steps on free cores, far too short to starve anyone.
constexpr double kSpinBoundSeconds = 0.0002;
constexpr auto kRecheckEvery = std::chrono::milliseconds(100);
// A verdict older than this says nothing of now.
constexpr auto kStalestVerdict = std::chrono::seconds(10);

// The polls a spinning thread makes in kSpinBoundSeconds: the runtime polls
// a word and pauses, so the same loop here, timed, gives the count.
unsigned long long boundedSpinCount()
{
    static const unsigned long long count = [] {
        volatile int word = 0;
        constexpr int kPolls = 20'000;
        double fastest = 1;
        for (int round = 0; round < 3; ++round) {
            const auto began = Clock::now();
            for (int i = 0; i < kPolls; ++i) {
                if (word != 0)
                    break;
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause(); // the runtime's pause between polls
#endif
            }
            fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - began).count());
        }
        return std::max<unsigned long long>(1'000,
                                            static_cast<unsigned long long>(kSpinBoundSeconds * kPolls / fastest));
    }();
    return count;
}

bool usersChoice()
{
    static const bool chosen = std::getenv("OMP_WAIT_POLICY") || std::getenv("GOMP_SPINCOUNT");
    return chosen;
}

void setSpinCount(unsigned long long count)
{
    if (usersChoice())
        return;
    __atomic_store_n(&gomp_spin_count_var, count, __ATOMIC_RELAXED);
    // Oversubscribed (decodes at once beyond the processors): sleep.
    __atomic_store_n(&gomp_throttled_spin_count_var, 0ULL, __ATOMIC_RELAXED);
}

// The kernel's count, in seconds, of how long this process's threads have
// waited, ready to run, for a processor; negative when it cannot be read.
double readyWaitSeconds()
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    unsigned long long total = 0;
    bool any = false;
    while (const dirent *entry = readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        char path[sizeof entry->d_name + 16];
        std::snprintf(path, sizeof path, "%s/schedstat", entry->d_name);
        const int file = openat(dirfd(tasks), path, O_RDONLY | O_CLOEXEC);
        if (file < 0)
            continue; // the thread has ended
        char text[128];
        const ssize_t got = read(file, text, sizeof text - 1);
        close(file);
        if (got <= 0)
            continue;
        text[got] = 0;
        if (const auto waited = schedstatReadyWait(text)) {
            total += *waited;
            any = true;
        }
    }
    closedir(tasks);
    return any ? double(total) * 1e-9 : -1;
}

class Governor
{
public:
    static Governor &instance()
    {
        static Governor governor;
        return governor;
    }

    void begin(int threads)
    {
        std::lock_guard lock(m_mutex);
        // The verdict of a decode that ended moments ago (the recorder's
        // windows follow each other) holds until this one's first look;
        // after a longer pause the threads sleep until then.
        if (Clock::now() - m_lastAt > kStalestVerdict)
            m_spin = false;
        m_lastAt = Clock::now();
        m_lastWait = readyWaitSeconds();
        m_decoding += threads;
        apply();
    }

    void recheck()
    {
        std::unique_lock lock(m_mutex, std::try_to_lock);
        const auto now = Clock::now();
        if (!lock.owns_lock() || now - m_lastAt < kRecheckEvery)
            return;
        const double wait = readyWaitSeconds();
        const double seconds = std::chrono::duration<double>(now - m_lastAt).count();
        // A thread that ended takes its count along: the sum then says nothing.
        m_spin = wait >= m_lastWait && m_lastWait >= 0 && spinningPays((wait - m_lastWait) / seconds, m_decoding);
        m_lastAt = now;
        m_lastWait = wait;
        apply();
    }

    void end(int threads)
    {
        std::lock_guard lock(m_mutex);
        m_decoding -= threads;
        apply();
    }

private:
    void apply() { setSpinCount(m_decoding > 0 && m_spin ? boundedSpinCount() : 0); }

    std::mutex m_mutex;
    Clock::time_point m_lastAt;
    double m_lastWait = -1;
    int m_decoding = 0; // threads of this process decoding now
    bool m_spin = false; // the last look's verdict
};

} // namespace

std::optional<unsigned long long> schedstatReadyWait(const char *schedstat)
{
    // "<time on a processor> <time waiting for one> <timeslices>", in ns
    char *end = nullptr;
    std::strtoull(schedstat, &end, 10);
    if (end == schedstat || *end != ' ')
        return std::nullopt;
    const char *second = end + 1;
    const unsigned long long waited = std::strtoull(second, &end, 10);
    if (end == second)
        return std::nullopt;
    return waited;
}

bool spinningPays(double waitingThreads, int decoding)
{
    return decoding > 0 && waitingThreads <= kMostReadyWaitPerThread * decoding;
}

bool threadWaitingIsGoverned()
{
    return !usersChoice();
}

unsigned long long currentSpinCount()
{
    return __atomic_load_n(&gomp_spin_count_var, __ATOMIC_RELAXED);
}

DecodeThreads::DecodeThreads(int threads)
    : m_threads(std::max(threads, 1))
    , m_lastCheck(Clock::now())
{
    Governor::instance().begin(m_threads);
}

DecodeThreads::~DecodeThreads()
{
    Governor::instance().end(m_threads);
}

void DecodeThreads::recheck()
{
    const auto now = Clock::now();
    if (now - m_lastCheck < kRecheckEvery)
        return;
    m_lastCheck = now;
    Governor::instance().recheck();
}

} // namespace ph::speech
