#pragma once

// The backend's time texts. Records keep times as the text received; this
// parser turns them into instants where a rule needs one. Every reader of a
// backend time goes through it, so a time reads alike on every screen.

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace ph::records {

// ISO 8601 internet date-time: a date, "T", a time with seconds, an optional
// fraction and a zone, which is required: "Z", "±hh:mm", "±hhmm" or "±hh"
// ("2025-03-01T15:00:00Z", "2025-03-01T15:00:00.250+01:00",
// "2025-03-04T19:30:00+0000"). A date alone, or a time without a zone,
// gives nothing.
std::optional<QDateTime> parseInternetDateTime(QStringView text);

} // namespace ph::records
