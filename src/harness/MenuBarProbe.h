#pragma once

// The menu-bar probe ("PH_MENUBAR_PROBE" = "1"): three seconds after launch it
// prints the tray icon's and the tray menu's windows (visibility, geometry)
// and the number of the application's windows, then ends the process with 0.

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ph::harness {

struct StatusWindow
{
    QString typeName;
    bool visible = false;
    QRect frame;
    // The window's content, when it has one.
    struct Content
    {
        QString typeName;
        QRect bounds;
        int children = 0;
    };
    std::optional<Content> content;
};

class MenuBarProbe
{
public:
    MenuBarProbe() = delete;

    // Attachment point: the application lists its tray windows.
    static void setStatusWindows(std::function<QList<StatusWindow>()> provider);
    // Schedules the probe when the switch asks for it.
    static void scheduleIfRequested();
    // The probe's lines for these status windows among `totalWindows`.
    static QStringList lines(const QList<StatusWindow> &windows, qsizetype totalWindows);
};

} // namespace ph::harness
