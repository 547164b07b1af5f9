#pragma once

// The boards' constant inputs, built once per process and decoded by the same
// readers as real data, so a board shows what the real views would draw. One
// section a board, each with its own functions; the people, companies and
// figures are made up.

namespace ph::harness::BoardFixtures { } // namespace ph::harness::BoardFixtures
