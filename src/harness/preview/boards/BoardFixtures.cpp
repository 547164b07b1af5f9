#include "harness/preview/boards/BoardFixtures.h"

namespace ph::harness::BoardFixtures { } // namespace ph::harness::BoardFixtures
