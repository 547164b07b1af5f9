#pragma once

// What this computer knows that may help answer a question: the companies
// met, the stored meetings with their summaries, the open commitments, the
// calendar events of the last and the next 14 days and the people named in
// summaries, plus what work memory found (filled by the asking flow). Plain
// values, copied per question; times are seconds since 1970.

#include "chat/ChatIntent.h"
#include "recorder/OrvoMeeting.h"
#include "recorder/OrvoThread.h"
#include "records/MeetingPrediction.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class QObject;

namespace ph::workmemory {
class WorkMemoryCoordinator;
}

namespace ph::chat {

struct ChatSelectionInput
{
    struct ActionItem
    {
        QString task;
        std::optional<QString> owner;
        std::optional<QString> due;
        friend bool operator==(const ActionItem &, const ActionItem &) = default;
    };

    struct Meeting
    {
        QString id;
        std::optional<QString> companyKey;
        QString title;
        double date = 0;
        QString summary;
        QList<ActionItem> actionItems;
        std::optional<qint64> competitorMentions;
        QStringList attendees;
        std::optional<double> endedAt;
        std::optional<QString> callKind; // "external" or "internal"
        std::optional<QString> transcript; // the newest meeting only, at most 4000 characters
        QStringList systems;
        std::optional<QString> screenAround;
        friend bool operator==(const Meeting &, const Meeting &) = default;
    };

    struct Thread
    {
        QString id;
        std::optional<QString> companyKey;
        QString text;
        friend bool operator==(const Thread &, const Thread &) = default;
    };

    struct CalendarEvent
    {
        QString id;
        QString title;
        double date = 0;
        QStringList attendees;
        friend bool operator==(const CalendarEvent &, const CalendarEvent &) = default;
    };

    struct Person
    {
        struct Appearance
        {
            QString meetingId;
            QString meetingTitle;
            double date = 0;
            friend bool operator==(const Appearance &, const Appearance &) = default;
        };
        QString name;
        std::optional<QString> role;
        std::optional<QString> side; // "ours", "theirs" or absent
        QList<Appearance> appearances;
        friend bool operator==(const Person &, const Person &) = default;
    };

    // One work-memory hit offered as context.
    struct Capture
    {
        QString id;
        QString title;
        QString appName;
        QString snippet;
        double capturedAt = 0;
        std::optional<QString> domain;
        friend bool operator==(const Capture &, const Capture &) = default;
    };

    QList<KnownCompany> companies;
    QList<Meeting> meetings; // newest first
    QList<Thread> threads;
    QList<CalendarEvent> calendarEvents;
    QList<Person> people;
    QList<Capture> workMemory;
    std::optional<QString> aideNotes;
    std::optional<QString> workMemoryDigest;

    // What the stores hold, read once per question.
    struct Sources
    {
        QList<recorder::OrvoMeeting> meetings; // newest first
        QList<recorder::OrvoThread> threads;
        QList<records::PredictedMeetingData> pastEvents; // ended, newest first
        QList<records::PredictedMeetingData> upcomingEvents; // by start
        QSet<QString> ownDomains;

        // The recorder's shared meeting and thread stores, the user's own
        // domains and this computer's calendars from 14 days back to 14 ahead
        // of `now` (the calendar files are read here: not for the GUI thread
        // when they are large).
        static Sources fromStores(const QDateTime &now);
        // The two halves of it: the stores of the main thread (meetings,
        // threads, own domains), then the calendar files (any thread).
        static Sources fromMainThreadStores();
        void readCalendar(const QDateTime &now);
    };

    static constexpr double kCalendarSpan = 1'209'600; // 14 days in seconds
    static constexpr int kMaxTranscript = 4000;

    // How long each work-memory stage of one question took, in seconds.
    struct WorkMemoryTimings
    {
        double retrieve = 0;
        double digest = 0;
        double notes = 0;
        double joins = 0;
    };
    using Gathered = std::function<void(const ChatSelectionInput &input, const WorkMemoryTimings &timings)>;

    // The work-memory parts of a question's input, from the coordinator, one
    // stage after the other: the captures found for the question (five, not
    // for calendar questions), the digest of the time it names (not for
    // calendar questions), the work-habit notes, and the screen around each
    // meeting (unless `screensAroundMeetings` is false). `previousScopedQuestion`
    // gives the time when the question names none. Without a coordinator
    // `done` gets the input as it is. `done` runs on the main thread, unless
    // `context` is gone by then.
    static void gatherWorkMemory(ChatSelectionInput input, const QString &question, ChatIntent intent,
                                 const std::optional<QString> &previousScopedQuestion,
                                 workmemory::WorkMemoryCoordinator *coordinator, QObject *context, Gathered done,
                                 bool screensAroundMeetings = true);
    static constexpr int kRecallLimit = 5;

    // The input of one question from the sources; the work-memory parts empty.
    static ChatSelectionInput buildLocal(const Sources &sources);
    // The same over the stores (Sources::fromStores at the current time).
    static ChatSelectionInput buildLocal();
    // Runs `build` on a pool thread and hands its input to `done` on this
    // thread, unless `context` is gone by then. Without `build`, the input
    // of the stores at `now`: the meeting stores are read here, where they
    // live, the calendar files and the rest away from the window's thread.
    static void buildLocalAway(std::function<ChatSelectionInput()> build, const QDateTime &now, QObject *context,
                               std::function<void(ChatSelectionInput)> done);

    // One stored meeting, or none without a summary; the transcript only for
    // the newest meeting.
    static std::optional<Meeting> localMeeting(const recorder::OrvoMeeting &meeting,
                                               const std::optional<QUuid> &newestId, const QSet<QString> &ownDomains);
    // Attendee names, then voice names, then the company's: trimmed, each
    // name once whatever its case; the user's own entry left out.
    static QStringList meetingAttendees(const recorder::OrvoMeeting &meeting);
    // One calendar event, or none when its id and start were seen already.
    static std::optional<CalendarEvent> localCalendarEvent(const records::PredictedMeetingData &event,
                                                           QSet<QString> &seenKeys);
};

} // namespace ph::chat
