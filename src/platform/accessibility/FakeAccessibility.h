#pragma once

// The in-memory double of the accessibility layer: windows of processes as
// trees of elements, the trust flag, elements that fail, stall or give a
// short answer, and events sent by the test. Reads run on the calling thread.

#include "platform/accessibility/Accessibility.h"

#include <QHash>

#include <chrono>
#include <functional>

namespace ph::platform::accessibility {

class FakeElement final : public Element
{
public:
    FakeElement() = default;
    FakeElement(QString role, Value value, Value title = {}, Value description = {})
        : role(std::move(role))
        , value(std::move(value))
        , title(std::move(title))
        , description(std::move(description))
    { }
    // A text of the given role: its value.
    static std::shared_ptr<FakeElement> text(const QString &role, const QString &value)
    {
        return std::make_shared<FakeElement>(role, value);
    }
    std::shared_ptr<FakeElement> add(std::shared_ptr<FakeElement> child)
    {
        children.append(child);
        return child;
    }

    QString role;
    Value value;
    Value title;
    Value description;
    std::optional<QString> subrole;
    QList<std::shared_ptr<FakeElement>> children;
    Value address; // Attribute::Address
    bool hidden = false; // not on screen: its children are not listed
    bool fails = false; // every request fails
    int valueCount = kWalkValueCount; // fewer: a malformed answer
    std::chrono::milliseconds stall {0}; // how long a request waits before answering
};

class FakeAccessibility final : public Accessibility
{
    Q_OBJECT
public:
    using Accessibility::Accessibility;

    bool isTrusted() const override { return m_trusted; }
    void enable(std::function<void(bool)> done) override;
    void read(const std::function<void(Reader &)> &job) override;
    void observe(qint32 pid) override { m_observed = pid; }
    void stopObserving() override { m_observed = 0; }
    qint32 observedPid() const override { return m_observed; }

    void setTrusted(bool trusted);
    // Whether enable() succeeds (and then makes the process trusted).
    void setEnableSucceeds(bool succeeds) { m_enableSucceeds = succeeds; }
    // A top-level window of the process; `active` makes it the focused one.
    void addWindow(qint32 pid, std::shared_ptr<FakeElement> window, bool active);
    void removeWindows(qint32 pid) { m_windows.remove(pid); }
    // Sends an event of the process (kept only while it is observed).
    void sendEvent(qint32 pid, EventKind kind);
    // What a stalled request does with its wait; by default it sleeps.
    void setStall(std::function<void(std::chrono::milliseconds)> stall) { m_stall = std::move(stall); }
    // The messaging timeout the last read job set.
    std::chrono::milliseconds messagingTimeout() const { return m_timeout; }

private:
    class FakeReader;
    struct Window
    {
        std::shared_ptr<FakeElement> element;
        bool active = false;
    };

    bool m_trusted = false;
    bool m_enableSucceeds = true;
    qint32 m_observed = 0;
    QHash<qint32, QList<Window>> m_windows;
    std::function<void(std::chrono::milliseconds)> m_stall;
    std::chrono::milliseconds m_timeout {0};
};

} // namespace ph::platform::accessibility
