#include "dictation/PostProcessor.h"

namespace ph::dictation { } // namespace ph::dictation
