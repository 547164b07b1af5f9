#include "dictation/DictationSettings.h"

namespace ph::dictation { } // namespace ph::dictation
