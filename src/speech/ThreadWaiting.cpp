#include "speech/ThreadWaiting.h"

#include <cstdlib>
#include <strings.h>

namespace ph::speech {
namespace {

constexpr const char *kVariable = "OMP_WAIT_POLICY";

bool s_passive = false;

// The program's initialisers run after those of the shared libraries (the C
// library's among them, which sets the environment up), and by priority:
// this one before the OpenMP runtime's, which has none. Setting the variable
// any earlier (a pre-initialiser) is undone by the C library's start-up.
__attribute__((constructor(101))) void choosePassiveWaiting()
{
    if (const char *chosen = std::getenv(kVariable)) {
        s_passive = strcasecmp(chosen, "passive") == 0; // the user's choice
        return;
    }
    s_passive = setenv(kVariable, "passive", 0) == 0;
}

} // namespace

bool threadWaitingIsPassive()
{
    return s_passive;
}

} // namespace ph::speech
