#pragma once

// Drives the thread's animations in place of Qt's own driver, at the same
// 16 ms pace, and tells whether any animation still runs: QML animations,
// Behaviors and the animator jobs of the software renderer alike, including
// a job that goes on after its QML animator was stopped. Installed while it
// lives.

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QTimer>

namespace ph::test {

class AnimationDriverProbe : public QAnimationDriver
{
public:
    AnimationDriverProbe()
    {
        m_clock.start();
        m_tick.setInterval(16);
        connect(&m_tick, &QTimer::timeout, this, [this] { advance(); });
        install();
    }
    ~AnimationDriverProbe() override { uninstall(); }

    qint64 elapsed() const override { return m_clock.elapsed(); }

protected:
    void start() override
    {
        QAnimationDriver::start();
        m_tick.start();
    }
    void stop() override
    {
        QAnimationDriver::stop();
        m_tick.stop();
    }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
};

} // namespace ph::test
