#pragma once

// The surface preview: "--preview NAME" shows one board in place of the
// application; "PH_SURFACE_PREVIEW" (a board name, or "1") opens the board
// beside the application's usual windows during the normal start, or, with a
// fixture route in "PH_SURFACE_PREVIEW_FIXTURE", one real screen over
// fixtures. With "PH_SURFACE_SHOT" the window is pictured and the process ends.

#include <QString>

namespace ph::harness {

class PreviewLaunch
{
public:
    PreviewLaunch() = delete;

    // The launch step: opens what the switches ask for, or nothing.
    static void launchIfRequested();
    // "--preview NAME": the board until its window closes. An unknown name
    // is reported with the known ones and answers 2.
    static int runNamed(const QString &name);
};

} // namespace ph::harness
