#include "dictation/VocabularyModel.h"

namespace ph::dictation { } // namespace ph::dictation
