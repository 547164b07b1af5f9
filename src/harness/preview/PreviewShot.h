#pragma once

// The preview's picture ("PH_SURFACE_SHOT"): the window the preview opened is
// written as a PNG at exactly that path after a delay ("PH_SURFACE_SHOT_DELAY"
// seconds, 0.8 by default), one line on standard error says what happened,
// and the process ends with status 0 whatever the write gave.

#include <QString>

#include <chrono>
#include <optional>

class QQuickWindow;

namespace ph::harness {

class PreviewShot
{
public:
    PreviewShot() = delete;

    // Nothing without "PH_SURFACE_SHOT"; else one shot of `window` after the delay.
    static void scheduleIfRequested(QQuickWindow *window);
    // The delay for a value of "PH_SURFACE_SHOT_DELAY": a plain decimal number
    // of seconds (no white space around it); 0.8 s when absent or not one.
    static std::chrono::milliseconds delay(const std::optional<QString> &value);
    // Writes the window's picture (pixels = points × scale) and answers the line.
    static QString write(QQuickWindow *window, const QString &path);
};

} // namespace ph::harness
