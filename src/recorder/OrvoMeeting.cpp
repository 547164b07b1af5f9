/*
 * Converts a meeting to and from its JSON form and derives the texts and day sections shown for
 * it. Reading and writing take different paths: decode() goes member by member, throwing for a
 * required one and counting an optional one that fails, while toJson() runs through a single field
 * table. make() and normalized() bring dates into the form a file reads back, so records in memory
 * and on disk compare equal. The title, duration, search and section functions only read the
 * record and store nothing.
 */
#include "recorder/OrvoMeeting.h"

#include "core/JsonRecord.h"
#include "recorder/HorizontalSpace.h"
#include "recorder/MeetingDate.h"

#include <QTextBoundaryFinder>

namespace ph::recorder {

namespace {

// Encoding; decode() reads the lists and nested records one by one.
constexpr std::tuple meetingFields {
    wire::fieldAs<UuidCodec>("id", &OrvoMeeting::id),
    wire::fieldAs<MeetingDateCodec>("startedAt", &OrvoMeeting::startedAt),
    wire::fieldAs<MeetingDateCodec>("endedAt", &OrvoMeeting::endedAt),
    wire::field("durationSeconds", &OrvoMeeting::durationSeconds),
    wire::field("source", &OrvoMeeting::source),
    wire::field("lines", &OrvoMeeting::lines),
    wire::field("summary", &OrvoMeeting::summary),
    wire::field("competitorMentions", &OrvoMeeting::competitorMentions),
    wire::field("audioFileName", &OrvoMeeting::audioFileName),
    wire::field("company", &OrvoMeeting::company),
    wire::field("attendees", &OrvoMeeting::attendees),
    wire::field("speakerNames", &OrvoMeeting::speakerNames),
};

// The first `count` grapheme clusters.
QString graphemePrefix(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    // Stops at `count` clusters or at the end of the text, where toNextBoundary() gives -1.
    while (seen < count && finder.toNextBoundary() >= 0)
        ++seen;
    // The position is -1 once the search ran past the end, meaning the text has fewer than `count`
    // clusters and is returned whole.
    return finder.position() < 0 ? text : text.left(finder.position());
}

} // namespace

// The finder starts at 0, so each boundary found closes one cluster: "e" followed by a combining
// accent is two QChars but counts as 1.
int graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString truncatedTitle(const QString &text, int maximum)
{
    const QString trimmed = trimHorizontal(text);
    if (graphemeCount(trimmed) <= maximum)
        return trimmed;
    // Keeps 3 clusters back from the limit, and never asks for a negative number. With a maximum
    // of 10, "alpha beta gamma" gives the prefix "alpha b", whose last space is at 5, so the title
    // is "alpha…".
    const QString prefix = graphemePrefix(trimmed, std::max(0, maximum - 3));
    const qsizetype space = prefix.lastIndexOf(u' ');
    if (space >= 0)
        return trimHorizontal(QStringView(prefix).left(space)) + QChar(0x2026);
    // A single long word has no space to cut at and is cut inside: "abcdefghijkl" with a maximum
    // of 10 becomes "abcdefg…".
    return prefix + QChar(0x2026);
}

OrvoMeeting OrvoMeeting::make(QUuid id, const QDateTime &startedAt, const QDateTime &endedAt, qint64 durationSeconds,
                              QString source, QList<TranscriptLine> lines, std::optional<OrvoSummary> summary,
                              std::optional<qint64> competitorMentions, std::optional<QString> audioFileName,
                              std::optional<OrvoCompany> company,
                              std::optional<QList<records::MeetingAttendee>> attendees,
                              std::optional<QMap<QString, QString>> speakerNames)
{
    // Filled by position, so the order must follow the members of the struct; swapping two of the
    // same type, such as the dates, would still compile.
    return OrvoMeeting {id,
                        startedAt,
                        endedAt,
                        durationSeconds,
                        std::move(source),
                        std::move(lines),
                        std::move(summary),
                        competitorMentions,
                        std::move(audioFileName),
                        std::move(company),
                        std::move(attendees),
                        std::move(speakerNames)}
        .normalized();
}

// Works on a copy and includes the time of each line, since operator== compares those too.
OrvoMeeting OrvoMeeting::normalized() const
{
    OrvoMeeting meeting = *this;
    meeting.startedAt = normalizeMeetingDate(startedAt);
    meeting.endedAt = normalizeMeetingDate(endedAt);
    for (TranscriptLine &line : meeting.lines)
        line.at = normalizeMeetingDate(line.at);
    return meeting;
}

// Tries the headline of a model summary, then the first bullet, then falls back to the source. A
// headline that is generic or empty does not end the search.
QString OrvoMeeting::displayTitle() const
{
    if (summary && summary->isModelSummary()) {
        if (const auto headline = nilIfGenericHeadline(summary->headline); headline && !headline->isEmpty())
            return truncatedTitle(*headline, 60);
    }
    if (summary && !summary->bullets.isEmpty()) {
        const QString &bullet = summary->bullets.first();
        QString part = bullet;
        // Prefers the text after the first colon: "Next call: 10:30" gives "10:30". With nothing
        // after it, "Pricing:" gives "Pricing", and a lone ":" stays as it is.
        if (const qsizetype colon = bullet.indexOf(u':'); colon >= 0) {
            const QString before = bullet.left(colon);
            const QString after = bullet.mid(colon + 1);
            part = !after.isEmpty() ? after : !before.isEmpty() ? before : bullet;
        }
        const QString trimmed = trimHorizontal(part);
        if (!trimmed.isEmpty())
            return truncatedTitle(trimmed, 60);
    }
    return source;
}

QString OrvoMeeting::durationText() const
{
    const qint64 s = durationSeconds;
    if (s < 60)
        return QString::number(s % 60) + u's';
    // Minutes are not carried into hours, and seconds are padded to two digits: 3725 gives 3725 /
    // 60 = 62 and 3725 % 60 = 5, so "62m 05s".
    return QString::number(s / 60) + QStringLiteral("m ") + QStringLiteral("%1").arg(s % 60, 2, 10, QChar(u'0')) + u's';
}

// Looks for the whole query as one piece of text, ignoring case, so "price list" does not match
// "list price".
bool OrvoMeeting::matches(const QString &query) const
{
    const QString needle = query.trimmed().toLower();
    // A blank query filters nothing out.
    if (needle.isEmpty())
        return true;
    const auto has = [&needle](const QString &text) {
        return text.toLower().contains(needle);
    };
    if (has(source))
        return true;
    if (summary) {
        for (const QString &bullet : summary->bullets) {
            if (has(bullet))
                return true;
        }
        for (const OrvoSummary::ActionItem &item : summary->actionItems) {
            if (has(item.displayText()))
                return true;
        }
    }
    return std::any_of(lines.begin(), lines.end(), [&has](const TranscriptLine &line) { return has(line.text); });
}

OrvoMeeting::Bucket OrvoMeeting::bucketFor(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date || !date->isValid())
        return Bucket::Undated;
    // Counts calendar days in local time, not spans of 24 hours: a meeting at 23:50 seen at 00:10
    // is 1 day old and falls under Yesterday.
    return bucketForDays(date->toLocalTime().date().daysTo(now.toLocalTime().date()));
}

