#pragma once

// The small rules of a stored meeting's detail: who owns a commitment, which
// buttons a commitment offers, which headlines say nothing, the header's meta
// line, the outcome texts and the proposed export name. Pure functions.

#include "recorder/OrvoMeeting.h"
#include "recorder/OrvoStores.h"

#include <QList>
#include <QString>

namespace ph::meetinglibrary {

// The group an action item falls into by its owner.
enum class OwnerGroup { Mine, Others, Unassigned };

// "you", "me", "i", "us", "we", "your team" (any case, spaces and tabs
// around) are the user's; any other non-blank owner is someone else's.
OwnerGroup ownerGroup(const std::optional<QString> &owner);
// "My commitments", "Other people’s commitments", "Unassigned".
QString ownerGroupTitle(OwnerGroup group);

// The verdicts a row in this state offers, left to right.
QList<recorder::OrvoCommitmentVerdict> verdictButtons(recorder::OrvoCommitmentState state);
// "Accept", "Dismiss", "Done", "Undo".
QString verdictTitle(recorder::OrvoCommitmentVerdict verdict);
// The design kit's symbol of the verdict's button.
QString verdictSymbol(recorder::OrvoCommitmentVerdict verdict);
// The text names a verdict ("accept", ...); none otherwise.
std::optional<recorder::OrvoCommitmentVerdict> verdictFromText(const QString &text);

// "nothing was transcribed" in any case, or a label that holds " min · " or
// " sec · ": not worth showing as the summary's headline.
bool isPlaceholderHeadline(const QString &headline);

// "Tue, Mar 12, 3:05 PM · 12m 03s · Zoom", in the locale's wording.
QString metaLine(const recorder::OrvoMeeting &meeting);

// "meeting-2026-03-12.txt": the start's calendar date in UTC.
QString exportFileName(const recorder::OrvoMeeting &meeting);

// The outcome of a summary regeneration as the header shows it.
enum class RegenerationResult { Rewritten, Refused, Skipped, WriteFailed };
QString regenerationText(RegenerationResult result, const QString &reason);

} // namespace ph::meetinglibrary
