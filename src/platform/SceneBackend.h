#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace ph::platform {

// What the desktop offers for drawing a Qt Quick window with a GPU.
struct DrawingSupport
{
    // The Qt platform plugin the application runs on ("xcb", "wayland", ...).
    QString qpaPlatform;
    // X11: the server offers direct rendering (DRI3 or DRI2). Without it
    // Mesa draws OpenGL on the CPU (llvmpipe).
    bool serverDirectRendering = false;
    // A DRI device node the user may open (/dev/dri/renderD*, card*).
    bool driDevice = false;
};

// Qt Quick's own software renderer where OpenGL would be drawn on the CPU
// anyway: it draws the same window without Mesa's LLVM and rasteriser, in
// a fraction of the memory. False where the user chose a backend through
// Qt's variables, and on platforms other than X11 and Wayland.
bool prefersSoftwareScene(const DrawingSupport &support, const QProcessEnvironment &environment);

// Whether a DRI device node in `folder` can be opened for reading and writing.
bool hasDriDevice(const QString &folder = QStringLiteral("/dev/dri"));

} // namespace ph::platform
