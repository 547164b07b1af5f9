#include "speech/ThreadWaiting.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace ph::speech {
namespace {

constexpr const char *kVariable = "OMP_WAIT_POLICY";

// The environment the process image started with (what the OpenMP runtime
// read), not the one changed since.
bool startedWithPassivePolicy()
{
    std::ifstream file("/proc/self/environ", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string entry = std::string(kVariable) + "=";
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find('\0', at);
        const std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(entry, 0) == 0)
            return strcasecmp(line.c_str() + entry.size(), "passive") == 0;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}

// Runs before main(), after the runtime has read its settings; glibc hands
// initialisers the program's arguments.
__attribute__((constructor)) void restartWithPassiveWaiting(int, char **argv, char **)
{
    if (std::getenv(kVariable) || !argv || !argv[0])
        return; // a policy chosen by the user or by the restart
    if (setenv(kVariable, "passive", 1) != 0)
        return;
    std::fflush(nullptr);
    execv("/proc/self/exe", argv);
    // The restart failed: go on with the runtime's default policy.
    unsetenv(kVariable);
}

} // namespace

bool threadWaitingIsPassive()
{
    static const bool passive = startedWithPassivePolicy();
    return passive;
}

} // namespace ph::speech
