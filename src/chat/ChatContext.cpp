/*
 * Turns a question and a snapshot of stored data into an ordered list of titled text blocks that
 * fit a budget. The entry point, build, picks a people, calendar or meeting path by intent; that
 * path makes the primary blocks, workMemoryBlocks makes the screen blocks, and assemble divides
 * the budget between the two. Packing skips whole blocks that do not fit, so the order a path
 * sorts its blocks into also decides which ones survive. Times travel as seconds since the epoch
 * in a double and become dates through the zone passed in. No state is kept between calls, so
 * resolveCitations has to be handed the blocks whose keys it should turn back into titles.
 */
#include "chat/ChatContext.h"

#include "intelligence/AskContextBlocks.h"
#include "intelligence/CleanupRules.h"
#include "intelligence/MomentBrief.h"
#include "workmemory/WorkMemorySurfaceClass.h"
#include "workmemory/WorkMemoryTimeScope.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace ph::chat::ContextBlocks {

namespace {

using intelligence::graphemeLeft;
using intelligence::graphemeLength;
using workmemory::WorkMemorySurfaceClass;
using Meeting = ChatSelectionInput::Meeting;
using Person = ChatSelectionInput::Person;

constexpr double kDay = 86400;

QString local()
{
    return QStringLiteral("local");
}

// Rounds down to the millisecond instead of towards zero, so times before the epoch behave like
// later ones: -0.0005 seconds becomes -1 ms, not 0.
QDateTime at(double seconds, const QTimeZone &zone)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(seconds * 1000.0)), zone);
}

double secondsOf(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

// Midnight is resolved in the given zone, so the span between two day starts follows the zone's
// clock changes and can be 23 or 25 hours.
double dayStart(const QDate &day, const QTimeZone &zone)
{
    return secondsOf(QDateTime(day, QTime(0, 0), zone));
}

// Trims spaces and tabs only (not line breaks).
QString trimSpaces(const QString &text)
{
    return intelligence::trimSpacesAndTabs(text);
}

// Adds a plain "s" for every count but 1, zero included ("0 meetings"), so the word passed in must
// have a regular plural.
QString plural(qsizetype count, const char *word)
{
    return QString::number(count) + u' ' + QLatin1StringView(word) + (count == 1 ? QString() : QStringLiteral("s"));
}

// Leaves the date out when the zone cannot place it, so the title still reads as a sentence.
QString meetingTitle(const Meeting &meeting, const QTimeZone &zone)
{
    if (const auto date = shortDate(meeting.date, zone))
        return QStringLiteral("Your meeting on ") + *date + QStringLiteral(": ") + meeting.title;
    return QStringLiteral("Your meeting: ") + meeting.title;
}

// Adds a line only for the details that are present, so a meeting with none of them gives an empty
// string. meetingBlock relies on that to leave such a meeting out.
QString meetingText(const Meeting &meeting)
{
    QStringList lines;
    if (!meeting.attendees.isEmpty())
        lines.append(QStringLiteral("Attendees: ") + meeting.attendees.join(QStringLiteral(", ")));
    if (!meeting.actionItems.isEmpty()) {
        lines.append(QStringLiteral("Action items:"));
        for (const auto &item : meeting.actionItems) {
            // Owner and due date are free text, so a value of only spaces or tabs is treated like
            // a missing one and gets the same placeholder.
            const QString owner = trimSpaces(item.owner.value_or(QString()));
            const QString due = trimSpaces(item.due.value_or(QString()));
            lines.append(QStringLiteral("  - ") + (owner.isEmpty() ? QStringLiteral("Unspecified") : owner)
                         + QStringLiteral(": ") + item.task + QStringLiteral(" (due: ")
                         + (due.isEmpty() ? QStringLiteral("not set") : due) + u')');
        }
    }
    if (!meeting.systems.isEmpty())
        lines.append(QStringLiteral("Already using: ") + meeting.systems.join(QStringLiteral(", ")));
    if (!meeting.summary.isEmpty())
        lines.append(meeting.summary);
    // A count of zero is left out just like an unknown one.
    if (meeting.competitorMentions && *meeting.competitorMentions >= 1)
        lines.append(QStringLiteral("Competitor mentions: ") + QString::number(*meeting.competitorMentions));
    if (meeting.screenAround && !meeting.screenAround->isEmpty())
        lines.append(QStringLiteral("On screen around this meeting:\n") + *meeting.screenAround);
    return lines.join(u'\n');
}

// The text is passed in, not built here, because meetingPath may add a transcript to it first.
// Empty text gives no block, even if the meeting has a title.
std::optional<ChatContextBlock> meetingBlock(const Meeting &meeting, const QString &text, const QTimeZone &zone)
{
    if (text.isEmpty())
        return std::nullopt;
    return ChatContextBlock {local(), sourceIdentifier(meeting.id), meetingTitle(meeting, zone), text};
}

// The sort is stable, so meetings with the same date keep their input order. The last-call case
// depends on this order, as it keeps just the front element.
void sortNewestFirst(QList<Meeting> &meetings)
{
    std::stable_sort(meetings.begin(), meetings.end(),
                     [](const Meeting &a, const Meeting &b) { return a.date > b.date; });
}

// People by number of appearances, most first (stable).
QList<Person> byAppearances(QList<Person> people)
{
    std::stable_sort(people.begin(), people.end(),
                     [](const Person &a, const Person &b) { return a.appearances.size() > b.appearances.size(); });
    return people;
}

// Always gives a block, so a question about who was met gets an explicit "nobody yet" instead of
// silence.
ChatContextBlock rosterBlock(const QList<Person> &people, const QTimeZone &zone)
{
    const QString title = QStringLiteral("People you have met");
    if (people.isEmpty())
        return {local(), QStringLiteral("person-roster"), title,
                QStringLiteral("No people have been captured from your meetings yet.")};
    QList<Person> sorted = people;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Most meetings first; equal counts are ordered by name, ignoring case, so the list does not
    // depend on the order people were stored in.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Person &a, const Person &b) {
        if (a.appearances.size() != b.appearances.size())
            return a.appearances.size() > b.appearances.size();
        return collator.compare(a.name, b.name) < 0;
    });
    QStringList lines;
    for (const Person &person : sorted) {
        QString line = person.name + QStringLiteral(": ") + plural(person.appearances.size(), "meeting");
        if (!person.appearances.isEmpty()) {
            // The appearances are not assumed to be in date order, so the whole list is scanned
            // for the latest one.
            double latest = person.appearances.front().date;
            for (const auto &appearance : person.appearances)
                latest = std::max(latest, appearance.date);
            if (const auto date = shortDate(latest, zone))
                line += QStringLiteral(", last seen ") + *date;
        }
        if (person.role && !person.role->isEmpty())
            line += QStringLiteral(", ") + *person.role;
        lines.append(line);
    }
    return {local(), QStringLiteral("person-roster"), title, lines.join(u'\n')};
}

