#pragma once

// Every key and pointer button pressed on the desktop, whatever window has
// the focus, as X keycodes (XInput2 raw events on the root window). Nothing
// is taken from the window that receives them. Used for modifier-only
// hotkeys and double taps. Main thread only.

#include <QMultiHash>
#include <QObject>

#include <memory>

namespace ph::platform::x11 {

class RawKeyMonitor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~RawKeyMonitor() override = default;

    // Starts listening; false without an X server, without XInput 2.0, or
    // when the server refuses the event selection.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The keycodes the current keymap gives `keysym`.
    virtual QList<quint32> keycodesForKeysym(quint32 keysym) = 0;

    static std::unique_ptr<RawKeyMonitor> create(QObject *parent = nullptr);

signals:
    // The server's time of the event, in milliseconds.
    void keyPressed(quint32 keycode, quint32 time);
    void keyReleased(quint32 keycode, quint32 time);
    void buttonPressed(quint32 button, quint32 time);
};

// The in-memory double: a keymap of its own, events fed by the test.
class MemoryRawKeyMonitor final : public RawKeyMonitor
{
    Q_OBJECT
public:
    using RawKeyMonitor::RawKeyMonitor;

    bool start() override
    {
        m_running = m_available;
        return m_running;
    }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }
    QList<quint32> keycodesForKeysym(quint32 keysym) override { return m_keymap.values(keysym); }

    // As a server without XInput2.
    void setAvailable(bool available) { m_available = available; }
    void mapKey(quint32 keysym, quint32 keycode) { m_keymap.insert(keysym, keycode); }
    void press(quint32 keycode, quint32 time = 0)
    {
        if (m_running)
            emit keyPressed(keycode, time);
    }
    void release(quint32 keycode, quint32 time = 0)
    {
        if (m_running)
            emit keyReleased(keycode, time);
    }
    void click(quint32 button = 1, quint32 time = 0)
    {
        if (m_running)
            emit buttonPressed(button, time);
    }

private:
    QMultiHash<quint32, quint32> m_keymap;
    bool m_available = true;
    bool m_running = false;
};

} // namespace ph::platform::x11
