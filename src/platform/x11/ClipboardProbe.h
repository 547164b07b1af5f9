#pragma once

// Whether the application that owns the clipboard (or the PRIMARY selection)
// answers at all: a request for its list of formats, given up after `limit`.
// Reading the clipboard of an owner that hangs would otherwise block for the
// toolkit's own, longer time-out. True when nobody owns it; false without an
// X server.

#include <chrono>

namespace ph::platform::x11 {

enum class SelectionName { Clipboard, Primary };

bool clipboardOwnerAnswers(std::chrono::milliseconds limit, SelectionName selection = SelectionName::Clipboard);

} // namespace ph::platform::x11
