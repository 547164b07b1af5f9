#include "dictation/TranscriptHistory.h"

namespace ph::dictation { } // namespace ph::dictation
