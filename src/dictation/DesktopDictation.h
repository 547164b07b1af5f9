#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace ph::platform::x11 {
class ActiveWindow;
class KeyInjector;
class WindowStates;
} // namespace ph::platform::x11

namespace ph::dictation {

class ClipboardInserter;
class DictationTranscriber;
class FeedbackSounds;
class KeptTakes;
class MirelSession;
class ModeScroller;
class NoMicrophoneAlert;
class PreferencesStore;

// Dictation on the X11 desktop: the global hotkey, the heads-up display by
// the pointer with its mode wheel and keys, the start and stop sounds, the
// alert of a missing microphone, and pasting the text into the window the
// take began in, all wired into one dictation session over the given
// transcriber. The application makes one at launch; the end-to-end test makes
// its own over the devserver. Main thread only.
class DesktopDictation : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        PreferencesStore *preferences = nullptr; // required
        DictationTranscriber *transcriber = nullptr; // required
        KeptTakes *keptTakes = nullptr; // the coordinator's own when none
        // Runs at each arming (the key store's prefetch).
        std::function<void()> onArm;
    };

    explicit DesktopDictation(Dependencies dependencies, QObject *parent = nullptr);
    ~DesktopDictation() override;

    MirelSession &session() const { return *m_session; }
    FeedbackSounds &sounds() const { return *m_sounds; }
    ClipboardInserter &inserter() const { return *m_inserter; }
    ModeScroller &modeScroller() const { return *m_scroller; }
    // The alert, made when first needed.
    NoMicrophoneAlert &noMicrophoneAlert();

private:
    // In the order they are made; the session goes first.
    std::unique_ptr<platform::x11::KeyInjector> m_keyStrokes;
    std::unique_ptr<platform::x11::ActiveWindow> m_windows;
    std::unique_ptr<platform::x11::WindowStates> m_windowStates;
    std::unique_ptr<ClipboardInserter> m_inserter;
    std::unique_ptr<FeedbackSounds> m_sounds;
    std::unique_ptr<ModeScroller> m_scroller;
    std::unique_ptr<NoMicrophoneAlert> m_alert;
    std::unique_ptr<MirelSession> m_session;
};

} // namespace ph::dictation
