#pragma once

// The day's calendar events as the live coach matches them against a meeting
// prediction, and the preparation of one of them ("prepare-from-meeting").
// The calendar screens fill `events`; main thread only.

#include "core/NetworkClient.h"
#include "records/CalendarEvent.h"

#include <QObject>
#include <QSet>

#include <optional>

namespace ph::widget {

class CalendarViewModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const QList<records::CalendarEvent> &events() const { return m_events; }
    void setEvents(const QList<records::CalendarEvent> &events);
    const QSet<QString> &preparingMeetingIds() const { return m_preparing; }
    void setNetworkClient(const std::optional<NetworkClient> &client) { m_client = client; }

    // Asks the backend to prepare the event's call; the reply's call record
    // replaces the event's envelope. It does not start the call.
    void prepareNow(const records::CalendarEvent &event, bool force);

signals:
    void eventsChanged();
    void preparingMeetingIdsChanged();
    // The preparation could not be asked for; the sentence says why.
    void prepareFailed(const QString &eventId, const QString &message);

private:
    QList<records::CalendarEvent> m_events;
    QSet<QString> m_preparing;
    std::optional<NetworkClient> m_client;
};

} // namespace ph::widget
