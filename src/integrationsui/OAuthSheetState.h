#pragma once

// What the OAuth sheet shows of an IntegrationManager's OAuth flow: open while
// the manager holds an OAuth provider; "unavailable" when the backend gave no
// secure page ("Not Available Yet"), "error" with the manager's text (the
// provider's answer, a failed exchange), else "browser" (the page is open in
// the browser) behind a loading cover for its first 1.5 s on ph::Clock. The
// sheet never exchanges a code itself: the redirect goes to the manager.

#include "integrations/IntegrationManager.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

namespace ph {
class Timer;
}

namespace ph::integrationsui {

class OAuthSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *manager READ manager WRITE setManager NOTIFY managerChanged)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(QString providerName READ providerName NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    // The connector's logo tile in the header: its source, domain, letter and gradient.
    Q_PROPERTY(QString logoSource READ logoSource NOTIFY changed)
    Q_PROPERTY(QString domain READ domain NOTIFY changed)
    Q_PROPERTY(QString letter READ letter NOTIFY changed)
    Q_PROPERTY(int badgeIndex READ badgeIndex NOTIFY changed)
    // "unavailable", "error" or "browser".
    Q_PROPERTY(QString stage READ stage NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The code is being exchanged.
    Q_PROPERTY(bool exchanging READ exchanging NOTIFY changed)
public:
    static constexpr std::chrono::milliseconds kCover {1500};

    explicit OAuthSheetState(QObject *parent = nullptr);
    ~OAuthSheetState() override;

    QObject *manager() const;
    void setManager(QObject *manager);

    bool open() const;
    QString providerName() const;
    QString symbol() const;
    QString logoSource() const;
    QString domain() const;
    QString letter() const;
    int badgeIndex() const;
    QString stage() const;
    QString errorMessage() const;
    bool loading() const { return m_loading; }
    bool exchanging() const;

    // The close button: drops the flow; nothing goes to the backend.
    Q_INVOKABLE void close();
    // "Try Again" and "Open the page again".
    Q_INVOKABLE void tryAgain();

signals:
    void managerChanged();
    void changed();

private:
    void follow();

    QPointer<integrations::IntegrationManager> m_manager;
    QList<QMetaObject::Connection> m_connections;
    std::unique_ptr<Timer> m_cover;
    bool m_wasOpen = false;
    bool m_loading = true;
};

} // namespace ph::integrationsui
