/*
 * Builds the X11 pieces of dictation and joins them into one MirelSession. The constructor hands
 * the session callbacks rather than finished objects: through them the session gets a
 * coordinator's dependencies, a hotkey and a display, and they reach back into the members here.
 * Hence those members are made before the session and must outlive it.
 */
#include "dictation/DesktopDictation.h"

#include "dictation/ClipboardInserter.h"
#include "dictation/DictationMode.h"
#include "dictation/FeedbackSounds.h"
#include "dictation/HotkeyManager.h"
#include "dictation/MirelSession.h"
#include "dictation/NoMicrophoneAlert.h"
#include "dictation/PHDictationHUD.h"
#include "platform/audio/AudioServer.h"
#include "platform/x11/ActiveWindow.h"
#include "platform/x11/KeyInjector.h"
#include "platform/x11/WindowStates.h"

namespace ph::dictation {

DesktopDictation::DesktopDictation(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_keyStrokes(platform::x11::KeyInjector::create())
    , m_windows(platform::x11::ActiveWindow::create())
    , m_windowStates(platform::x11::WindowStates::create())
{
    Q_ASSERT(dependencies.preferences && dependencies.transcriber);
    // Pasting into the dictation's window, which also names the window a
    // take starts in.
    ClipboardInserter::Dependencies inserterDeps;
    inserterDeps.keys = m_keyStrokes.get();
    inserterDeps.windows = m_windows.get();
    inserterDeps.ownerAnswers = &ClipboardInserter::x11OwnerAnswers;
    // The session does not exist yet when this is set, and its display may be absent, so both are
    // tested at each call.
    inserterDeps.notify = [this](const QString &message) {
        // A note about the text is told whatever the display setting.
        if (m_session && m_session->feedback())
            m_session->feedback()->showError(message);
    };
    m_inserter = std::make_unique<ClipboardInserter>(std::move(inserterDeps));
    m_sounds = std::make_unique<FeedbackSounds>(*dependencies.preferences, platform::audio::AudioServer::shared());
    m_scroller = std::make_unique<ModeScroller>();

    MirelSession::Dependencies sessionDeps;
    sessionDeps.preferences = dependencies.preferences;
    // The pointers are copied into the callback because the dependencies parameter is gone once
    // the constructor returns, while the session can ask later.
    sessionDeps.coordinator = [this, transcriber = dependencies.transcriber, kept = dependencies.keptTakes] {
        DictationCoordinator::Dependencies deps;
        deps.transcriber = transcriber;
        deps.keptTakes = kept;
        deps.inserter = m_inserter.get();
        // One object serves both roles, so the window recorded at a take's start is described by
        // the same code that later pastes into it.
        deps.probe = m_inserter.get();
        deps.cue = [this](bool stop) {
            m_sounds->play(stop ? FeedbackSounds::Cue::Stop : FeedbackSounds::Cue::Start);
        };
        deps.scroller = m_scroller.get();
        deps.noMicrophoneAlert = [this] {
            noMicrophoneAlert().show();
        };
        return deps;
    };
    sessionDeps.makeHotkey = [] {
        return HotkeyManager::create();
    };
    sessionDeps.makeFeedback = [this] {
        PHDictationHUD::Dependencies hudDeps;
        hudDeps.windowStates = m_windowStates.get();
        hudDeps.scroller = m_scroller.get();
        return std::make_unique<PHDictationHUD>(std::move(hudDeps));
    };
    sessionDeps.onArm = std::move(dependencies.onArm);
    m_session = std::make_unique<MirelSession>(std::move(sessionDeps));
}

// reset() clears m_session before it destroys the session, so a note that comes up meanwhile finds
// no session and is not shown.
DesktopDictation::~DesktopDictation()
{
    // The session's take and display use the pieces below it.
    m_session.reset();
}

NoMicrophoneAlert &DesktopDictation::noMicrophoneAlert()
{
    if (!m_alert)
        m_alert = std::make_unique<NoMicrophoneAlert>();
    return *m_alert;
}

} // namespace ph::dictation

#include "moc_DesktopDictation.cpp"