ChatContextBlock personBlock(const Person &person, const QTimeZone &zone)
{
    QStringList lines;
    if (person.role && !person.role->isEmpty())
        lines.append(QStringLiteral("Role: ") + *person.role);
    if (person.side && !person.side->isEmpty())
        lines.append(QStringLiteral("Side: ") + *person.side);
    lines.append(QStringLiteral("Met ") + plural(person.appearances.size(), "time"));
    QList<Person::Appearance> appearances = person.appearances;
    if (!appearances.isEmpty()) {
        // The two results are iterators into the list, so both dates must be read before the sort
        // below rearranges it. With a single appearance both point to it, and first and last seen
        // are the same day.
        const auto [earliest, latest] = std::minmax_element(
            appearances.cbegin(), appearances.cend(),
            [](const Person::Appearance &a, const Person::Appearance &b) { return a.date < b.date; });
        if (const auto date = shortDate(earliest->date, zone))
            lines.append(QStringLiteral("First seen: ") + *date);
        if (const auto date = shortDate(latest->date, zone))
            lines.append(QStringLiteral("Last seen: ") + *date);
    }
    lines.append(QStringLiteral("Meetings:"));
    std::stable_sort(appearances.begin(), appearances.end(),
                     [](const Person::Appearance &a, const Person::Appearance &b) { return a.date > b.date; });
    for (const auto &appearance : appearances)
        lines.append(QStringLiteral("  - ") + shortDate(appearance.date, zone).value_or(QStringLiteral("unknown date"))
                     + QStringLiteral(": ") + appearance.meetingTitle);
    return {local(), sourceIdentifier(QStringLiteral("person-") + person.name), QStringLiteral("Who is ") + person.name,
            lines.join(u'\n')};
}

