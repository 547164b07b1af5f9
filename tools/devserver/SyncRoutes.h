#pragma once

#include "devserver/DevServer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>

namespace ph::devserver {

class Backend;

// The backend's meeting upload on a DevServer (signed-in requests):
// - "api/meetings/sync/" takes {"meetings": [...]} and answers
//   {"results": [{"id", "server_id", "status"}]}, "created" for a meeting
//   it did not hold and "updated" for one it did; every batch is recorded;
// - "api/meetings/decisions/" records each decision and answers 201.
// Tests refuse single meetings, leave them out of the results, fail or
// delay whole requests, or answer a reply without "results".
class SyncRoutes : public QObject
{
    Q_OBJECT
public:
    SyncRoutes(DevServer &server, Backend &backend, QObject *parent = nullptr);

    // Every batch received (its "meetings" list), in order; failed ones too.
    const QList<nlohmann::json> &batches() const { return m_batches; }
    // The "id" of each meeting of batch `index`.
    QStringList batchIds(qsizetype index) const;
    // The meetings the server holds, by id (the latest upload of each).
    const QHash<QString, nlohmann::json> &meetings() const { return m_meetings; }
    // Every decision received, in order of arrival (failed ones too).
    const QList<nlohmann::json> &decisions() const { return m_decisions; }
    // The decisions answered 2xx, in order.
    const QList<nlohmann::json> &acceptedDecisions() const { return m_acceptedDecisions; }

    // After `skip` more batch requests are answered, the next `count` answer `status`.
    void failBatches(int status, int count = 1, int skip = 0);
    // The meeting's result carries this status (it is not stored) until cleared.
    void rejectMeeting(const QString &id, const QString &status = QStringLiteral("rejected"));
    // The meeting is left out of the results (and not stored) until cleared.
    void omitMeeting(const QString &id);
    void clearMeetingRules();
    // Batch replies are {"ok": true}, without "results".
    void setReplyWithoutResults(bool on) { m_withoutResults = on; }
    void setBatchDelay(std::chrono::milliseconds delay) { m_batchDelay = delay; }

    // The next `count` decisions answer `status`.
    void failDecisions(int status, int count = 1);
    // Each decision's reply waits this long.
    void setDecisionDelay(std::chrono::milliseconds delay) { m_decisionDelay = delay; }

private:
    Reply batch(const Request &request);
    Reply decision(const Request &request);

    Backend &m_backend;
    QList<nlohmann::json> m_batches;
    QHash<QString, nlohmann::json> m_meetings;
    QHash<QString, qint64> m_serverIds;
    QList<nlohmann::json> m_decisions;
    QList<nlohmann::json> m_acceptedDecisions;
    QHash<QString, QString> m_rejected;
    QSet<QString> m_omitted;
    int m_batchFailStatus = 0;
    int m_batchFailCount = 0;
    int m_batchFailSkip = 0;
    int m_decisionFailStatus = 0;
    int m_decisionFailCount = 0;
    bool m_withoutResults = false;
    std::chrono::milliseconds m_batchDelay {0};
    std::chrono::milliseconds m_decisionDelay {0};
    qint64 m_nextServerId = 1;
};

} // namespace ph::devserver
