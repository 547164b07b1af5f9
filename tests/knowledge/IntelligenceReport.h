#pragma once

// A seller-intelligence report with something in every domain, for the
// view's window tests and pictures.

#include <nlohmann/json.hpp>

namespace ph::test {

// A report with something in every domain.
nlohmann::json fullIntelligenceReport();

} // namespace ph::test
