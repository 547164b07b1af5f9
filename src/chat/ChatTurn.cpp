/*
 * Converts turns between memory and their saved form, and builds the earlier turns that go along
 * with a question. The conversions rely on the variant's first alternative being the user's
 * question and the second an answer, so that order must hold.
 */
#include "chat/ChatTurn.h"

#include "intelligence/CleanupRules.h"

namespace ph::chat {

records::ChatStoredTurn ChatTurn::stored() const
{
    if (isUser())
        return {id, records::ChatStoredTurn::Role::User, std::get<0>(kind), {}, false, false};
    const records::ChatAnswer &answer = std::get<1>(kind);
    return {id,
            records::ChatStoredTurn::Role::Assistant,
            answer.text,
            answer.citations,
            answer.isDecline,
            answer.isStopped};
}

ChatTurn ChatTurn::fromStored(const records::ChatStoredTurn &turn)
{
    // The new id comes from the member's initialiser; turn.id is not read.
    ChatTurn result;
    if (turn.role == records::ChatStoredTurn::Role::User) {
        result.kind = turn.text;
    } else {
        records::ChatAnswer answer;
        answer.text = turn.text;
        answer.citations = turn.citations;
        answer.isDecline = turn.isDecline;
        answer.isStopped = turn.isStopped;
        result.kind = answer;
    }
    return result;
}

QList<records::ChatTurnPayload> history(const QList<ChatTurn> &turns, int limit)
{
    QList<records::ChatTurnPayload> payloads;
    // Clamped at both ends: a negative limit counts as 0 and gives nothing, and a limit above the
    // size starts at 0. With 25 turns and a limit of 20 the loop starts at index 5.
    const qsizetype first = std::max<qsizetype>(0, turns.size() - std::max(0, limit));
    for (qsizetype index = first; index < turns.size(); ++index) {
        const ChatTurn &turn = turns.at(index);
        const QString text = turn.text().trimmed();
        if (text.isEmpty())
            continue;
        payloads.append({turn.isUser() ? QStringLiteral("user") : QStringLiteral("assistant"),
                         intelligence::graphemeLeft(text, kHistoryTurnLength)});
    }
    return payloads;
}

} // namespace ph::chat
