#pragma once

// The team's backend calls, generated: `count` calls over the last 90 days
// (some undated, some untitled), each with long paged transcripts, guidance
// on later pages, insights pointing into them, and a recap in each state of
// its commitments. A call the application creates (a live call) gets an id
// of its own and is listed first. Failures and delays on demand for the tests.

#include "devserver/DevServer.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>

namespace ph::devserver {

class CallsRoutes
{
public:
    // Serves "api/calls/", "api/calls/<id>/", its brief, transcripts and
    // guidance, "api/askai/<id>/" and "api/coach/calls/<id>/live-summary/";
    // other paths under them go on to the backend's defaults.
    CallsRoutes(DevServer &server, int count, QDateTime now = QDateTime::currentDateTimeUtc());

    int count() const { return m_count; }
    QDateTime now() const { return m_now; }
    // Transcript lines of a call (default: 80 to 880, by call).
    void setTranscriptLength(qint64 callId, int lines);
    int transcriptLength(qint64 callId) const;
    // The id of line `index` (from 0) of a call's transcript.
    static qint64 lineId(qint64 callId, int index) { return callId * 100'000 + index + 1; }
    // The next `times` requests of a transcript page fail with 500.
    void failTranscriptPage(qint64 callId, int page, int times = 1);
    // Every request of a call's transcripts fails with 500 while set.
    void setTranscriptsFail(qint64 callId, bool fail);
    // Replies of one kind ("list", "call", "brief", "insights",
    // "transcripts", "guidance", "summary") wait this long.
    void setDelay(const QString &kind, std::chrono::milliseconds delay);

    QByteArray callJson(qint64 callId) const;

private:
    Reply listReply(const Request &request) const;
    Reply createCall(const Request &request);
    Reply callResource(const Request &request);
    Reply delayed(const QString &kind, Reply reply) const;
    QJsonObject call(qint64 callId) const;

    int m_count;
    QDateTime m_now;
    QHash<qint64, int> m_lengths;
    QHash<QPair<qint64, int>, int> m_failPages;
    QSet<qint64> m_failTranscripts;
    QHash<QString, std::chrono::milliseconds> m_delays;
    QList<QJsonObject> m_created; // oldest first
};

} // namespace ph::devserver
