#include "dictation/TranscriptionService.h"

namespace ph::dictation { } // namespace ph::dictation
