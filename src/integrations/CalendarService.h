#pragma once

// The meetings of one day from the calendars the backend reads (GET
// "api/askai/all-upcoming-events/"). No state but the REST client: the day
// model runs the selected day and the next at once on one service.

#include "core/NetworkClient.h"
#include "records/CalendarEvent.h"

#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace ph::integrations {

class CalendarService
{
public:
    using EventsDone = std::function<void(const APIResult<records::UpcomingEventsResponse> &)>;

    explicit CalendarService(NetworkClient client)
        : m_client(std::move(client))
    { }

    const NetworkClient &networkClient() const { return m_client; }

    // The day holding `instant` as the backend asks for it: "yyyy-MM-dd" in
    // the Gregorian calendar with ASCII digits, whatever the user's locale
    // and calendar, in `zone` (the local zone when none is given).
    static QString dayText(const QDateTime &instant, const std::optional<QTimeZone> &zone = std::nullopt);

    // The day holding `day` (local zone) with the system zone's identifier.
    // Failures are the REST client's, unchanged.
    void upcomingEvents(const QDateTime &day, QObject *context, EventsDone done) const;

private:
    NetworkClient m_client;
};

} // namespace ph::integrations
