#pragma once

// The focused window's accessibility for work memory, over the desktop's
// accessibility bus: trust as the bus reports it, readings by the window
// reader on the bus's reading thread, and the observed process's events.

#include "platform/accessibility/Accessibility.h"
#include "workmemory/WorkMemoryWindowSource.h"

#include <memory>

namespace ph::workmemory {

class WorkMemoryAccessibilitySource final : public WorkMemoryWindowSource
{
    Q_OBJECT
public:
    // Takes the accessibility layer (Accessibility::create() in the
    // application, FakeAccessibility in tests).
    explicit WorkMemoryAccessibilitySource(std::unique_ptr<platform::accessibility::Accessibility> accessibility,
                                           QObject *parent = nullptr);
    ~WorkMemoryAccessibilitySource() override;

    bool isTrusted() const override;
    std::optional<WorkMemoryAXReader::Reading> readFocusedWindow(const FrontApplication &app) override;
    void observe(qint32 pid, std::function<void()> onEvent) override;
    void stopObserving() override;

    // For the pane's "Open settings" and the menu's "Grant Accessibility
    // permission": turns the desktop's
    // accessibility on; `done` says whether that could be done.
    void enable(std::function<void(bool)> done);
    platform::accessibility::Accessibility &accessibility() { return *m_accessibility; }

    // Over the session's accessibility bus.
    static std::unique_ptr<WorkMemoryAccessibilitySource> create(QObject *parent = nullptr);

private:
    std::unique_ptr<platform::accessibility::Accessibility> m_accessibility;
    std::function<void()> m_onEvent;
};

} // namespace ph::workmemory
