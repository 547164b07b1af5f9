#include "dictation/PreferencesStore.h"

namespace ph::dictation { } // namespace ph::dictation
