/*
 * Turns caret blinking off through the application's style hints after a spell without input, and
 * back on at the next input. The event filter passes input to wake(), which restarts the
 * single-shot timer; its timeout runs rest(). m_resting tells whether the hint is overridden, so
 * the destructor knows whether to restore it.
 */
#include "design/CaretRest.h"

#include "core/Clock.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace ph::design {

CaretRest::CaretRest(QGuiApplication &application, Clock *clock, std::chrono::milliseconds blinkFor)
    : QObject(nullptr)
    , m_timer((clock ? clock : &Clock::shared())->createTimer())
    , m_blinkFor(blinkFor)
    , m_flashTime(QGuiApplication::styleHints()->cursorFlashTime())
{
    m_timer->setSingleShot(true);
    connect(m_timer.get(), &Timer::timeout, this, &CaretRest::rest);
    application.installEventFilter(this);
    m_timer->start(m_blinkFor);
}

CaretRest::~CaretRest()
{
    if (m_resting)
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

bool CaretRest::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
    case QEvent::Wheel: wake(); break;
    default: break;
    }
    // The base class returns false, so the event still goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

void CaretRest::wake()
{
    // One event reaches the filter once for each object it passes through;
    // restarting the timer is all each pass costs.
    m_timer->start(m_blinkFor);
    if (!m_resting)
        return;
    m_resting = false;
    QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

void CaretRest::rest()
{
    // A flash time of 0 or less means the caret does not blink anyway, so m_resting stays false.
    if (m_resting || m_flashTime <= 0)
        return;
    m_resting = true;
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

} // namespace ph::design

#include "moc_CaretRest.cpp"
