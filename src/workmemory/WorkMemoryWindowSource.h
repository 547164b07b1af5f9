#pragma once

// What work memory asks of the desktop: which application is in front, whether
// this process may read other applications' windows, one reading of the front
// application's focused window, and word when that window changes. The real
// desktop and the in-memory doubles tests drive (WorkMemoryDoubles.h) both
// sit behind these two interfaces.

#include "workmemory/WorkMemoryAXReader.h"

#include <QObject>

#include <functional>
#include <optional>

namespace ph::workmemory {

// The application in front. Main thread only.
class FrontApplicationSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The application in front now; none when no window is active.
    virtual std::optional<FrontApplication> front() = 0;
    // Whether `activated` is wanted (the coordinator is attached); a source
    // that has to look for changes looks only meanwhile.
    virtual void setWatching(bool watching) { Q_UNUSED(watching) }

signals:
    // Another process came to the front (not emitted for a window of the
    // same process).
    void activated();
};

// The focused window's accessibility: trust, reading and change events.
class WorkMemoryWindowSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the desktop lets this process read other windows. Cheap (a
    // cached answer): asked on every tick. Main thread.
    virtual bool isTrusted() const = 0;

    // One blocking read of the application's focused window: none when it has
    // none, it closed meanwhile or reading is not allowed. Called on the
    // capture thread only, never on the main thread.
    virtual std::optional<WorkMemoryAXReader::Reading> readFocusedWindow(const FrontApplication &app) = 0;

    // Follows the windows of `pid`: `onEvent` runs on the main thread for
    // each change of focus, value, name or a new window of that process.
    // Replaces what was observed before. Main thread.
    virtual void observe(qint32 pid, std::function<void()> onEvent) = 0;
    // Stops following; `onEvent` is not called after this returns.
    virtual void stopObserving() = 0;

signals:
    // The answer of isTrusted changed.
    void trustChanged();
};

} // namespace ph::workmemory
