#pragma once

// The dictation's heads-up display: a small pill showing the live
// microphone with the mode and the level, the transcription under way, or a
// short error that takes itself off after 3.5 s. It comes beside the mouse
// pointer, its centre 30 px above it, each time it is shown. The window never takes the focus and lets every
// click through to the window below it, except while a take records with a
// mode wheel: the wheel over the pill then steps through the modes, a middle
// click returns to the default one, and while the pointer rests on the pill
// the Left and Right keys step too (held for that time only, then given back).
// The window manager keeps it above other windows on every desktop. Its
// window is made at the first need and kept. Main thread only.
//
// X11 has no way to keep a window out of screen captures: the pill shows in
// a recording or a shared screen.

#include "dictation/DictationInterfaces.h"

#include <QObject>
#include <QPointer>
#include <QPointF>

#include <chrono>
#include <functional>
#include <memory>

class QQuickView;
class QQuickItem;

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::platform::x11 {
class GlobalKeyGrab;
class WindowStates;
} // namespace ph::platform::x11

namespace ph::dictation {

class ModeScroller;

class PHDictationHUD
    : public QObject
    , public DictationFeedbackPresenting
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kErrorDuration {3500};
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 52;

    struct Dependencies
    {
        platform::x11::WindowStates *windowStates = nullptr; // none: no EWMH states asked
        Clock *clock = nullptr; // the shared clock when none
        std::function<QPointF()> pointer; // QCursor::pos() when empty
        ModeScroller *scroller = nullptr; // none: the pill takes no input
        // The Left and Right keys' grabs; GlobalKeyGrab::create() when empty.
        std::function<std::unique_ptr<platform::x11::GlobalKeyGrab>()> makeKeyGrab;
    };

    explicit PHDictationHUD(QObject *parent = nullptr);
    explicit PHDictationHUD(Dependencies dependencies, QObject *parent = nullptr);
    ~PHDictationHUD() override;

    void show(const DictationFeedbackState &state) override;
    void update(const DictationFeedbackState &state) override;
    void setLevel(float level) override;
    void setMode(const QString &name) override;
    void showError(const QString &message) override;
    void hide() override;

    const DictationFeedbackState &state() const { return m_state; }
    float peak() const { return m_peak; }
    // The window, once made.
    QQuickView *window() const { return m_view.get(); }
    bool isShown() const;
    // The Left and Right keys are ours: a take records and the pointer rests
    // on the pill.
    bool holdsArrowKeys() const { return m_arrowsHeld; }

private slots:
    // The pill's wheel, middle click and the pointer coming or going.
    void onWheel(double lines, bool continuous);
    void onMiddleClick();
    void onPointerOverChanged();

private:
    void ensureWindow();
    void redraw();
    // Centres the pill 30 px above the pointer on the pointer's screen (the
    // primary one when none holds it).
    void placeByThePointer();
    void bringOnScreen();
    bool takesInput() const;
    void updateInput();
    void holdArrowKeys(bool hold);

    Dependencies m_deps;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<Timer> m_errorTimer;
    DictationFeedbackState m_state = DictationFeedbackState::transcribing();
    QString m_mode;
    float m_peak = 0;
    bool m_statesAsked = false;
    // Left, then Right, made at the first need.
    std::unique_ptr<platform::x11::GlobalKeyGrab> m_arrowKeys[2];
    bool m_arrowsHeld = false;
};

} // namespace ph::dictation
