#include "widget/CalendarViewModel.h"

#include "records/CallPrepEndpoints.h"
#include "records/PrepareFromMeeting.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCalendarModel, "com.Tarnwick.Mirel.widget.CalendarViewModel", QtInfoMsg)

namespace ph::widget {

void CalendarViewModel::setEvents(const QList<records::CalendarEvent> &events)
{
    m_events = events;
    emit eventsChanged();
}

void CalendarViewModel::prepareNow(const records::CalendarEvent &event, bool force)
{
    if (!m_client) {
        emit prepareFailed(event.event_id, tr("Sign in to prepare this meeting."));
        return;
    }
    if (m_preparing.contains(event.event_id) && !force)
        return;
    m_preparing.insert(event.event_id);
    emit preparingMeetingIdsChanged();
    const QString eventId = event.event_id;
    m_client->request<records::PrepareFromMeetingResponse>(
        records::CallPrepEndpoints::prepareFromMeeting({event, force}), this,
        [this, eventId](const APIResult<records::PrepareFromMeetingResponse> &result) {
            m_preparing.remove(eventId);
            emit preparingMeetingIdsChanged();
            if (!result) {
                qCWarning(lcCalendarModel) << "Preparing a meeting failed:" << result.error().description();
                emit prepareFailed(eventId, result.error().description());
                return;
            }
            const auto &reply = result.value();
            for (records::CalendarEvent &stored : m_events) {
                if (stored.event_id != eventId)
                    continue;
                stored.parley_hound_call = records::ParleyhoundCallEnvelope {reply.callId, reply.callPreparationStatus,
                                                                             reply.pleaseWaitLock};
            }
            emit eventsChanged();
        });
}

} // namespace ph::widget
