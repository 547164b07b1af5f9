/*
 * Chooses between Qt Quick's software renderer and the default path from the environment and a
 * DrawingSupport. The checks run in order and the first that applies decides, so an explicit Qt
 * backend outranks Mesa's variables, and those outrank the device and server facts.
 */
#include "platform/SceneBackend.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace ph::platform {
namespace {

// Mesa reads a boolean variable as true for "1", "true", "yes" (any case).
bool mesaFlagSet(const QString &value)
{
    const QString flag = value.trimmed().toLower();
    return flag == QLatin1String("1") || flag == QLatin1String("true") || flag == QLatin1String("yes");
}

} // namespace

bool prefersSoftwareScene(const DrawingSupport &support, const QProcessEnvironment &environment)
{
    if (!environment.value(QStringLiteral("QT_QUICK_BACKEND")).isEmpty()
        || !environment.value(QStringLiteral("QSG_RHI_BACKEND")).isEmpty())
        return false;
    const bool x11 = support.qpaPlatform == QLatin1String("xcb");
    const bool wayland = support.qpaPlatform.startsWith(QLatin1String("wayland"));
    if (!x11 && !wayland)
        return false;
    if (mesaFlagSet(environment.value(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"))))
        return true;
    const QString gallium = environment.value(QStringLiteral("GALLIUM_DRIVER")).trimmed().toLower();
    if (gallium == QLatin1String("llvmpipe") || gallium == QLatin1String("softpipe"))
        return true;
    if (!support.driDevice)
        return true;
    // With a usable device node, only X11 still depends on the server; Wayland gives false here.
    return x11 && !support.serverDirectRendering;
}

bool hasDriDevice(const QString &folder)
{
    // Device nodes are not regular files, so QDir needs the System filter to list them.
    const QStringList nodes
        = QDir(folder).entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System | QDir::Files);
    for (const QString &node : nodes) {
        if (::access(QFile::encodeName(folder + QLatin1Char('/') + node).constData(), R_OK | W_OK) == 0)
            return true;
    }
    return false;
}

} // namespace ph::platform
