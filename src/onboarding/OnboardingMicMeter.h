#pragma once

#include "capture/AudioCaptureService.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace ph::onboarding {

// A live level of the user's microphone for the permissions step: its own
// microphone-only capture, the latest level, and whether a level above
// kHeardLevel has arrived since the meter was made. Main thread only; the
// capture's thread only hands each level over.
//
// Every start is numbered and a stop moves the number on: a start that
// completes after a stop (or after a newer start) closes its microphone at
// once, so a stop always leaves the microphone closed.
class OnboardingMicMeter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the permissions step's model")
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    Q_PROPERTY(bool heardAnything READ heardAnything NOTIFY heardAnythingChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY stateChanged)
    Q_PROPERTY(bool starting READ isStarting NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ hasFailed NOTIFY stateChanged)
public:
    // A level above this (strictly) counts as heard.
    static constexpr double kHeardLevel = 0.02;
    // The microphone hands over 20 ms at a time, so the bars follow speech
    // closely (a recording's chunks are 120 ms).
    static constexpr int kFragmentFrames = 960;

    using MakeCapture = std::function<std::unique_ptr<capture::AudioCaptureService>()>;
    // `makeCapture` unset: the onboarding's microphone capture (SetupServices).
    explicit OnboardingMicMeter(MakeCapture makeCapture = {}, QObject *parent = nullptr);
    ~OnboardingMicMeter() override;

    double level() const { return m_level; }
    bool heardAnything() const { return m_heardAnything; }
    bool isRunning() const { return m_state == State::Running; }
    bool isStarting() const { return m_state == State::Starting; }
    // The last start could not open the microphone (cleared by the next start).
    bool hasFailed() const { return m_failed; }
    // Starts made so far (tests).
    int startCount() const { return m_startNumber; }

    // Opens the microphone; nothing happens while it starts or runs.
    Q_INVOKABLE void start();
    // Closes the microphone (a start still opening it too) and drops the level to 0.
    Q_INVOKABLE void stop();

    // A level as the capture reports it, on the main thread.
    void takeLevel(double level);

signals:
    void levelChanged();
    void heardAnythingChanged();
    void stateChanged();
    // A level arrived (benchmarks and tests time it).
    void levelArrived(double level);

private:
    enum class State { Stopped, Starting, Running };
    void setState(State state);
    void setFailed(bool failed);
    void release();

    MakeCapture m_makeCapture;
    std::unique_ptr<capture::AudioCaptureService> m_capture;
    State m_state = State::Stopped;
    int m_startNumber = 0;
    int m_current = 0; // the start whose capture m_capture is; 0 after a stop
    double m_level = 0;
    bool m_heardAnything = false;
    bool m_failed = false;
    bool m_inStartCallback = false;
};

} // namespace ph::onboarding