// Tells the reader that nothing matched and offers names to choose from, so the question is not
// left without any person context.
ChatContextBlock notFoundBlock(const QList<Person> &people)
{
    QString text = QStringLiteral("No specific person from your meetings matches this question.");
    if (people.isEmpty()) {
        text += QStringLiteral(" No people have been captured from your meetings yet.");
    } else {
        QStringList names;
        // The list is capped at 15 names, those met most often first. The minimum is needed
        // because first() must not be asked for more elements than the list holds.
        for (const Person &person : byAppearances(people).first(std::min<qsizetype>(15, people.size())))
            names.append(person.name);
        text += QStringLiteral("\nPeople captured from your meetings: ") + names.join(QStringLiteral(", "));
    }
    return {local(), QStringLiteral("person-not-found"), QStringLiteral("No match"), text};
}

QList<ChatContextBlock> personPath(const QString &question, const ChatSelectionInput &input, const QTimeZone &zone)
{
    const QString lower = question.toLower();
    for (const char *phrase :
         {"who have i met", "who do i meet", "met with the most", "most meetings", "meet with the most"}) {
        if (lower.contains(QLatin1StringView(phrase)))
            return {rosterBlock(input.people, zone)};
    }
    QStringList names;
    for (const Person &person : input.people)
        names.append(person.name);
    // Only a single match is acted on. No match and several matches both end in the not-found
    // block, so an ambiguous name is not settled by guessing.
    const QStringList matched = Intent::matchedNames(question, names);
    if (matched.size() == 1) {
        const auto person = std::find_if(input.people.cbegin(), input.people.cend(),
                                         [&](const Person &each) { return each.name == matched.front(); });
        if (person != input.people.cend()) {
            QList<ChatContextBlock> blocks {personBlock(*person, zone)};
            // Collecting the ids in a set and then walking the stored meetings gives one block per
            // stored meeting, even when a person has two appearances with the same meeting id. Ids
            // without a stored meeting drop out.
            QSet<QString> meetingIds;
            for (const auto &appearance : person->appearances)
                meetingIds.insert(appearance.meetingId);
            QList<Meeting> meetings;
            for (const Meeting &meeting : input.meetings) {
                if (meetingIds.contains(meeting.id))
                    meetings.append(meeting);
            }
            sortNewestFirst(meetings);
            for (const Meeting &meeting : meetings) {
                if (auto block = meetingBlock(meeting, meetingText(meeting), zone))
                    blocks.append(*block);
            }
            return blocks;
        }
    }
    return {notFoundBlock(input.people)};
}

// Filters the events by the window the question names, or keeps them all when it names none, then
// ranks them so that the most relevant come first for packing.
QList<ChatContextBlock> calendarPath(const QString &question, const ChatSelectionInput &input, const QDateTime &now,
                                     const QTimeZone &zone)
{
    const auto window = calendarWindow(question, now, zone);
    QList<ChatSelectionInput::CalendarEvent> events;
    for (const auto &event : input.calendarEvents) {
        // The window is half open: an event at exactly midnight belongs to the day that starts
        // then, not to the one that ends.
        if (!window || (event.date >= window->first && event.date < window->second))
            events.append(event);
    }
    const double reference = secondsOf(now);
    const Intent::CalendarTimeScope scope = Intent::calendarTimeScope(question);
    std::stable_sort(events.begin(), events.end(), [&](const auto &a, const auto &b) {
        const bool aAhead = a.date >= reference;
        const bool bAhead = b.date >= reference;
        // When the question looks forward or back, the side of now counts before the distance.
        // With now at 1000 and events at 900 and 1300, an upcoming question puts 1300 first
        // although 900 is nearer; without a direction 900 comes first. An event at exactly now
        // counts as ahead.
        if (aAhead != bAhead && scope != Intent::CalendarTimeScope::Any)
            return scope == Intent::CalendarTimeScope::Upcoming ? aAhead : bAhead;
        const double aDistance = std::abs(a.date - reference);
        const double bDistance = std::abs(b.date - reference);
        if (aDistance != bDistance)
            return aDistance < bDistance;
        // The id settles events equally far from now, so the order does not depend on how the
        // input was sorted.
        return a.id < b.id;
    });
    QList<ChatContextBlock> blocks;
    for (const auto &event : events) {
        if (event.title.isEmpty() && event.attendees.isEmpty())
            continue;
        const QString line = eventLine(event.title, event.date, zone);
        QString text = line;
        if (!event.attendees.isEmpty())
            text += QStringLiteral("\nAttendees: ") + event.attendees.join(QStringLiteral(", "));
        // The line is both the title and the start of the text, so its characters count twice in
        // the block's cost.
        blocks.append({local(), sourceIdentifier(event.id), line, text});
    }
    return blocks;
}

