#include "dictation/CloudExchange.h"

namespace ph::dictation { } // namespace ph::dictation
