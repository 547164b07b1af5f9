#pragma once

// The tray icon of the recorder, drawn rather than loaded: a shield, with the
// accent badge while something deserves attention and a red dot while a
// recording counts. Tray hosts scale and tint differently, so the shield is
// ink with a light rim (it reads on light and dark panels alike) and the
// icon carries the sizes hosts ask for.

#include <QIcon>
#include <QImage>

namespace ph::recorderui {

struct OrvoTrayIconState
{
    bool badge = false;
    bool recordingDot = false;
    friend bool operator==(const OrvoTrayIconState &, const OrvoTrayIconState &) = default;
};

namespace OrvoTrayArt {

// The red of the recording dot: sRGB 1.0, 0.36, 0.36.
QColor recordingRed();

// One square picture of `pixels` device pixels.
QImage draw(const OrvoTrayIconState &state, int pixels);

// The icon at 16, 22, 32 and 44 pixels.
QIcon icon(const OrvoTrayIconState &state);

} // namespace OrvoTrayArt

} // namespace ph::recorderui
