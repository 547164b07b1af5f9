#pragma once

// The context blocks the assistant's questions carry from meeting
// intelligence: what is happening right now (the moment brief, only during a
// meeting) and how the user works (the work-habit notes). Pure functions.

#include "intelligence/MomentBrief.h"

#include <QString>

#include <optional>

namespace ph::intelligence {

struct AskContextBlock
{
    QString source; // "screen"
    QString sourceId; // "moment", "aide-notes"
    QString title;
    QString text;
    friend bool operator==(const AskContextBlock &, const AskContextBlock &) = default;
};

// The brief as text: the happening and each line that matters followed by its
// evidence in parentheses, and "With: " and the people, from the calendar.
QString renderMomentBrief(const MomentBrief &brief);

// "What is happening right now": only while a meeting is under way and the
// brief says something.
std::optional<AskContextBlock> momentContextBlock(const MomentBrief::Input &input);

// "What you work in, learned from your own activity": the work-habit text
// when it is not empty.
std::optional<AskContextBlock> aideNotesContextBlock(const QString &workHabits);

} // namespace ph::intelligence
