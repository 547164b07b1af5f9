#include "dictation/DictationMode.h"

namespace ph::dictation { } // namespace ph::dictation
