#pragma once

// Which meeting platform carried a call, from the application that held the
// microphone or from a calendar event's texts, and the calendar's date texts.

#include "meetings/MeetingModel.h"

#include <QDateTime>

#include <optional>

namespace ph::recorder {

// By application name, macOS bundle identifier, Linux executable or desktop
// id (case and surrounding blanks ignored). Known applications that are no
// meeting platform give Unknown; an unknown application gives none.
std::optional<meetings::MeetingType> meetingTypeForApp(const QString &app);
// The first meeting-link pattern found in the event's texts.
std::optional<meetings::MeetingType> meetingTypeFromEventText(const std::optional<QString> &first,
                                                              const std::optional<QString> &second,
                                                              const std::optional<QString> &third);
// A calendar event's time, read as every backend time is
// (records::parseInternetDateTime).
std::optional<QDateTime> parseCalendarDate(const std::optional<QString> &text);

} // namespace ph::recorder
