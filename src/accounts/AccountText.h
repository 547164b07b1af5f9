#pragma once

// The words and dates the accounts screens show, from an account's values:
// pure functions, so the rows and the detail read the same way everywhere.

#include "recorder/MeetingIntelligence.h"

#include <QDateTime>
#include <QString>

namespace ph::accounts::AccountText {

// The threads still open: owed by the user, by them and by nobody.
qsizetype openCount(const recorder::OrvoDeal &deal);
// "4 open" (the same wording for one), or "Nothing outstanding" for none.
QString openCountText(qsizetype open);
// The newest meeting's start; none without meetings.
std::optional<QDateTime> lastContact(const recorder::OrvoDeal &deal);
// "1 conversation since March 2025", "3 conversations since ...", with the
// month and year of the oldest meeting; "0 conversations" alone.
QString conversationsText(const recorder::OrvoDeal &deal);
// "1 call", "3 calls".
QString callsText(qsizetype appearances);
// The meeting's day in the user's locale and time zone ("4 Mar").
QString dayMonthText(const QDateTime &date);
// The month and year in the user's locale and time zone ("March 2025").
QString monthYearText(const QDateTime &date);
// `date` against `now` in the largest whole unit, abbreviated, in the user's
// locale: "3 days ago", "2 hr. ago", "in 5 min.".
QString relativeText(const QDateTime &date, const QDateTime &now);

} // namespace ph::accounts::AccountText
