#pragma once

// What the guidance review board hands its views, as QML reads it: the
// attendee row of a meeting with the five fixture attendees (its first the
// organizer), the first attendee alone, the cue pills of the cue row, the
// call opener's line, and a fixture live call per call panel.

#include "livecall/LiveCallState.h"
#include "widget/AttendeeRowModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

namespace ph::harness {

class GuidanceBoardData : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::widget::AttendeeRowModel *attendees READ attendees CONSTANT)
    // The first attendee, or undefined when the list did not read.
    Q_PROPERTY(QVariant firstAttendee READ firstAttendee CONSTANT)
    // {frame, shownAt, expanded, voted} as the cue views take them.
    Q_PROPERTY(QVariant competitorPill READ competitorPill CONSTANT)
    Q_PROPERTY(QVariant competitorCard READ competitorCard CONSTANT)
    Q_PROPERTY(QVariant roiPill READ roiPill CONSTANT)
    Q_PROPERTY(QString callOpener READ callOpener CONSTANT)
public:
    explicit GuidanceBoardData(QObject *parent = nullptr);

    widget::AttendeeRowModel *attendees() const { return m_attendees; }
    QVariant firstAttendee() const;
    QVariant competitorPill() const;
    QVariant competitorCard() const;
    QVariant roiPill() const;
    QString callOpener() const;

private:
    widget::AttendeeRowModel *m_attendees;
};

// A call panel's own live call: a fresh LiveCallState holding the board's
// call, made with the row that shows it and gone with it.
class GuidanceFixtureCall : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::livecall::LiveCallState *state READ state CONSTANT)
public:
    explicit GuidanceFixtureCall(QObject *parent = nullptr);

    livecall::LiveCallState *state() const { return m_state; }

private:
    livecall::LiveCallState *m_state;
};

} // namespace ph::harness