// A missing key is looked up as an empty string, so a record without a company matches only if the
// set itself holds an empty key.
bool hasKey(const QSet<QString> &keys, const std::optional<QString> &key)
{
    return keys.contains(key.value_or(QString()));
}

// Narrows the meetings by company and time, adds the threads, and lets assemble weigh both against
// work memory. The company set and the last-call flag, once worked out, steer most later choices:
// which records pass, how large the budget is and whether personal captures are dropped.
QList<ChatContextBlock> meetingPath(const QString &question, ChatIntent intent, const ChatSelectionInput &input,
                                    int budget, const QDateTime &now, const QTimeZone &zone,
                                    const std::optional<QString> &previousScopedQuestion)
{
    QSet<QString> companies;
    for (const QString &key : Intent::matchedCompanies(question, input.companies))
        companies.insert(key);
    // A company named in the question wins. Only without one is a phrase such as "they" resolved
    // to a company, and the other kinds of referent change nothing here.
    if (companies.isEmpty()) {
        const Referent referent = resolveReferent(question, input, zone);
        if (referent.kind == Referent::Kind::Company)
            companies.insert(referent.value);
    }
    // The question's own time phrase takes precedence; the earlier question's is used only when
    // this one has none, so a follow-up stays within the period under discussion.
    auto scope = timeScope(question, now, zone);
    if (!scope && previousScopedQuestion)
        scope = timeScope(*previousScopedQuestion, now, zone);

    QList<Meeting> meetings;
    for (const Meeting &meeting : input.meetings) {
        if (!companies.isEmpty() && !hasKey(companies, meeting.companyKey))
            continue;
        // A question about the present ignores the time window, including one carried over from
        // the earlier question. The company filter above still applies to it.
        if (scope && !Intent::asksAboutPresent(question)
            && (meeting.date < scope->first || meeting.date >= scope->second))
            continue;
        meetings.append(meeting);
    }
    // A company filter turns the last-call handling off, so such a question gets all matching
    // meetings without transcripts and keeps the normal budget.
    const bool lastCall = companies.isEmpty()
        && (Intent::asksAboutLastCall(question)
            || (previousScopedQuestion && Intent::asksAboutLastCall(*previousScopedQuestion)));
    sortNewestFirst(meetings);
    // Must come after the sort, since it keeps the front element as the newest meeting that passed
    // the filters.
    if (lastCall && meetings.size() > 1)
        meetings = meetings.first(1);

    QList<ChatContextBlock> primary;
    for (const Meeting &meeting : meetings) {
        QString text = meetingText(meeting);
        // Only the last call carries its transcript, which stands alone when the meeting has no
        // other details.
        if (lastCall && meeting.transcript && !meeting.transcript->isEmpty()) {
            text = text.isEmpty() ? *meeting.transcript
                                  : text + QStringLiteral("\n\nWhat was actually said:\n") + *meeting.transcript;
        }
        if (auto block = meetingBlock(meeting, text, zone))
            primary.append(*block);
    }
    // Threads follow the meetings in the list, so they are packed from what the meetings leave.
    // The time window is not applied to them.
    for (const auto &thread : input.threads) {
        if (!companies.isEmpty() && !hasKey(companies, thread.companyKey))
            continue;
        if (!thread.text.isEmpty())
            primary.append({local(), sourceIdentifier(thread.id), shortTitle(thread.text, 60), thread.text});
    }
    const bool dropPersonal
        = intent == ChatIntent::DealRecall || intent == ChatIntent::Comparative || !companies.isEmpty();
    const QList<ChatContextBlock> screen = workMemoryBlocks(input, now, zone, dropPersonal);
    // The limit is raised because a transcript shares one block with its meeting, and pack drops a
    // block whole if it does not fit. A budget of 3000 becomes 6000 here; a caller's larger budget
    // is kept.
    const int limit = lastCall ? std::max(budget, kLastCallBudget) : budget;
    // Screen blocks also lead when the question has no recognised intent and no company, provided
    // there are captures to show.
    const bool workMemoryFirst = Intent::isActivityQuestion(question)
        || (intent == ChatIntent::None && companies.isEmpty() && !input.workMemory.isEmpty());
    return assemble(primary, screen, limit, workMemoryFirst);
}

// The meeting windows of the moment brief, from the meetings that ended.
QList<intelligence::MomentWindow::Meeting> momentMeetings(const ChatSelectionInput &input)
{
    QList<intelligence::MomentWindow::Meeting> windows;
    for (const Meeting &meeting : input.meetings) {
        // A meeting without an end time has no window, so it cannot tell which call a capture
        // belongs to.
        if (meeting.endedAt)
            windows.append({meeting.id, meeting.date, *meeting.endedAt, meeting.callKind});
    }
    return windows;
}

