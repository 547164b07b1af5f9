#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace ph {
class Timer;
}

namespace ph::design {

// QML's Timer on the application's clock: timed views (a loader's steps, a
// panel's time-out, a grace period) tick from ph::Clock, so a test that
// installs a ManualClock steps them 5 s or 15 s at once. `elapsed` is the
// time since the timer last started, refreshed at each tick and at start.
class ClockTimer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged FINAL)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged FINAL)
    Q_PROPERTY(bool repeat READ repeats WRITE setRepeat NOTIFY repeatChanged FINAL)
    Q_PROPERTY(int elapsed READ elapsed NOTIFY elapsedChanged FINAL)

public:
    explicit ClockTimer(QObject *parent = nullptr);
    ~ClockTimer() override;

    int interval() const { return m_interval; }
    void setInterval(int milliseconds);
    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    bool repeats() const { return m_repeat; }
    void setRepeat(bool repeat);
    int elapsed() const { return m_elapsed; }

    Q_INVOKABLE void start() { setRunning(true); }
    Q_INVOKABLE void stop() { setRunning(false); }
    // Starts again from zero, running or not.
    Q_INVOKABLE void restart();

signals:
    void triggered();
    void intervalChanged();
    void runningChanged();
    void repeatChanged();
    void elapsedChanged();

private:
    void arm();
    void fire();
    void setElapsed(int milliseconds);

    std::unique_ptr<ph::Timer> m_timer;
    int m_interval = 1000;
    bool m_running = false;
    bool m_repeat = false;
    int m_elapsed = 0;
    qint64 m_startedAt = 0;
};

} // namespace ph::design
