#pragma once

// The backend's time texts. Records keep times as the text received; these
// parsers turn them into instants where a rule needs one. Both are strict:
// a date, a "T", a time with seconds, an optional fraction and a zone.

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace ph::records {

// ISO 8601 internet date-time: "2025-03-01T15:00:00Z",
// "2025-03-01T15:00:00.250+01:00". The zone must be "Z" or "±HH:MM".
std::optional<QDateTime> parseInternetDateTime(QStringView text);

// The calendar's time texts: the internet form above, and also the zone
// written without a colon ("+0100"). A date alone gives nothing.
std::optional<QDateTime> parseCalendarTime(QStringView text);

} // namespace ph::records