// The tests run upwards and each relies on the ones before it. Today counts as one of the days, so
// "Last 7 days" ends at 6 and "Last 30 days" at 29: 6 is ThisWeek, 7 is ThisMonth, 30 is Earlier.
OrvoMeeting::Bucket OrvoMeeting::bucketForDays(qint64 days)
{
    // A start in the future gives a negative number and is listed under Today.
    if (days <= 0)
        return Bucket::Today;
    if (days == 1)
        return Bucket::Yesterday;
    if (days <= 6)
        return Bucket::ThisWeek;
    if (days <= 29)
        return Bucket::ThisMonth;
    return Bucket::Earlier;
}

QString OrvoMeeting::bucketTitle(Bucket bucket)
{
    switch (bucket) {
    case Bucket::Today: return QStringLiteral("Today");
    case Bucket::Yesterday: return QStringLiteral("Yesterday");
    case Bucket::ThisWeek: return QStringLiteral("Last 7 days");
    case Bucket::ThisMonth: return QStringLiteral("Last 30 days");
    case Bucket::Earlier: return QStringLiteral("Earlier");
    // Leaves the switch for the return below, which also answers for a value outside the enum.
    case Bucket::Undated: break;
    }
    return QStringLiteral("No date");
}

std::optional<OrvoMeeting::Bucket> OrvoMeeting::bucketFromTitle(QStringView title)
{
    // Compares with bucketTitle() itself, so the titles are written down once. A new section has
    // to join this list as well, or its title is not found. The match is exact, including case.
    for (const auto bucket :
         {Bucket::Today, Bucket::Yesterday, Bucket::ThisWeek, Bucket::ThisMonth, Bucket::Earlier, Bucket::Undated}) {
        if (title == bucketTitle(bucket))
            return bucket;
    }
    return std::nullopt;
}