// Names the one known company a capture belongs to, or none. The host is the stronger evidence and
// is tried first; the title is a fallback for customer meetings and research. Any ambiguity gives
// no account, so a capture is not labelled with a wrong one.
std::optional<KnownCompany> captureAccount(const ChatSelectionInput::Capture &capture,
                                           const QList<KnownCompany> &companies, WorkMemorySurfaceClass surface,
                                           const std::optional<QString> &meetingKind)
{
    if (companies.isEmpty())
        return std::nullopt;
    const QString host = trimSpaces(capture.domain.value_or(QString())).toLower();
    const intelligence::MomentClass moment = intelligence::classifyMoment(surface, meetingKind);
    if (moment == intelligence::MomentClass::Personal)
        return std::nullopt;
    const bool researchLike
        = moment == intelligence::MomentClass::CustomerMeeting || moment == intelligence::MomentClass::Research;
    // A host of "newtab" is handled like a missing one, which leaves only the title to go by.
    if (!host.isEmpty() && host != u"newtab") {
        QList<KnownCompany> candidates;
        for (const KnownCompany &company : companies) {
            const QString key = company.key.toLower();
            // Only keys that contain a dot are compared with hosts. The added dot keeps matches on
            // label boundaries: for the key "example.com" the host "app.example.com" matches and
            // "myexample.com" does not.
            if (key.contains(u'.') && (host == key || host.endsWith(u'.' + key)))
                candidates.append(company);
        }
        if (candidates.size() == 1)
            return candidates.front();
        // Several matching keys are ambiguous and end the search. No matching key goes on to the
        // title, but only in a customer meeting or research.
        if (candidates.size() > 1 || !researchLike)
            return std::nullopt;
    } else if (!researchLike) {
        return std::nullopt;
    }
    const QStringList keys = Intent::matchedCompanies(capture.title, companies);
    if (keys.size() != 1)
        return std::nullopt;
    for (const KnownCompany &company : companies) {
        if (company.key == keys.front())
            return company;
    }
    return std::nullopt;
}

// Compares calendar days in the zone before counting hours, so a capture from 23:00 is "yesterday"
// at 01:00 although two hours have passed.
QString whenText(double capturedAt, const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    const QDate day = at(capturedAt, zone).date();
    if (day == today)
        return QStringLiteral("today");
    if (day == today.addDays(-1))
        return QStringLiteral("yesterday");
    // Counts whole 24-hour spans: a capture 5 days and 3 hours old gives 5. A capture dated on a
    // later day than now gives a negative number and reads "recently".
    const double days = std::floor((secondsOf(now) - capturedAt) / kDay);
    if (days < 1)
        return QStringLiteral("recently");
    return QString::number(qint64(days)) + QStringLiteral(" days ago");
}

// Puts the context into the title and leaves the snippet untouched as the text. The title reads
// like "Plan (Browser, example.com, yesterday) [account: North]", where the domain and the
// bracketed label appear only when known.
std::optional<ChatContextBlock> captureBlock(const ChatSelectionInput::Capture &capture,
                                             const ChatSelectionInput &input,
                                             const QList<intelligence::MomentWindow::Meeting> &windows,
                                             const QDateTime &now, const QTimeZone &zone)
{
    if (capture.snippet.isEmpty())
        return std::nullopt;
    QString where = capture.appName;
    if (capture.domain)
        where += QStringLiteral(", ") + *capture.domain;
    // The window is looked up at the time of the capture, not at now, so the account is judged by
    // the call that was going on when the screen was seen.
    const auto window = intelligence::MomentWindow::current(windows, capture.capturedAt);
    const std::optional<QString> meetingKind = window ? window->kind : std::nullopt;
    const WorkMemorySurfaceClass surface = workmemory::classifySurface(capture.domain, capture.appName);
    QString label = surface == WorkMemorySurfaceClass::Unclassified ? QString() : workmemory::surfaceClassText(surface);
    // An unclassified surface has no text of its own, so the account then gets the word "account"
    // in front; otherwise it follows the surface text.
    if (const auto account = captureAccount(capture, input.companies, surface, meetingKind))
        label = label.isEmpty() ? QStringLiteral("account: ") + account->name
                                : label + QStringLiteral(": ") + account->name;
    QString title = capture.title + QStringLiteral(" (") + where + QStringLiteral(", ")
        + whenText(capture.capturedAt, now, zone) + u')';
    if (!label.isEmpty())
        title += QStringLiteral(" [") + label + u']';
    return ChatContextBlock {QStringLiteral("screen"), sourceIdentifier(QStringLiteral("screen-") + capture.id), title,
                             capture.snippet};
}

} // namespace

