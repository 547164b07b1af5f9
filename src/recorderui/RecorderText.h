#pragma once

// Words the recorder's widget, menu and brief card share: the English ordinal
// of a meeting, the whole minutes to a meeting and a date relative to now.

#include <QDateTime>
#include <QString>

namespace ph::recorderui::RecorderText {

// 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, 101st, 111th; 0th, -1th.
QString ordinal(qint64 n);

// Whole minutes from `now` to `startsAt`, truncated; 0 for a meeting that began.
qint64 minutesUntil(const QDateTime &startsAt, const QDateTime &now);

// `date` against `now` in full units: "3 days ago", "in 2 hours", "1 minute ago",
// "in 0 seconds" for the same instant.
QString relativeDate(const QDateTime &date, const QDateTime &now);

} // namespace ph::recorderui::RecorderText