// Required members are read first and throw, so a file that is no meeting is given up before
// optional ones are looked at. `dropped` refers into the result and is passed on to the nested
// readers, which makes it one total for the whole file.
OrvoMeeting::Decoded OrvoMeeting::decode(const Json &value)
{
    const Json &object = wire::requireObject(value, "meeting");
    Decoded result;
    OrvoMeeting &meeting = result.meeting;
    qint64 &dropped = result.dropped;
    // A missing id is handed over as JSON null, leaving the verdict to the codec.
    meeting.id = UuidCodec::read(wire::member(object, "id") ? object.at("id") : Json(), "id");
    const auto date = [&object](const char *key) {
        const Json *text = wire::member(object, key);
        if (!text)
            wire::fail(key, "a date");
        return MeetingDateCodec::read(*text, key);
    };
    meeting.startedAt = date("startedAt");
    meeting.endedAt = date("endedAt");
    meeting.durationSeconds = wire::required<qint64>(object, "durationSeconds");
    meeting.source = wire::required<QString>(object, "source");
    const Json *lines = wire::member(object, "lines");
    if (!lines || !lines->is_array())
        wire::fail("lines", "a list");
    // The list itself is required, but a line that does not decode costs only that line.
    meeting.lines = readEachWith(*lines, dropped, &TranscriptLine::fromJson);

    // The optional members: one that does not decode is left out and counted.
    const auto lenient = [&dropped](auto read) {
        try {
            return read();
        } catch (const wire::DecodeError &) {
        } catch (const Json::exception &) { }
        // Reached only after an exception; a member that is simply absent returns from read() and
        // is not counted.
        ++dropped;
        return decltype(read())();
    };
    meeting.summary = lenient([&]() -> std::optional<OrvoSummary> {
        const Json *summary = wire::member(object, "summary");
        if (!summary)
            return std::nullopt;
        // Elements lost inside the summary are added to the same total. If the summary as a whole
        // fails, lenient() adds one more.
        return OrvoSummary::decode(*summary, dropped);
    });
    meeting.competitorMentions = lenient([&] { return wire::optional<qint64>(object, "competitorMentions"); });
    meeting.audioFileName = lenient([&] { return wire::optional<QString>(object, "audioFileName"); });
    meeting.company = lenient([&] { return wire::optional<OrvoCompany>(object, "company"); });
    // Read without lenient(), so that one bad attendee does not cost the whole list; a value that
    // is not a list counts as a single loss.
    if (const Json *attendees = wire::member(object, "attendees")) {
        if (attendees->is_array())
            meeting.attendees = readEachWith(*attendees, dropped, &records::MeetingAttendee::fromJson);
        else
            ++dropped;
    }
    meeting.speakerNames = lenient([&] { return wire::optional<QMap<QString, QString>>(object, "speakerNames"); });
    return result;
}

// Discards the count of lost elements but still throws for a missing required member; use decode()
// where the loss matters, as the store does.
OrvoMeeting OrvoMeeting::fromJson(const Json &value)
{
    return decode(value).meeting;
}

// A new member needs an entry in meetingFields and a line in decode(); with only one of them it
// would not survive a save and reload.
Json OrvoMeeting::toJson() const
{
    return wire::encodeFields(*this, meetingFields);
}

QByteArray OrvoMeeting::toFileBytes() const
{
    // dump() may throw a Json::exception, which save() catches before it touches a file.
    return QByteArray::fromStdString(toJson().dump(2));
}

} // namespace ph::recorder
