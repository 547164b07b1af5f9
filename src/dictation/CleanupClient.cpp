#include "dictation/CleanupClient.h"

namespace ph::dictation { } // namespace ph::dictation