// Person and calendar questions keep personal captures and let the screen blocks lead only for
// activity questions. The earlier scoped question matters only to the meeting path.
QList<ChatContextBlock> build(const QString &question, ChatIntent intent, const ChatSelectionInput &input, int budget,
                              const QDateTime &now, const QTimeZone &zone,
                              const std::optional<QString> &previousScopedQuestion)
{
    if (intent == ChatIntent::Person || intent == ChatIntent::Calendar) {
        const QList<ChatContextBlock> primary = intent == ChatIntent::Person ? personPath(question, input, zone)
                                                                             : calendarPath(question, input, now, zone);
        return assemble(primary, workMemoryBlocks(input, now, zone, false), budget,
                        Intent::isActivityQuestion(question));
    }
    return meetingPath(question, intent, input, budget, now, zone, previousScopedQuestion);
}

// Keeps the length and order of the input: a citation whose key is unknown, or whose block has an
// empty title, is passed through as it is.
QStringList resolveCitations(const QStringList &citations, const QList<ChatContextBlock> &blocks)
{
    QHash<QString, QString> titles;
    for (const ChatContextBlock &block : blocks) {
        const QString key = block.citationKey();
        if (!titles.contains(key))
            titles.insert(key, block.title);
    }
    QStringList resolved;
    resolved.reserve(citations.size());
    for (const QString &citation : citations) {
        const QString title = titles.value(citation);
        resolved.append(title.isEmpty() ? citation : title);
    }
    return resolved;
}

// Prefers the newest meeting that has a company, even when a newer one without a company exists.
// Without any such meeting, the title and date of the newest one are returned as a label to ask
// back with. A last-call question is excluded because meetingPath handles it by itself.
Referent resolveReferent(const QString &question, const ChatSelectionInput &input, const QTimeZone &zone)
{
    if (!Intent::refersToEarlierContext(question) || Intent::asksAboutLastCall(question))
        return {};
    const Meeting *newestWithCompany = nullptr;
    const Meeting *newest = nullptr;
    for (const Meeting &meeting : input.meetings) {
        if (meeting.companyKey && (!newestWithCompany || meeting.date > newestWithCompany->date))
            newestWithCompany = &meeting;
        // The strict comparison keeps the first of several meetings with the same date.
        if (!newest || meeting.date > newest->date)
            newest = &meeting;
    }
    if (newestWithCompany)
        return {Referent::Kind::Company, *newestWithCompany->companyKey};
    if (!newest)
        return {Referent::Kind::NoMeetings, {}};
    const QString title = trimSpaces(newest->title);
    if (title.isEmpty())
        return {Referent::Kind::NoMeetings, {}};
    const auto date = shortDate(newest->date, zone);
    return {Referent::Kind::Clarify, date ? title + QStringLiteral(" (") + *date + u')' : title};
}

