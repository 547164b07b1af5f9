#pragma once

// The local context a question carries: blocks about the stored meetings,
// open commitments, calendar events, people and what work memory found,
// chosen by the question's intent and packed under a character budget
// (characters as the user sees them; a block costs its title plus its text).
// Pure functions of their arguments; any thread.

#include "chat/ChatIntent.h"
#include "chat/ChatSelectionInput.h"
#include "records/Chat.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace ph::chat::ContextBlocks {

using records::ChatContextBlock;

// The budget both asking surfaces pass, and the one of a last-call question.
inline constexpr int kBudget = 3000;
inline constexpr int kLastCallBudget = 6000;
inline constexpr int kWorkMemoryReserve = 1500;

// The blocks to send, in order. `zone` decides day boundaries, weekdays and
// the times shown; `previousScopedQuestion` is an earlier question of the
// conversation that named a time or the last call.
QList<ChatContextBlock> build(const QString &question, ChatIntent intent, const ChatSelectionInput &input, int budget,
                              const QDateTime &now, const QTimeZone &zone,
                              const std::optional<QString> &previousScopedQuestion = std::nullopt);

// Each citation "<source>:<sourceId>" of a sent block becomes that block's
// title (the first block of a key; an empty title leaves it as it came).
QStringList resolveCitations(const QStringList &citations, const QList<ChatContextBlock> &blocks);

// Whether a question that says "they" or "the call" points to a meeting.
struct Referent
{
    enum class Kind { Company, Clarify, NoMeetings, NotReferring };
    Kind kind = Kind::NotReferring;
    QString value; // the company key, or the clarifying label
    friend bool operator==(const Referent &, const Referent &) = default;
};
Referent resolveReferent(const QString &question, const ChatSelectionInput &input, const QTimeZone &zone);

// The "screen" blocks: the moment, the work-habit notes, the digest and up to
// three captures (personal ones left out when `dropPersonal`).
QList<ChatContextBlock> workMemoryBlocks(const ChatSelectionInput &input, const QDateTime &now, const QTimeZone &zone,
                                         bool dropPersonal);

// The time window a question's work-memory time phrase names ("yesterday",
// "this morning", "last hour"...), as [start, end) in seconds.
std::optional<std::pair<double, double>> timeScope(const QString &question, const QDateTime &now,
                                                   const QTimeZone &zone);

// Rules the builder uses, open for tests.
int cost(const ChatContextBlock &block);
// Walks the list and keeps every block that still fits under `limit`.
QList<ChatContextBlock> pack(const QList<ChatContextBlock> &blocks, int limit);
QList<ChatContextBlock> assemble(const QList<ChatContextBlock> &primary, const QList<ChatContextBlock> &workMemory,
                                 int budget, bool workMemoryFirst);
// Letters, digits and "._-" kept, every other run one "-": "q1/2024 review" -> "q1-2024-review".
QString sourceIdentifier(const QString &text);
// "3 Mar"; none for a time the zone cannot place.
std::optional<QString> shortDate(double seconds, const QTimeZone &zone);
// "3 Mar 09:05 - Pipeline review"; the title alone for a time of 0 or less.
QString eventLine(const QString &title, double seconds, const QTimeZone &zone);
// Trimmed; past `limit` characters cut, trimmed again and ended with "...".
QString shortTitle(const QString &text, int limit);
// The calendar window a question names ("tomorrow", "last week", "friday"...).
std::optional<std::pair<double, double>> calendarWindow(const QString &question, const QDateTime &now,
                                                        const QTimeZone &zone);

} // namespace ph::chat::ContextBlocks
