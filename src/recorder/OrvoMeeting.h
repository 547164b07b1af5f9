#pragma once

// One finished recording as the application keeps it, and the values every
// screen derives from it: title, duration label, search match, day section.

#include "recorder/OrvoCompany.h"
#include "recorder/OrvoSummary.h"
#include "recorder/TranscriptLine.h"
#include "records/MeetingPrediction.h"

#include <QDateTime>
#include <QMap>
#include <QUuid>

#include <chrono>
#include <optional>

namespace ph::recorder {

struct OrvoMeeting
{
    // The sections of the calls list, in the order they are shown.
    enum class Bucket { Today, Yesterday, ThisWeek, ThisMonth, Earlier, Undated };

    QUuid id; // also names the meeting's files
    QDateTime startedAt;
    QDateTime endedAt;
    qint64 durationSeconds = 0;
    QString source; // the meeting's origin; the title of last resort
    QList<TranscriptLine> lines;
    std::optional<OrvoSummary> summary;
    std::optional<qint64> competitorMentions;
    std::optional<QString> audioFileName; // present when the audio was kept
    std::optional<OrvoCompany> company;
    std::optional<QList<records::MeetingAttendee>> attendees;
    std::optional<QMap<QString, QString>> speakerNames; // speaker id -> display name

    // Every record built from values goes through here: the dates of the
    // meeting and of its lines become what a meeting file reads back.
    static OrvoMeeting make(QUuid id, const QDateTime &startedAt, const QDateTime &endedAt, qint64 durationSeconds,
                            QString source, QList<TranscriptLine> lines, std::optional<OrvoSummary> summary = {},
                            std::optional<qint64> competitorMentions = {}, std::optional<QString> audioFileName = {},
                            std::optional<OrvoCompany> company = {},
                            std::optional<QList<records::MeetingAttendee>> attendees = {},
                            std::optional<QMap<QString, QString>> speakerNames = {});
    // The same record with its dates normalised (after a field was changed).
    OrvoMeeting normalized() const;

    QString displayTitle() const;
    // "0s", "59s", "1m 05s", "125m 00s".
    QString durationText() const;
    bool matches(const QString &query) const;
    Bucket bucket(const QDateTime &now) const { return bucketFor(startedAt, now); }

    static Bucket bucketFor(const std::optional<QDateTime> &date, const QDateTime &now);
    // The section of a date this many whole calendar days before today's.
    static Bucket bucketForDays(qint64 days);
    // "Today", "Yesterday", "Last 7 days", "Last 30 days", "Earlier", "No date".
    static QString bucketTitle(Bucket bucket);
    static std::optional<Bucket> bucketFromTitle(QStringView title);

    // A meeting and the elements of it that did not decode and were left out.
    struct Decoded;
    // Throws wire::DecodeError when a required member is missing or wrong:
    // such a file is no meeting. A line, attendee, action item, person,
    // topic, summary, company or name map that does not decode is left out
    // and counted.
    static Decoded decode(const Json &value);
    static OrvoMeeting fromJson(const Json &value);
    Json toJson() const;
    // The meeting file: pretty-printed, keys sorted.
    QByteArray toFileBytes() const;

    friend bool operator==(const OrvoMeeting &, const OrvoMeeting &) = default;
};

struct OrvoMeeting::Decoded
{
    OrvoMeeting meeting;
    qint64 dropped = 0;
};

// Trims horizontal white space, then cuts a text longer than `maximum`
// user-perceived characters at its last space before maximum - 3 and adds "…".
QString truncatedTitle(const QString &text, int maximum);
// The number of user-perceived characters (grapheme clusters).
int graphemeCount(const QString &text);

} // namespace ph::recorder
