/*
 * Passes the guidance fixtures to QML. One object owns an attendee row filled at construction and
 * makes its other values at each read; the other owns a live call. Each GuidanceFixtureCall
 * creates and fills its own LiveCallState, so panels don't share one.
 */
#include "harness/preview/boards/GuidanceBoardData.h"

#include "harness/preview/boards/GuidanceFixtures.h"
#include "livecall/LiveCallState.h"
#include "widget/AttendeeRowModel.h"

namespace ph::harness {

using namespace BoardFixtures;

GuidanceBoardData::GuidanceBoardData(QObject *parent)
    : QObject(parent)
    , m_attendees(new widget::AttendeeRowModel(this))
{
    // A meeting of the five attendees that the first one organizes; none
    // read gives an empty row.
    records::PredictedMeetingData meeting;
    meeting.title = QStringLiteral("Platform renewal");
    // Two checks for two cases: an unset optional means the list did not decode, and an empty list
    // has no first() to take.
    if (const auto &attendees = guidanceAttendees(); attendees && !attendees->isEmpty()) {
        meeting.attendees = *attendees;
        meeting.organizer = records::MeetingOrganizer {attendees->first().email, attendees->first().name, {}};
    }
    m_attendees->setMeeting(QVariant::fromValue(meeting));
}

QVariant GuidanceBoardData::firstAttendee() const
{
    const auto &attendees = guidanceAttendees();
    return attendees && !attendees->isEmpty() ? QVariant::fromValue(attendees->first()) : QVariant();
}

QVariant GuidanceBoardData::competitorPill() const
{
    // Expanded and without a vote; competitorCard differs only in having a vote of true.
    return livecall::cuePillVariant(guidancePill(guidanceCompetitorCue(), true, std::nullopt));
}

QVariant GuidanceBoardData::competitorCard() const
{
    return livecall::cuePillVariant(guidancePill(guidanceCompetitorCue(), true, true));
}

QVariant GuidanceBoardData::roiPill() const
{
    // The one pill handed out collapsed.
    return livecall::cuePillVariant(guidancePill(guidanceRoiCue(), false, std::nullopt));
}

QString GuidanceBoardData::callOpener() const
{
    return guidanceCallOpener();
}

GuidanceFixtureCall::GuidanceFixtureCall(QObject *parent)
    : QObject(parent)
    , m_state(new livecall::LiveCallState(nullptr, this))
{
    fillGuidanceCall(*m_state);
}

} // namespace ph::harness

#include "moc_GuidanceBoardData.cpp"