// The order built here is the order of preference when space is short: the moment, the notes, the
// digest, then single captures. Parts with nothing to say add no block.
QList<ChatContextBlock> workMemoryBlocks(const ChatSelectionInput &input, const QDateTime &now, const QTimeZone &zone,
                                         bool dropPersonal)
{
    QList<ChatContextBlock> blocks;
    const double reference = secondsOf(now);
    const QList<intelligence::MomentWindow::Meeting> windows = momentMeetings(input);

    intelligence::MomentBrief::Input brief;
    brief.now = reference;
    brief.meetings = windows;
    for (const Meeting &meeting : input.meetings) {
        // The first title of an id is kept if the input holds that id twice, which matches the
        // lookup below that also takes the first meeting.
        if (!brief.meetingTitles.contains(meeting.id))
            brief.meetingTitles.insert(meeting.id, meeting.title);
    }
    const ChatSelectionInput::Capture *newestCapture = nullptr;
    for (const auto &capture : input.workMemory) {
        if (!newestCapture || capture.capturedAt > newestCapture->capturedAt)
            newestCapture = &capture;
    }
    // The newest capture stands for the current screen only if it is at most 300 seconds old. One
    // stamped later than now is ignored as well.
    if (newestCapture && reference - newestCapture->capturedAt >= 0 && reference - newestCapture->capturedAt <= 300) {
        brief.surface = workmemory::classifySurface(newestCapture->domain, newestCapture->appName);
        brief.screenLabel = newestCapture->domain ? *newestCapture->domain : newestCapture->appName;
    }
    if (const auto current = intelligence::MomentWindow::current(windows, reference)) {
        const auto meeting = std::find_if(input.meetings.cbegin(), input.meetings.cend(),
                                          [&](const Meeting &each) { return each.id == current->id; });
        if (meeting != input.meetings.cend()) {
            brief.attendees = meeting->attendees;
            if (meeting->companyKey) {
                for (const KnownCompany &company : input.companies) {
                    if (company.key == *meeting->companyKey) {
                        brief.account = company.name;
                        break;
                    }
                }
                // Every thread of the meeting's company becomes a commitment. The meeting has a
                // key at this point, so threads without a company cannot match.
                for (const auto &thread : input.threads) {
                    if (thread.companyKey == meeting->companyKey)
                        brief.commitments.append(thread.text);
                }
            }
        }
    }
    if (auto moment = intelligence::momentContextBlock(brief))
        blocks.append(*moment);
    if (auto notes = intelligence::aideNotesContextBlock(input.aideNotes.value_or(QString())))
        blocks.append(*notes);
    if (input.workMemoryDigest && !input.workMemoryDigest->isEmpty())
        blocks.append({QStringLiteral("screen"), QStringLiteral("screen-digest"),
                       QStringLiteral("What you had open, in order"), *input.workMemoryDigest});
    int taken = 0;
    for (const auto &capture : input.workMemory) {
        // Captures are taken in input order, not by date, so the caller's ranking decides which
        // three are used.
        if (taken == 3)
            break;
        if (dropPersonal
            && workmemory::classifySurface(capture.domain, capture.appName) == WorkMemorySurfaceClass::Personal)
            continue;
        // Counted before the block is built, so a capture with an empty snippet uses up one of the
        // three places. A skipped personal capture does not.
        ++taken;
        if (auto block = captureBlock(capture, input, windows, now, zone))
            blocks.append(*block);
    }
    return blocks;
}

// The calendar's zone is replaced by the caller's, so that "yesterday" here has the same day
// boundaries as in the rest of the builder.
std::optional<std::pair<double, double>> timeScope(const QString &question, const QDateTime &now, const QTimeZone &zone)
{
    workmemory::WorkMemoryCalendar calendar = workmemory::WorkMemoryCalendar::current();
    calendar.zone = zone;
    const auto scope = workmemory::WorkMemoryTimeScope::parse(question, now, calendar);
    if (!scope)
        return std::nullopt;
    return std::pair {secondsOf(scope->start), secondsOf(scope->end)};
}

// The source and its id are not counted, so a packed list is somewhat longer than its cost once
// those are written out too.
int cost(const ChatContextBlock &block)
{
    return graphemeLength(block.title) + graphemeLength(block.text);
}

// A block that does not fit is skipped, not cut, and the walk goes on: with a limit of 10 and
// costs 6, 5 and 4 it keeps 6 and 4. Earlier blocks win, so callers must pass the most important
// ones first.
QList<ChatContextBlock> pack(const QList<ChatContextBlock> &blocks, int limit)
{
    QList<ChatContextBlock> kept;
    qint64 total = 0;
    for (const ChatContextBlock &block : blocks) {
        const int blockCost = cost(block);
        if (total + blockCost > limit)
            continue;
        total += blockCost;
        kept.append(block);
    }
    return kept;
}

namespace {

qint64 totalCost(const QList<ChatContextBlock> &blocks)
{
    qint64 total = 0;
    for (const ChatContextBlock &block : blocks)
        total += cost(block);
    return total;
}

// Stops at zero, so a reserve larger than the budget gives the other side no room instead of a
// negative limit.
int remainder(int budget, qint64 used)
{
    return int(std::max<qint64>(0, budget - used));
}

} // namespace

// Divides one budget between the two lists. The favoured list is packed first and the other gets
// what is really left, so unused space is not lost.
QList<ChatContextBlock> assemble(const QList<ChatContextBlock> &primary, const QList<ChatContextBlock> &workMemory,
                                 int budget, bool workMemoryFirst)
{
    if (workMemory.isEmpty())
        return pack(primary, budget);
    if (workMemoryFirst) {
        const QList<ChatContextBlock> screen = pack(workMemory, budget);
        return screen + pack(primary, remainder(budget, totalCost(screen)));
    }
    // The reserve is no larger than what work memory can use. With a budget of 3000 and screen
    // blocks costing 2000, primary may use 1500; if it uses 900, the screen gets 2100. If the
    // screen blocks cost only 400, primary may use 2600.
    const qint64 reserve = std::min<qint64>(kWorkMemoryReserve, totalCost(workMemory));
    const QList<ChatContextBlock> kept = pack(primary, remainder(budget, reserve));
    return kept + pack(workMemory, remainder(budget, totalCost(kept)));
}

