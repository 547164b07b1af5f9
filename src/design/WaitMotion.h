#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickItem;
class QWindow;

namespace ph {
class Timer;
}

namespace ph::design {

// The motion of an indeterminate wait (a spinner's turn, a skeleton's sweep,
// a pulsing dot). A running animation makes its window draw every frame, so
// an animation bound to `running` moves only while someone can see it:
// while the wait is `active`, `item` (by default the item it is declared
// in) is showing, and its window is exposed and not minimised; and only for the
// first `limit` ms of the wait (on ph::Clock), after which the view stays
// still, `expired` true, with its sentence. A new wait (`active` false, then
// true) moves again.
class WaitMotion
    : public QObject
    , public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged FINAL)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged FINAL)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged FINAL)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged FINAL)
    Q_PROPERTY(bool expired READ isExpired NOTIFY expiredChanged FINAL)

public:
    static constexpr int kDefaultLimit = 8000;

    explicit WaitMotion(QObject *parent = nullptr);
    ~WaitMotion() override;

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    int limit() const { return m_limit; }
    // 0: no limit (a wait whose motion tells progress, as a recording's level).
    void setLimit(int milliseconds);
    bool isRunning() const { return m_running; }
    bool isExpired() const { return m_expired; }

    void classBegin() override { }
    void componentComplete() override;

signals:
    void itemChanged();
    void activeChanged();
    void limitChanged();
    void runningChanged();
    void expiredChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow(QWindow *window);
    bool isShowing() const;
    void update();
    void setExpired(bool expired);

    QPointer<QQuickItem> m_item;
    QPointer<QWindow> m_window;
    std::unique_ptr<ph::Timer> m_timer;
    int m_limit = kDefaultLimit;
    bool m_active = true;
    bool m_running = false;
    bool m_expired = false;
};

} // namespace ph::design
