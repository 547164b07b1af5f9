/*
 * Turns a stored meeting's values into the words, button lists and file name its detail shows.
 * Nothing here keeps state between calls, so the functions can be called in any order. A
 * commitment takes two separate paths: its owner text picks a group and then that group's title,
 * while its state picks the verdicts, each of which has its own title and symbol.
 */
#include "meetinglibrary/DetailRules.h"

#include <QLocale>

namespace ph::meetinglibrary {

using recorder::OrvoCommitmentState;
using recorder::OrvoCommitmentVerdict;

namespace {

// Spaces and tabs only: a line break inside an owner is part of it.
QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Text of blanks alone ends with begin equal to end, so the second loop does not run and the
    // result is empty.
    while (begin < end && (text.at(begin) == u' ' || text.at(begin) == u'\t'))
        ++begin;
    while (end > begin && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

OwnerGroup ownerGroup(const std::optional<QString> &owner)
{
    // A missing owner and a blank one both end up as Unassigned.
    const QString trimmed = trimmedSpacesAndTabs(owner.value_or(QString()));
    if (trimmed.isEmpty())
        return OwnerGroup::Unassigned;
    static const QStringList mine {QStringLiteral("you"), QStringLiteral("me"), QStringLiteral("i"),
                                   QStringLiteral("us"),  QStringLiteral("we"), QStringLiteral("your team")};
    // The whole trimmed text must match: " Your Team" is Mine, but "me and Ann" is Others.
    return mine.contains(trimmed.toLower()) ? OwnerGroup::Mine : OwnerGroup::Others;
}

QString ownerGroupTitle(OwnerGroup group)
{
    // Without a default label, a compiler that checks enum switches can point out a group added
    // later without a title.
    switch (group) {
    case OwnerGroup::Mine: return QStringLiteral("My commitments");
    case OwnerGroup::Others: return QStringLiteral("Other people\u2019s commitments");
    case OwnerGroup::Unassigned: return QStringLiteral("Unassigned");
    }
    return {};
}

QList<OrvoCommitmentVerdict> verdictButtons(OrvoCommitmentState state)
{
    switch (state) {
    case OrvoCommitmentState::Candidate: return {OrvoCommitmentVerdict::Accept, OrvoCommitmentVerdict::Dismiss};
    case OrvoCommitmentState::Open:
        return {OrvoCommitmentVerdict::Complete, OrvoCommitmentVerdict::Dismiss, OrvoCommitmentVerdict::Undo};
    case OrvoCommitmentState::Handled: return {OrvoCommitmentVerdict::Undo};
    }
    return {};
}

QString verdictTitle(OrvoCommitmentVerdict verdict)
{
    switch (verdict) {
    case OrvoCommitmentVerdict::Accept: return QStringLiteral("Accept");
    case OrvoCommitmentVerdict::Dismiss: return QStringLiteral("Dismiss");
    case OrvoCommitmentVerdict::Complete: return QStringLiteral("Done");
    case OrvoCommitmentVerdict::Undo: return QStringLiteral("Undo");
    }
    return {};
}

QString verdictSymbol(OrvoCommitmentVerdict verdict)
{
    switch (verdict) {
    case OrvoCommitmentVerdict::Accept: return QStringLiteral("checkmark");
    case OrvoCommitmentVerdict::Dismiss: return QStringLiteral("xmark");
    case OrvoCommitmentVerdict::Complete: return QStringLiteral("checkmark.circle");
    case OrvoCommitmentVerdict::Undo: return QStringLiteral("arrow.uturn.backward");
    }
    return {};
}

std::optional<OrvoCommitmentVerdict> verdictFromText(const QString &text)
{
    // The recorder's own parser decides which texts count, so no second list of names has to be
    // kept in step here.
    const QList<OrvoCommitmentVerdict> verdicts = recorder::verdictsFromRawValues({text});
    if (verdicts.isEmpty())
        return std::nullopt;
    return verdicts.first();
}

bool isPlaceholderHeadline(const QString &headline)
{
    // "12 Min · Zoom" matches through its lower-case form, while "12 min" alone does not: the
    // separator has to follow.
    const QString lower = headline.toLower();
    return lower == QLatin1String("nothing was transcribed") || lower.contains(QStringLiteral(" min \u00B7 "))
        || lower.contains(QStringLiteral(" sec \u00B7 "));
}

QString metaLine(const recorder::OrvoMeeting &meeting)
{
    const QLocale locale;
    // Abbreviated weekday and month, the day, the hour with its AM/PM marker
    // where the locale has one, and the minute.
    const QString time = locale.amText().isEmpty() ? QStringLiteral("HH:mm") : QStringLiteral("h:mm AP");
    // Converted once, so the date and the time come from the same local moment.
    const QDateTime local = meeting.startedAt.toLocalTime();
    const QString start = locale.toString(local, QStringLiteral("ddd, MMM d, ")) + locale.toString(local.time(), time);
    const QString separator = QStringLiteral(" \u00B7 ");
    return start + separator + meeting.durationText() + separator + meeting.source;
}

QString exportFileName(const recorder::OrvoMeeting &meeting)
{
    // The UTC day can differ from the local one in the meta line: a start at 23:30 on March 12,
    // five hours behind UTC, is named for March 13.
    return QStringLiteral("meeting-") + meeting.startedAt.toUTC().date().toString(Qt::ISODate) + QStringLiteral(".txt");
}

QString regenerationText(RegenerationResult result, const QString &reason)
{
    switch (result) {
    case RegenerationResult::Rewritten: return QStringLiteral("Summary regenerated");
    case RegenerationResult::Refused: return QStringLiteral("Kept the current summary: ") + reason;
    // The reason is the whole text here, so an empty one shows nothing.
    case RegenerationResult::Skipped: return reason;
    case RegenerationResult::WriteFailed: return QStringLiteral("Could not save the new summary");
    }
    return {};
}

} // namespace ph::meetinglibrary
