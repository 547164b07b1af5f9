#include "design/WaitMotion.h"

#include "core/Clock.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace ph::design {

WaitMotion::WaitMotion(QObject *parent)
    : QObject(parent)
{ }

WaitMotion::~WaitMotion()
{
    watchWindow(nullptr);
}

void WaitMotion::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    if (!active)
        setExpired(false); // the next wait moves again
    update();
}

void WaitMotion::setLimit(int milliseconds)
{
    milliseconds = std::max(0, milliseconds);
    if (milliseconds == m_limit)
        return;
    m_limit = milliseconds;
    emit limitChanged();
    if (m_timer)
        m_timer->stop();
    update();
}

void WaitMotion::componentComplete()
{
    if (!m_item)
        setItem(qobject_cast<QQuickItem *>(parent()));
}

void WaitMotion::setItem(QQuickItem *item)
{
    if (item == m_item)
        return;
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    m_item = item;
    if (m_item) {
        // `visible` is the item's effective visibility: its ancestors' count.
        connect(m_item, &QQuickItem::visibleChanged, this, &WaitMotion::update);
        connect(m_item, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) {
            watchWindow(window);
            update();
        });
        connect(m_item, &QObject::destroyed, this, [this] {
            watchWindow(nullptr);
            update();
        });
    }
    watchWindow(m_item ? m_item->window() : nullptr);
    emit itemChanged();
    update();
}

bool WaitMotion::eventFilter(QObject *watched, QEvent *event)
{
    // Exposure changes come only as events: minimised, unmapped or, where
    // the window system tells, fully covered windows are not exposed.
    if (watched == m_window && (event->type() == QEvent::Expose || event->type() == QEvent::Hide))
        update();
    return QObject::eventFilter(watched, event);
}

void WaitMotion::watchWindow(QWindow *window)
{
    if (window == m_window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
        connect(m_window, &QWindow::visibilityChanged, this, &WaitMotion::update);
    }
}

bool WaitMotion::isShowing() const
{
    return m_item && m_item->isVisible() && m_window && m_window->isExposed()
        && m_window->visibility() != QWindow::Minimized && m_window->visibility() != QWindow::Hidden;
}

void WaitMotion::update()
{
    const bool moving = m_active && isShowing() && !m_expired;
    if (moving && m_limit > 0 && !(m_timer && m_timer->isActive())) {
        if (!m_timer) {
            m_timer = Clock::shared().createTimer();
            m_timer->setSingleShot(true);
            connect(m_timer.get(), &ph::Timer::timeout, this, [this] {
                setExpired(true);
                update();
            });
        }
        m_timer->start(std::chrono::milliseconds(m_limit));
    } else if (!moving && m_timer) {
        m_timer->stop();
    }
    if (moving != m_running) {
        m_running = moving;
        emit runningChanged();
    }
}

void WaitMotion::setExpired(bool expired)
{
    if (expired == m_expired)
        return;
    m_expired = expired;
    emit expiredChanged();
}

} // namespace ph::design

#include "moc_WaitMotion.cpp"
