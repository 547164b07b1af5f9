#pragma once

#include <QObject>

#include <memory>

namespace ph::platform::x11 {
class ActiveWindow;
}

namespace ph::workmemory {
class FrontApplicationSource;
class WorkMemoryCoordinator;
class WorkMemoryRetention;
class WorkMemoryWindowSource;
} // namespace ph::workmemory

namespace ph::workmemoryui {

// Work memory in the running application: the retention prune, the desktop's
// front window and the accessibility source its coordinator reads, and the
// coordinator itself, which the settings page and the tray menu reach through
// WorkMemoryCoordinator::shared(). The Ask overlay reads the same desktop and
// windows. Made by the launch steps "work-memory" and "work-memory-capture".
class WorkMemoryDesktop : public QObject
{
    Q_OBJECT
public:
    explicit WorkMemoryDesktop(QObject *parent = nullptr);
    ~WorkMemoryDesktop() override;

    // The one made at launch; null before it (and in tests that make none).
    static WorkMemoryDesktop *shared();

    // Captures older than 30 days go now and every day after.
    void startRetention();
    // The coordinator over the desktop; capture starts when `attach` (the
    // user switched work memory on).
    void startCapture(bool attach);
    // Capture stops; the record stored last goes to the embedder.
    void stopCapture();

    platform::x11::ActiveWindow *desktop() const { return m_desktop.get(); }
    workmemory::WorkMemoryWindowSource *windows() const { return m_windows.get(); }
    workmemory::WorkMemoryCoordinator *coordinator() const { return m_coordinator.get(); }

private:
    std::unique_ptr<workmemory::WorkMemoryRetention> m_retention;
    std::unique_ptr<platform::x11::ActiveWindow> m_desktop;
    std::unique_ptr<workmemory::FrontApplicationSource> m_front;
    std::unique_ptr<workmemory::WorkMemoryWindowSource> m_windows;
    std::unique_ptr<workmemory::WorkMemoryCoordinator> m_coordinator;
};

} // namespace ph::workmemoryui
