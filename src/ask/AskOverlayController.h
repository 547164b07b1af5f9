#pragma once

// The one owner of the Ask overlay: it watches the whole desktop for a
// quick double tap of Alt (either one) and shows or hides a small floating
// panel with the overlay's view; an outside click hides it unless an answer
// is in progress, Escape hides it. The panel is built on the first show and
// kept. Arming needs the desktop's accessibility (the overlay reads windows
// through it): until it is on, the double tap is dead, and the controller
// arms itself as soon as it comes on. Main thread only.

#include "ask/AskOverlayState.h"
#include "dictation/HotkeyInterpreter.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>

class QQuickView;

namespace ph {
class AuthManager;
class Clock;
class Timer;
namespace platform::x11 {
class ActiveWindow;
class RawKeyMonitor;
class WindowStates;
} // namespace platform::x11
namespace workmemory {
class WorkMemoryWindowSource;
}
} // namespace ph

namespace ph::ask {

class AskFrontAppTracker;
class AskOverlaySession;
class AskWindowReader;

class AskOverlayController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWidth = 620;
    static constexpr int kHeight = 300;
    // The space kept between the panel and a window it keeps clear of.
    static constexpr int kKeepClearGap = 16;
    static constexpr double kMaxTapDuration = 0.3;
    static constexpr double kTapWindow = 0.45;
    static constexpr std::chrono::milliseconds kFrontPollInterval {250};
    static constexpr std::chrono::milliseconds kPrebuildDelay {2000};
    // How long the desktop's first answer about accessibility may take.
    static constexpr std::chrono::milliseconds kTrustAnswerWait {3000};

    struct Dependencies
    {
        std::unique_ptr<platform::x11::RawKeyMonitor> keys; // required
        platform::x11::ActiveWindow *windows = nullptr; // required
        platform::x11::WindowStates *states = nullptr; // ABOVE and STICKY; none: not asked
        workmemory::WorkMemoryWindowSource *windowSource = nullptr; // trust and window reads; none: never armed
        const workmemory::DomainCategoryIndex *domains = nullptr; // the shipped lists when none
        Clock *clock = nullptr;
        qint64 ownPid = 0; // this process when 0
        std::function<chat::ChatSelectionInput()> localInput;
        workmemory::WorkMemoryCoordinator *workMemory = nullptr;
        std::function<bool()> useStreaming;
        // Where the pointer is (global pixels); QCursor::pos when none.
        std::function<QPoint()> pointer;
    };

    explicit AskOverlayController(Dependencies dependencies, QObject *parent = nullptr);
    ~AskOverlayController() override;

    // The application's controller, none until the application makes one.
    static AskOverlayController *shared();
    static void setShared(AskOverlayController *controller);

    // Keeps the session and, unless armed already, starts watching the keys
    // when the desktop's accessibility is on; the panel is made 2 s later.
    void arm(AuthManager *auth);
    bool isArmed() const { return m_armed; }
    bool isTrusted() const;

    // Hides the panel when it is shown, else shows it.
    void toggle();
    void hide();
    bool isVisible() const;

    QQuickView *panel() const { return m_panel.get(); }
    AskOverlayState *state() const { return m_state.get(); }
    AskOverlaySession *session() const { return m_session.get(); }
    AskFrontAppTracker &frontApps() { return *m_front; }
    platform::x11::WindowStates *windowStates() const { return m_deps.states; }
    // Where a show puts the panel on a screen's available area, beside the
    // windows it keeps clear of (the live-coach widget) rather than over them.
    static QRect placement(const QRect &available, const QList<QRect> &keepClear = {});

signals:
    void shown();
    void hidden();

private:
    void installRearm();
    void show();
    void buildPanel();
    void keyPressed(quint32 keycode, quint32 time);
    void keyReleased(quint32 keycode, quint32 time);
    void buttonPressed();
    void handleOutsideClick();
    void mapModifiers();
    quint32 heldModifiers() const;

    Dependencies m_deps;
    std::unique_ptr<AskOverlaySession> m_session;
    std::unique_ptr<AskFrontAppTracker> m_front;
    std::unique_ptr<AskWindowReader> m_reader;
    std::unique_ptr<Timer> m_frontPoll;
    std::unique_ptr<AskOverlayState> m_state;
    std::unique_ptr<QQuickView> m_panel;
    dictation::DoubleTapDetector m_detector {kMaxTapDuration, kTapWindow};
    QPointer<AuthManager> m_auth;
    QHash<quint32, quint32> m_modifierOf; // keycode -> modifier bit; 0: a lock key, ignored
    QHash<quint32, quint32> m_held; // modifier keys down
    QMetaObject::Connection m_rearm;
    bool m_armed = false;
    bool m_outsideClicks = false;
};

} // namespace ph::ask
