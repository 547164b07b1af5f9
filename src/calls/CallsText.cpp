/*
 * Builds the list's display strings from plain arguments and keeps no state, so the same inputs
 * give the same text. Times relative to the day come from the now and calendar passed in, which
 * lets a caller redraw after midnight by calling again. Parts of a subtitle are joined with a
 * middle dot.
 */
#include "calls/CallsText.h"

#include "calls/DateText.h"
#include "recorder/OrvoTranscriptFormatter.h"

namespace ph::calls {

QString localSubtitle(const LocalMeeting &meeting, const QDateTime &now, const CalendarContext &calendar)
{
    QString text = dateText(meeting.startedAt, now, calendar) + QStringLiteral(" · ") + meeting.durationText;
    // A count of 0 adds nothing, 1 gives "1 next step" and 3 gives "3 next steps".
    if (meeting.actionItemCount > 0) {
        text += QStringLiteral(" · ") + QString::number(meeting.actionItemCount) + QStringLiteral(" next step");
        if (meeting.actionItemCount != 1)
            text += u's';
    }
    return text;
}

// Lowers everything first, then raises the first letter or digit after any other character:
// "follow-up CALL" becomes "Follow-Up Call".
QString capitalisedWords(const QString &text)
{
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar &c : out) {
        if (c.isLetterOrNumber()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return out;
}

QString backendSubtitle(const records::CallListItem &call, const QDateTime &now, const CalendarContext &calendar)
{
    // Joining a list leaves no stray separator when a part is absent: no date, 12 minutes and
    // "inbound" give "12 min · Inbound".
    QStringList parts;
    const QString date = dateText(MeetingRow(call).date(), now, calendar);
    if (!date.isEmpty())
        parts << date;
    if (const auto minutes = call.duration())
        parts << QString::number(minutes->count()) + QStringLiteral(" min");
    if (call.callType && !call.callType->isEmpty())
        parts << capitalisedWords(*call.callType);
    return parts.join(QStringLiteral(" · "));
}

QString backendSymbol(const records::CallListItem &call)
{
    // A call without a type compares unequal and so gets the up-right arrow.
    return call.callType == QStringLiteral("inbound") ? QStringLiteral("phone.arrow.down.left")
                                                      : QStringLiteral("phone.arrow.up.right");
}

QString noMatchMessage(const QString &query, bool filterActive)
{
    if (filterActive && query.isEmpty())
        return QStringLiteral("No calls in that range.");
    const QString quoted = QStringLiteral("“") + query + QStringLiteral("”");
    if (filterActive)
        return QStringLiteral("No calls match ") + quoted + QStringLiteral(" in that range.");
    return QStringLiteral("No calls match ") + quoted + u'.';
}

QString dateFilterLabel(const MeetingFilter &filter, const QDateTime &now, const CalendarContext &calendar)
{
    // A chosen day takes precedence over the preset.
    if (!filter.day)
        return presetLabel(filter.preset);
    // Noon keeps the day the same in every zone offset the calendar may use.
    const QDateTime noon(*filter.day, QTime(12, 0), calendar.zone);
    return shortDateText(noon, now, calendar);
}

QString deleteQuestion(const QString &title)
{
    return QStringLiteral("“") + title
        + QStringLiteral("” and its transcript will be permanently deleted from this computer.");
}

QString withFooter(const QString &text, recorder::OrvoTranscriptFormatter::Footer footer)
{
    return recorder::OrvoTranscriptFormatter::appendFooter(text, footer);
}

} // namespace ph::calls
