/*
 * Turns an instant into the day text the upcoming-events request takes and sends that request,
 * handing the reply to the caller's callback as it came.
 */
#include "integrations/CalendarService.h"

#include "records/CallPrepEndpoints.h"

namespace ph::integrations {

QString CalendarService::dayText(const QDateTime &instant, const std::optional<QTimeZone> &zone)
{
    // QDate's fields are Gregorian; asprintf writes ASCII digits.
    const QDate day = zone ? instant.toTimeZone(*zone).date() : instant.toLocalTime().date();
    // Padding keeps each field's width fixed: month 3 becomes 03.
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

void CalendarService::upcomingEvents(const QDateTime &day, QObject *context, EventsDone done) const
{
    m_client.request<records::UpcomingEventsResponse>(records::CallPrepEndpoints::upcomingEvents(dayText(day)), context,
                                                      std::move(done));
}

} // namespace ph::integrations
