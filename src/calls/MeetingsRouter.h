#pragma once

// Requests to show one stored meeting: the calls list selects it. Each
// request carries a fresh token, so asking for the same meeting again is
// delivered again; the router keeps the last request for lists shown later.

#include <QObject>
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
    void clear() { m_request.reset(); }

signals:
    void requested(const ph::calls::MeetingRequest &request);

private:
    explicit MeetingsRouter(QObject *parent = nullptr);
    std::optional<MeetingRequest> m_request;
};

} // namespace ph::calls
