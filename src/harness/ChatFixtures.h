#pragma once

// The fixture data of the dashboard routes' calendar and recent chats, built
// fresh relative to the clock each time, written as JSON and read by the
// records' own decoders.

#include "records/CalendarEvent.h"
#include "records/Chat.h"

#include <QList>

namespace ph {
class Clock;
}

namespace ph::harness {

// Five saved conversations of different ages, newest first.
QList<records::ChatThread> fixtureChatThreads(const Clock *clock = nullptr);

// Eight events around now: one finished, one under way, later ones with a
// prepared, a preparing, a failed and no call, tomorrow's review (about
// 10:00), a visit and a phone call from this computer's calendar.
QList<records::CalendarEvent> fixtureCalendarEvents(const Clock *clock = nullptr);
// Whole minutes from now to 10 hours after the start of tomorrow, local time.
qint64 minutesUntilTomorrowTen(const QDateTime &now);

} // namespace ph::harness
