#pragma once

// Reads the text of an application's focused window through the desktop's
// accessibility bus: the element tree walked in document order, each
// element's value, title and description kept as a node, with the window's
// title and, for web browsers, the page's address. Blocking: it asks the
// other process for every element, so callers run it on the capture thread.

#include "workmemory/WorkMemoryCapture.h"

#include <QList>
#include <QString>

#include <optional>

namespace ph::workmemory {

// The application whose window is in front, as the desktop names it.
struct FrontApplication
{
    QString bundleId; // Flatpak id, GTK application id, desktop entry or class
    qint32 pid = 0;
    quint32 window = 0; // the X11 window
    QString name; // what the user calls the application
    QString title; // the X11 window's title
    friend bool operator==(const FrontApplication &, const FrontApplication &) = default;
};

namespace WorkMemoryAXReader {

// One read of the focused window.
struct Reading
{
    QList<CapturedNode> nodes; // in walk order
    WalkStats stats;
    std::optional<QString> windowTitle;
    std::optional<QString> url; // only ever for the web browsers
    double latency = 0; // seconds from the walk's start to its last read
};

} // namespace WorkMemoryAXReader

} // namespace ph::workmemory
