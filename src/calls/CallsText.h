#pragma once

// The texts of the calls list: row subtitles, the no-match message, the date
// chip's label, the delete question and the copies of a stored meeting.

#include "calls/MeetingFilter.h"
#include "recorder/OrvoTranscriptFormatter.h"

namespace ph::calls {

// "<date> · <duration>[ · N next step(s)]"
QString localSubtitle(const LocalMeeting &meeting, const QDateTime &now, const CalendarContext &calendar);
// The parts that exist of date, "<minutes> min" and the capitalised type.
QString backendSubtitle(const records::CallListItem &call, const QDateTime &now, const CalendarContext &calendar);
// Every word's first letter upper case, the rest lower case.
QString capitalisedWords(const QString &text);
// The symbol of a backend call's row.
QString backendSymbol(const records::CallListItem &call);

QString noMatchMessage(const QString &query, bool filterActive);
QString dateFilterLabel(const MeetingFilter &filter, const QDateTime &now, const CalendarContext &calendar);
QString deleteQuestion(const QString &title);

// The text, a blank line and the recorder's footer of a meeting kept on this
// computer when the flag is on and the text is not empty; otherwise the text.
QString withFooter(const QString &text, recorder::OrvoTranscriptFormatter::Footer footer);

} // namespace ph::calls
