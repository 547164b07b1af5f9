/*
 * Turns the current meetings, screen, attendees, account and commitments into a short brief. The
 * build first picks the meeting under way, then classifies the moment from the screen and that
 * meeting's kind, and the class in turn decides the wording and whether the screen label and the
 * account may appear. Nothing is kept between calls, so equal input gives an equal brief.
 */
#include "intelligence/MomentBrief.h"

#include "intelligence/CleanupRules.h"

#include <array>
#include <utility>

namespace ph::intelligence {

using workmemory::WorkMemorySurfaceClass;

namespace {

// Both directions of the text mapping read this table, so a new class needs a row here: without
// one it is written as "unknown" and cannot be read back.
constexpr std::array<std::pair<MomentClass, const char16_t *>, 5> kTexts {{
    {MomentClass::CustomerMeeting, u"customer meeting"},
    {MomentClass::InternalMeeting, u"internal meeting"},
    {MomentClass::Research, u"research or preparation"},
    {MomentClass::Personal, u"personal or excluded"},
    {MomentClass::Unknown, u"unknown"},
}};

const QString kCalendar = QStringLiteral("calendar");

// The non-blank texts trimmed of spaces and tabs, the first `limit` of them.
QStringList firstTrimmed(const QStringList &texts, int limit)
{
    QStringList kept;
    for (const QString &text : texts) {
        // Blank entries do not use up the limit: with a limit of 2, the texts " ", "a", "b", "c"
        // give "a" and "b".
        if (kept.size() >= limit)
            break;
        const QString trimmed = trimSpacesAndTabs(text);
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept;
}

} // namespace

QString momentClassText(MomentClass moment)
{
    for (const auto &[value, text] : kTexts) {
        if (value == moment)
            return QString::fromUtf16(text);
    }
    return QStringLiteral("unknown");
}

std::optional<MomentClass> momentClassFromText(QStringView text)
{
    for (const auto &[value, name] : kTexts) {
        if (text == QStringView(name))
            return value;
    }
    return std::nullopt;
}

MomentClass classifyMoment(WorkMemorySurfaceClass surface, const std::optional<QString> &meetingKind)
{
    // Tested before the meeting's kind, so that even an "external" meeting leaves a personal or
    // ambient screen Personal.
    if (surface == WorkMemorySurfaceClass::Personal || surface == WorkMemorySurfaceClass::Ambient)
        return MomentClass::Personal;
    const MomentClass fallback
        = surface == WorkMemorySurfaceClass::DealEvidence || surface == WorkMemorySurfaceClass::Learning
        ? MomentClass::Research
        : MomentClass::Unknown;
    // An absent kind equals neither text and so ends at the fallback, as does any other spelling,
    // "External" included.
    if (meetingKind == QLatin1String("external"))
        return MomentClass::CustomerMeeting;
    if (meetingKind == QLatin1String("internal"))
        return MomentClass::InternalMeeting;
    return fallback;
}

std::optional<MomentWindow::Meeting> MomentWindow::current(const QList<Meeting> &meetings, double now)
{
    std::optional<Meeting> chosen;
    for (const Meeting &meeting : meetings) {
        // With meetings at 100 to 200 and 200 to 300, the time 200 belongs to the second alone, so
        // back-to-back meetings never overlap.
        if (!(meeting.startedAt <= now && now < meeting.endedAt))
            continue;
        // At 900, a meeting from 600 to 1200 wins over one from 0 to 3600. The strict comparison
        // is what keeps the first of two equally long ones.
        if (!chosen || meeting.endedAt - meeting.startedAt < chosen->endedAt - chosen->startedAt)
            chosen = meeting;
    }
    return chosen;
}

MomentBrief MomentBrief::build(const Input &input)
{
    MomentBrief brief;
    const std::optional<MomentWindow::Meeting> meeting = MomentWindow::current(input.meetings, input.now);
    brief.moment = classifyMoment(input.surface.value_or(WorkMemorySurfaceClass::Unclassified),
                                  meeting ? meeting->kind : std::nullopt);

    if (meeting) {
        QString text = brief.moment == MomentClass::InternalMeeting ? QStringLiteral("In an internal meeting")
                                                                    : QStringLiteral("In a meeting");
        // A meeting whose id has no title still gives a line, just without the colon and title.
        if (const auto title = input.meetingTitles.constFind(meeting->id); title != input.meetingTitles.constEnd())
            text += QStringLiteral(": ") + *title;
        brief.happening = Line {text, kCalendar};
    } else if (input.screenLabel && !trimSpacesAndTabs(*input.screenLabel).isEmpty()
               && brief.moment != MomentClass::Personal) {
        brief.happening = Line {QStringLiteral("Looking at ") + *input.screenLabel, QStringLiteral("your screen")};
    }

    for (const QString &name : firstTrimmed(input.attendees, kMaxInvolved))
        brief.involved.append(Line {name, kCalendar});

    if (input.account && brief.moment != MomentClass::Personal) {
        if (const QString account = trimSpacesAndTabs(*input.account); !account.isEmpty())
            brief.matters.append(Line {account, QStringLiteral("the account this is about")});
    }
    for (const QString &commitment : firstTrimmed(input.commitments, kMaxCommitments))
        brief.matters.append(Line {commitment, QStringLiteral("open commitment")});
    return brief;
}

} // namespace ph::intelligence
