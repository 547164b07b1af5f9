#pragma once

// Synthetic key strokes into whatever window has the keyboard focus (XTest).
// Keys are named by keysym and found in the current keymap at each stroke,
// so a changed layout is followed. Main thread only.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace ph::platform::x11 {

class KeyInjector
{
public:
    virtual ~KeyInjector() = default;

    // An X server with XTest.
    virtual bool isAvailable() = 0;
    // Ctrl+V, or Ctrl+Shift+V (terminals), with V's keycode from the current
    // keymap and Control's (and Shift's) from the modifier map; false when
    // no key gives V or the server is gone.
    virtual bool sendPaste(bool withShift) = 0;
    // One key down or up by keysym; false when no key gives it.
    virtual bool sendKey(quint32 keysym, bool down) = 0;

    static std::unique_ptr<KeyInjector> create();
};

// The in-memory double: records each stroke ("ctrl+v", "ctrl+shift+v",
// "down 0xffc2", "up 0xffc2").
class MemoryKeyInjector final : public KeyInjector
{
public:
    bool isAvailable() override { return m_available; }
    bool sendPaste(bool withShift) override
    {
        if (!m_available)
            return false;
        m_strokes << (withShift ? QStringLiteral("ctrl+shift+v") : QStringLiteral("ctrl+v"));
        if (m_onPaste)
            m_onPaste();
        return true;
    }
    bool sendKey(quint32 keysym, bool down) override
    {
        if (!m_available)
            return false;
        m_strokes << QStringLiteral("%1 0x%2").arg(down ? "down" : "up").arg(keysym, 0, 16);
        return true;
    }

    void setAvailable(bool available) { m_available = available; }
    // Runs at each paste, as the target window would react.
    void onPaste(std::function<void()> action) { m_onPaste = std::move(action); }
    const QList<QString> &strokes() const { return m_strokes; }

private:
    bool m_available = true;
    QList<QString> m_strokes;
    std::function<void()> m_onPaste;
};

} // namespace ph::platform::x11
