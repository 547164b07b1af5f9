#pragma once

// Requests to show one stored meeting (or one backend call, which the
// dashboard selects): the calls list selects it. Each
// request carries a fresh token, so asking for the same meeting again is
// delivered again; the router keeps the last request for a list shown later,
// which acts on it only while no list has used it up.

#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <QUuid>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace ph::calls {

struct MeetingRequest
{
    QUuid token;
    std::optional<QUuid> meetingId;
    // A live-coached call, by the backend's id.
    std::optional<qint64> callId {};
    // The same token and the same meeting (two absent meetings are equal).
    friend bool operator==(const MeetingRequest &, const MeetingRequest &) = default;
};

class MeetingsRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static MeetingsRouter &instance();
    static MeetingsRouter *create(QQmlEngine *, QJSEngine *);

    const std::optional<MeetingRequest> &request() const { return m_request; }
    // Sets a new request and raises the main window.
    Q_INVOKABLE void open(const QUuid &meetingId);
    // The same for a backend call.
    void openCall(qint64 callId);
    void clear()
    {
        m_request.reset();
        m_used.clear();
    }
    // True the first time a request's token is taken: each request is acted
    // on once, however many lists see it.
    bool take(const MeetingRequest &request);

signals:
    void requested(const ph::calls::MeetingRequest &request);

private:
    explicit MeetingsRouter(QObject *parent = nullptr);
    std::optional<MeetingRequest> m_request;
    QSet<QUuid> m_used;
};

} // namespace ph::calls
