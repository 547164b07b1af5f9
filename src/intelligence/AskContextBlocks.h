#pragma once

// The context blocks the assistant's questions carry from meeting
// intelligence: what is happening right now (the moment brief, only during a
// meeting) and how the user works (the work-habit notes), as blocks of the
// chat's local context (source "screen"). Pure functions.

#include "intelligence/MomentBrief.h"
#include "records/Chat.h"

#include <QString>

#include <optional>

namespace ph::intelligence {

// The brief as text: the happening and each line that matters followed by its
// evidence in parentheses, and "With: " and the people, from the calendar.
QString renderMomentBrief(const MomentBrief &brief);

// "What is happening right now": only while a meeting is under way and the
// brief says something.
std::optional<records::ChatContextBlock> momentContextBlock(const MomentBrief::Input &input);

// "What you work in, learned from your own activity": the work-habit text
// when it is not empty.
std::optional<records::ChatContextBlock> aideNotesContextBlock(const QString &workHabits);

} // namespace ph::intelligence
