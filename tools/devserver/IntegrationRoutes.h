#pragma once

#include "devserver/DevServer.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace ph::devserver {

class Backend;

// The backend's linked integrations as the calendar screens meet them: the
// status list ("GET /api/integration/status/"), the hosted connector's
// one-time link ("POST /api/integration/pipedream/connect/url/", a page on
// this server) and that page ("GET /connect/<app>"): following the link
// links the app's integration, as signing in on the real page does. Calendar
// events ("GET /api/askai/all-upcoming-events/") are answered once a test
// sets them. Scenario switches make the link fail or unusable, or the status
// list answer an error.
class IntegrationRoutes : public QObject
{
    Q_OBJECT
public:
    IntegrationRoutes(DevServer &server, Backend &backend, QObject *parent = nullptr);

    // Links or unlinks an integration by its backend type ("google_calendar").
    void setConnected(const QString &integrationType, bool connected);
    bool isConnected(const QString &integrationType) const { return m_connected.value(integrationType); }

    // 0: answer normally; else the link request answers this status.
    void setLinkErrorStatus(int status) { m_linkError = status; }
    // The link handed out is not a web address.
    void setInvalidLink(bool invalid) { m_invalidLink = invalid; }
    // 0: answer normally; else the status list answers this status.
    void setStatusErrorStatus(int status) { m_statusError = status; }
    // The events of each calendar, answered for every day asked for (an
    // event listed on both days is the same event).
    void setEvents(const nlohmann::json &googleEvents, const nlohmann::json &outlookEvents = nlohmann::json::array());
    // The calendars' own errors, answered with the events (empty: none).
    void setSourceErrors(const QString &googleError, const QString &outlookError);
    // 0: answer normally; else the exchange or the removal answers this status.
    void setTokenErrorStatus(int status) { m_tokenError = status; }
    void setRemovalErrorStatus(int status) { m_removalError = status; }
    // The authorization page's address carries no "state" of the backend's.
    void setOAuthUrlWithoutState(bool without) { m_oauthWithoutState = without; }
    // The authorization page's address handed out as this text (empty: the
    // server's own page), for addresses the application must not open.
    void setOAuthPageAddress(const QString &address) { m_oauthAddress = address; }
    // The "state" of the last authorization page handed out.
    const QString &lastOAuthState() const { return m_lastState; }
    // The bodies of the code exchanges and the removed integration types, in order.
    const QList<nlohmann::json> &tokenExchanges() const { return m_tokenExchanges; }
    const QStringList &removals() const { return m_removals; }

    int statusReads() const { return m_statusReads; }
    int linkRequests() const { return m_linkRequests; }
    int pageVisits() const { return m_pageVisits; }

signals:
    // A connector page was visited and its integration linked.
    void linked(const QString &integrationType);

private:
    Reply status(const Request &request);
    Reply link(const Request &request);
    Reply page(const Request &request);
    Reply oauthUrl(const Request &request);
    Reply token(const Request &request);
    Reply removal(const Request &request);
    Reply events(const Request &request);

    DevServer &m_server;
    Backend &m_backend;
    QHash<QString, bool> m_connected;
    int m_linkError = 0;
    bool m_invalidLink = false;
    int m_statusError = 0;
    int m_statusReads = 0;
    int m_linkRequests = 0;
    int m_pageVisits = 0;
    nlohmann::json m_events;
    QString m_googleError;
    QString m_outlookError;
    int m_tokenError = 0;
    int m_removalError = 0;
    bool m_oauthWithoutState = false;
    QString m_oauthAddress;
    QString m_lastState;
    QList<nlohmann::json> m_tokenExchanges;
    QStringList m_removals;
};

} // namespace ph::devserver