QString sourceIdentifier(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // Walks whole code points, so a character stored as two UTF-16 units is judged once and not as
    // two halves.
    for (const char32_t code : text.toUcs4()) {
        const bool allowed = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')
            || (code >= '0' && code <= '9') || code == '.' || code == '_' || code == '-';
        const QChar out = allowed ? QChar(char16_t(code)) : QChar(u'-');
        // Applies to hyphens from the input too, so "a--b" gives "a-b". A hyphen at the start or
        // end stays, and different texts can end up with the same identifier.
        if (out == u'-' && result.endsWith(u'-'))
            continue;
        result.append(out);
    }
    return result;
}

std::optional<QString> shortDate(double seconds, const QTimeZone &zone)
{
    const QDate day = at(seconds, zone).date();
    if (!day.isValid())
        return std::nullopt;
    // Fixed English names keep the blocks the same whatever the system locale is.
    static const char *const months[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QString::number(day.day()) + u' ' + QLatin1StringView(months[day.month() - 1]);
}

QString eventLine(const QString &title, double seconds, const QTimeZone &zone)
{
    if (seconds <= 0)
        return title;
    const auto date = shortDate(seconds, zone);
    if (!date)
        return title;
    const QTime time = at(seconds, zone).time();
    // The title is filled in last, so a "%1" inside it is not taken for a placeholder. Hours and
    // minutes are padded to two digits.
    return QStringLiteral("%1 %2:%3 - %4")
        .arg(*date)
        .arg(time.hour(), 2, 10, QChar(u'0'))
        .arg(time.minute(), 2, 10, QChar(u'0'))
        .arg(title);
}

QString shortTitle(const QString &text, int limit)
{
    const QString trimmed = text.trimmed();
    if (graphemeLength(trimmed) <= limit)
        return trimmed;
    // The dots come on top of the limit, so a title cut at 60 can be 63 characters long.
    return trimSpaces(graphemeLeft(trimmed, limit)) + QStringLiteral("...");
}

// Returns the first phrase that matches, as [start, end) in seconds, so the order of the checks
// matters: "today or tomorrow" gives tomorrow alone.
std::optional<std::pair<double, double>> calendarWindow(const QString &question, const QDateTime &now,
                                                        const QTimeZone &zone)
{
    const QString lower = question.toLower();
    const QDate today = now.toTimeZone(zone).date();
    // Weeks start on Monday. dayOfWeek() runs from 1 for Monday to 7 for Sunday, so on a Wednesday
    // this goes back two days and on a Monday none.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    auto days = [&](const QDate &start, int length) {
        return std::optional(std::pair(dayStart(start, zone), dayStart(start.addDays(length), zone)));
    };
    if (lower.contains(u"tomorrow"))
        return days(today.addDays(1), 1);
    if (lower.contains(u"yesterday"))
        return days(today.addDays(-1), 1);
    if (lower.contains(u"today"))
        return days(today, 1);
    if (lower.contains(u"next week"))
        return days(monday.addDays(7), 7);
    if (lower.contains(u"last week"))
        return days(monday.addDays(-7), 7);
    if (lower.contains(u"this week"))
        return days(monday, 7);
    static const char *const weekdays[]
        = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    for (int index = 0; index < 7; ++index) {
        const QString name = QLatin1StringView(weekdays[index]);
        // Counts the days back to the latest such weekday; adding 7 keeps the value from going
        // negative. On a Wednesday "monday" gives (3 - 1 + 7) % 7 = 2 and "friday" gives (3 - 5 +
        // 7) % 7 = 5.
        const int back = (today.dayOfWeek() - (index + 1) + 7) % 7; // 0 when today is that day
        // Checked before the bare name, which it contains. The two differ only when today is that
        // weekday: "last wednesday" on a Wednesday goes back 7 days, "wednesday" means today.
        if (lower.contains(QStringLiteral("last ") + name))
            return days(today.addDays(-(back == 0 ? 7 : back)), 1);
        if (lower.contains(name))
            return days(today.addDays(-back), 1);
    }
    return std::nullopt;
}

} // namespace ph::chat::ContextBlocks
