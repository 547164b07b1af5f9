#pragma once

// Reads the text of an application's focused window through the desktop's
// accessibility bus: the element tree walked in document order, each shown
// element's value, title and description kept as a node (what the window
// does not show, such as a closed menu's items, is left out), with the window's
// title and, for web browsers, the page's address. Blocking: it asks the
// other process for every element, so callers run it on the capture thread.

#include "core/Clock.h"
#include "platform/accessibility/Accessibility.h"
#include "workmemory/WorkMemoryCapture.h"

#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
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

// The state of one walk.
struct Walk
{
    QList<CapturedNode> nodes;
    qint64 count = 0; // elements queried
    qint64 chars = 0; // grapheme clusters of the collected texts
    bool hasWebArea = false;
    std::optional<QString> webAreaURL; // of the first web area that gave one
    std::optional<QString> lastEmitted; // to drop immediate repeats
};

// Limits of one read.
inline constexpr qint64 kElementLimit = 30000;
inline constexpr std::chrono::milliseconds kTimeLimit {3000};
inline constexpr std::chrono::milliseconds kMessagingTimeout {2000};

// The roles the walk acts on: a web page's document (the bus's "document web")
// and a table column, whose cells its rows hold again.
inline const QString kWebAreaRole = QStringLiteral("AXWebArea");
inline const QString kColumnRole = QStringLiteral("AXColumn");

// The window's furniture, which the walk leaves out with everything under it:
// a toolkit's menu bar and menus are children of the window on this desktop
// ("File", "Edit", each item and its shortcut), not the window's content.
bool isMenuRole(const QString &role);

// The web browsers whose page address is read, lower case: the browsers'
// own ids, their Flatpak ids, and the executables and window classes of the
// browsers meeting detection knows.
const QSet<QString> &browserBundleIds();
// Looked up lower-cased and exactly.
bool isBrowser(const QString &bundleId);

// The application's focused window read whole, on the accessibility layer's
// reading thread (this call waits for it: never on the main thread). Nothing
// without a bundle id or a focused window.
std::optional<Reading> readFocusedWindow(const FrontApplication &application,
                                         platform::accessibility::Accessibility &accessibility,
                                         const Clock &clock = Clock::system());

// The element's walk values say it is not on screen.
bool isHidden(const QList<platform::accessibility::Value> &values);

// Walks the tree under `root` in document order within the limits, reading
// only what shows on screen. Inside a read job only.
Walk walk(platform::accessibility::Reader &reader, const platform::accessibility::ElementPtr &root,
          const Clock &clock = Clock::system());

// The attribute as text; nothing on an error, an empty text or a value of
// another kind.
std::optional<QString> stringAttribute(platform::accessibility::Reader &reader,
                                       const platform::accessibility::ElementPtr &element,
                                       platform::accessibility::Attribute attribute);

} // namespace WorkMemoryAXReader

} // namespace ph::workmemory
