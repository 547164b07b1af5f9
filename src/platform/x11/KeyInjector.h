#pragma once

// Synthetic key strokes into whatever window has the keyboard focus (XTest).
// Keys are named by keysym and found in the current keymap at each stroke,
// so a changed layout is followed. Main thread only.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace ph::platform::x11 {

// The keys that paste in a window: Ctrl+V, Ctrl+Shift+V (most terminals) or
// Shift+Insert (xterm and its relatives, which paste the PRIMARY selection).
enum class PasteChord { CtrlV, CtrlShiftV, ShiftInsert };

class KeyInjector
{
public:
    virtual ~KeyInjector() = default;

    // An X server with XTest.
    virtual bool isAvailable() = 0;
    // The chord, with the key's keycode from the current keymap and the
    // modifiers' from the modifier map; false when no key gives the key or a
    // modifier, or the server is gone.
    virtual bool sendPaste(PasteChord chord) = 0;
    // One key down or up by keysym; false when no key gives it.
    virtual bool sendKey(quint32 keysym, bool down) = 0;

    static std::unique_ptr<KeyInjector> create();
};

// The in-memory double: records each stroke ("ctrl+v", "ctrl+shift+v",
// "shift+insert", "down 0xffc2", "up 0xffc2").
class MemoryKeyInjector final : public KeyInjector
{
public:
    bool isAvailable() override { return m_available; }
    bool sendPaste(PasteChord chord) override
    {
        if (!m_available)
            return false;
        switch (chord) {
        case PasteChord::CtrlV: m_strokes << QStringLiteral("ctrl+v"); break;
        case PasteChord::CtrlShiftV: m_strokes << QStringLiteral("ctrl+shift+v"); break;
        case PasteChord::ShiftInsert: m_strokes << QStringLiteral("shift+insert"); break;
        }
        if (m_onPaste)
            m_onPaste(chord);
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
    void onPaste(std::function<void(PasteChord)> action) { m_onPaste = std::move(action); }
    const QList<QString> &strokes() const { return m_strokes; }

private:
    bool m_available = true;
    QList<QString> m_strokes;
    std::function<void(PasteChord)> m_onPaste;
};

} // namespace ph::platform::x11
