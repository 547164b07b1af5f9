#include "onboarding/OnboardingMicMeter.h"

#include "onboarding/SetupServices.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QScopedValueRollback>

namespace ph::onboarding {

Q_LOGGING_CATEGORY(lcMicMeter, "com.Tarnwick.Mirel.onboarding.OnboardingMicMeter", QtInfoMsg)

OnboardingMicMeter::OnboardingMicMeter(MakeCapture makeCapture, QObject *parent)
    : QObject(parent)
    , m_makeCapture(std::move(makeCapture))
{
    if (!m_makeCapture)
        m_makeCapture = [] {
            return SetupServices::current().microphoneCapture();
        };
}

OnboardingMicMeter::~OnboardingMicMeter()
{
    release();
}

void OnboardingMicMeter::start()
{
    if (m_state != State::Stopped)
        return;
    const int number = ++m_startNumber;
    m_current = number;
    setFailed(false);
    m_capture = m_makeCapture();
    m_capture->setMicFragmentFrames(kFragmentFrames);
    QPointer<OnboardingMicMeter> self(this);
    m_capture->setOnMicLevel([self](double level) {
        // The capture's thread: hand the value over and touch nothing else.
        QMetaObject::invokeMethod(
            self.data(),
            [self, level] {
                if (self)
                    self->takeLevel(level);
            },
            Qt::QueuedConnection);
    });
    setState(State::Starting);
    capture::AudioCaptureService *capture = m_capture.get();
    capture->startCapture([self, capture, number](const capture::AudioCaptureService::StartResult &result) {
        if (!self)
            return;
        const QScopedValueRollback inCallback(self->m_inStartCallback, true);
        if (self->m_current != number || self->m_capture.get() != capture) {
            // Stopped (or started again) meanwhile: this capture is no longer
            // wanted, and whatever it opened closes now.
            capture->setOnMicLevel({});
            capture->stopCapture();
            return;
        }
        if (!result) {
            qCWarning(lcMicMeter, "meter start failed: %s", qUtf8Printable(result.error().localizedDescription()));
            self->release();
            self->setFailed(true);
            self->setState(State::Stopped);
            return;
        }
        self->setState(State::Running);
    });
}

void OnboardingMicMeter::stop()
{
    m_current = 0;
    release();
    setState(State::Stopped);
    if (m_level != 0) {
        m_level = 0;
        emit levelChanged();
    }
}

void OnboardingMicMeter::release()
{
    if (!m_capture)
        return;
    m_capture->setOnMicLevel({});
    m_capture->stopCapture();
    if (m_inStartCallback) {
        // Inside the capture's own start callback: it goes once that returns.
        m_capture.release()->deleteLater();
        return;
    }
    // At once: a start still opening waits for its streams and drops them.
    m_capture.reset();
}

void OnboardingMicMeter::takeLevel(double level)
{
    // Levels still queued from a capture that was stopped are dropped.
    if (m_state == State::Stopped)
        return;
    emit levelArrived(level);
    if (m_level != level) {
        m_level = level;
        emit levelChanged();
    }
    if (level > kHeardLevel && !m_heardAnything) {
        m_heardAnything = true;
        emit heardAnythingChanged();
    }
}

void OnboardingMicMeter::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void OnboardingMicMeter::setFailed(bool failed)
{
    if (m_failed == failed)
        return;
    m_failed = failed;
    emit stateChanged();
}

} // namespace ph::onboarding

#include "moc_OnboardingMicMeter.cpp"
