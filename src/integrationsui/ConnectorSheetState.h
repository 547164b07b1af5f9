#pragma once

// What the hosted connector sheet shows of an IntegrationManager's connector
// flow: open while the manager holds a provider; "preparing" (waiting for the
// page), "connecting" (the page is open in the browser, the manager reads the
// statuses every 3 s), "connected" (counts down 3, 2, 1 on ph::Clock, then
// ends the flow) or "failed" with the manager's sentence. Every way out ends
// the flow once through cancelConnector.

#include "integrations/IntegrationManager.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace ph {
class Timer;
}

namespace ph::integrationsui {

class ConnectorSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The IntegrationManager whose flow is shown; the application's unless set.
    Q_PROPERTY(QObject *manager READ manager WRITE setManager NOTIFY managerChanged)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(QString providerId READ providerId NOTIFY changed)
    Q_PROPERTY(QString providerName READ providerName NOTIFY changed)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // No browser took the page: the sheet shows its address to copy.
    Q_PROPERTY(bool pageUnopened READ pageUnopened NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(int secondsRemaining READ secondsRemaining NOTIFY secondsRemainingChanged)
public:
    static constexpr int kCountdown = 3;

    explicit ConnectorSheetState(QObject *parent = nullptr);
    ~ConnectorSheetState() override;

    QObject *manager() const;
    void setManager(QObject *manager);

    bool open() const;
    QString providerId() const;
    QString providerName() const;
    QString state() const;
    QString message() const;
    bool pageUnopened() const;
    QString address() const;
    int secondsRemaining() const { return m_secondsRemaining; }

    // The close button, "Done", "Close": ends the flow.
    Q_INVOKABLE void close();
    // "Open the page again".
    Q_INVOKABLE void reopen();
    Q_INVOKABLE void copyAddress() const;

signals:
    void managerChanged();
    void changed();
    void secondsRemainingChanged();

private:
    void follow();
    void tick();

    QPointer<integrations::IntegrationManager> m_manager;
    QMetaObject::Connection m_flow;
    std::unique_ptr<Timer> m_countdown;
    int m_secondsRemaining = kCountdown;
    bool m_counting = false;
};

} // namespace ph::integrationsui
