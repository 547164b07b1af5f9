#pragma once

// A global key combination: while installed, presses and releases of the
// key with exactly these modifiers reach us whatever window has the focus,
// and not that window. Caps Lock and Num Lock do not matter. Holding the key
// gives one press (auto-repeat does not repeat it) and one release. A
// combination another application already holds is refused, never taken
// from it. Main thread only.

#include <QObject>

#include <memory>
#include <optional>

namespace ph::platform::x11 {

class GlobalKeyGrab : public QObject
{
    Q_OBJECT
public:
    enum class Result {
        Grabbed,
        Refused, // another client holds the combination
        Unavailable, // no X server, or the keymap has no key for the keysym
    };

    using QObject::QObject;
    ~GlobalKeyGrab() override = default;

    // Installs `keysym` with the X modifier mask `modifiers` (ShiftMask,
    // ControlMask, Mod1Mask, Mod4Mask), replacing what was installed.
    virtual Result grab(quint32 keysym, quint16 modifiers) = 0;
    virtual void ungrab() = 0;

    // The X server of $DISPLAY; without one, a grab that is always
    // Unavailable.
    static std::unique_ptr<GlobalKeyGrab> create(QObject *parent = nullptr);

signals:
    // The server's time of the event, in milliseconds.
    void pressed(quint32 time);
    void released(quint32 time);
};

// The in-memory double: a combination marked as held elsewhere is refused;
// press() and release() act as the user would (a repeated press while held
// is dropped, as on the server).
class MemoryGlobalKeyGrab final : public GlobalKeyGrab
{
    Q_OBJECT
public:
    using GlobalKeyGrab::GlobalKeyGrab;

    Result grab(quint32 keysym, quint16 modifiers) override;
    void ungrab() override;

    void holdElsewhere(quint32 keysym, quint16 modifiers) { m_elsewhere = {keysym, modifiers}; }
    bool isGrabbed() const { return m_grabbed; }
    quint32 keysym() const { return m_keysym; }
    quint16 modifiers() const { return m_modifiers; }
    int grabCount() const { return m_grabCount; }
    void press(quint32 time = 0);
    void release(quint32 time = 0);

private:
    struct Combination
    {
        quint32 keysym = 0;
        quint16 modifiers = 0;
    };
    std::optional<Combination> m_elsewhere;
    bool m_grabbed = false;
    bool m_down = false;
    quint32 m_keysym = 0;
    quint16 m_modifiers = 0;
    int m_grabCount = 0;
};

} // namespace ph::platform::x11
