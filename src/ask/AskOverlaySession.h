#pragma once

// What the Ask overlay's controller and its view share: the identity of the
// current showing, whether a question is in flight (an outside click then
// leaves the panel up), and what the view wants done when the panel hides.

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QUuid>

#include <functional>

namespace ph::ask {

class AskOverlaySession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the overlay's controller")
    Q_PROPERTY(QString showToken READ showTokenText NOTIFY showTokenChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
public:
    explicit AskOverlaySession(QObject *parent = nullptr)
        : QObject(parent)
        , m_showToken(QUuid::createUuid())
    { }

    QUuid showToken() const { return m_showToken; }
    QString showTokenText() const { return m_showToken.toString(QUuid::WithoutBraces); }
    void renewShowToken()
    {
        m_showToken = QUuid::createUuid();
        emit showTokenChanged();
    }

    bool isBusy() const { return m_isBusy; }
    void setBusy(bool busy)
    {
        if (busy == m_isBusy)
            return;
        m_isBusy = busy;
        emit isBusyChanged();
    }

    void setTearDown(std::function<void()> tearDown) { m_tearDown = std::move(tearDown); }
    void runTearDown()
    {
        if (m_tearDown)
            m_tearDown();
    }

signals:
    void showTokenChanged();
    void isBusyChanged();

private:
    QUuid m_showToken;
    bool m_isBusy = false;
    std::function<void()> m_tearDown;
};

} // namespace ph::ask
