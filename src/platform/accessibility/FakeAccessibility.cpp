#include "platform/accessibility/FakeAccessibility.h"

#include <thread>

namespace ph::platform::accessibility {

class FakeAccessibility::FakeReader final : public Reader
{
public:
    explicit FakeReader(FakeAccessibility &owner)
        : m_owner(owner)
    { }

    void setMessagingTimeout(std::chrono::milliseconds timeout) override { m_owner.m_timeout = timeout; }

    ElementPtr focusedWindow(qint32 pid, const QString &windowTitle) override
    {
        const QList<Window> windows = m_owner.m_windows.value(pid);
        for (const Window &window : windows) {
            if (window.active)
                return window.element;
        }
        for (const Window &window : windows) {
            const auto *name = std::get_if<QString>(&window.element->title);
            if (name && !name->isEmpty() && *name == windowTitle)
                return window.element;
        }
        return nullptr;
    }

    std::optional<QList<Value>> walkValues(const ElementPtr &element, qsizetype maxChildren) override
    {
        const auto *fake = dynamic_cast<const FakeElement *>(element.get());
        if (!fake || !wait(*fake))
            return std::nullopt;
        QList<ElementPtr> children;
        for (const auto &child : fake->children) {
            if (children.size() >= maxChildren || fake->hidden)
                break;
            children.append(child);
        }
        QList<Value> values {fake->role,
                             fake->value,
                             fake->title,
                             fake->description,
                             children,
                             fake->subrole ? Value(*fake->subrole) : Value(),
                             fake->hidden ? Value(kHiddenState) : Value()};
        values.resize(qMin(values.size(), qsizetype(fake->valueCount)));
        return values;
    }

    Value attribute(const ElementPtr &element, Attribute attribute) override
    {
        const auto *fake = dynamic_cast<const FakeElement *>(element.get());
        if (!fake || !wait(*fake))
            return {};
        return attribute == Attribute::Title ? fake->title : fake->address;
    }

private:
    bool wait(const FakeElement &element)
    {
        if (element.stall.count() > 0) {
            if (m_owner.m_stall)
                m_owner.m_stall(element.stall);
            else
                std::this_thread::sleep_for(element.stall);
        }
        return !element.fails;
    }

    FakeAccessibility &m_owner;
};

void FakeAccessibility::enable(std::function<void(bool)> done)
{
    const bool succeeds = m_enableSucceeds;
    QMetaObject::invokeMethod(
        this,
        [this, succeeds, done = std::move(done)] {
            if (succeeds)
                setTrusted(true);
            if (done)
                done(succeeds);
        },
        Qt::QueuedConnection);
}

void FakeAccessibility::read(const std::function<void(Reader &)> &job)
{
    FakeReader reader(*this);
    job(reader);
}

void FakeAccessibility::setTrusted(bool trusted)
{
    if (m_trusted == trusted)
        return;
    m_trusted = trusted;
    emit trustChanged(trusted);
}

void FakeAccessibility::addWindow(qint32 pid, std::shared_ptr<FakeElement> window, bool active)
{
    m_windows[pid].append({std::move(window), active});
}

void FakeAccessibility::sendEvent(qint32 pid, EventKind kind)
{
    if (pid != 0 && pid == m_observed)
        emit eventArrived(pid, kind);
}

} // namespace ph::platform::accessibility

#include "moc_FakeAccessibility.cpp"
