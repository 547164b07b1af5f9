#pragma once

// One entry of a conversation in memory, the earlier turns sent back as
// history, and the saved form of a turn.

#include "records/Chat.h"

#include <QList>
#include <QUuid>

#include <variant>

namespace ph::chat {

struct ChatTurn
{
    QUuid id = QUuid::createUuid();
    std::variant<QString, records::ChatAnswer> kind; // the user's question, or an answer

    bool isUser() const { return kind.index() == 0; }
    QString text() const { return isUser() ? std::get<0>(kind) : std::get<1>(kind).text; }

    // Saving keeps the id; loading makes a new one. Asks remaining and
    // grounded are not kept.
    records::ChatStoredTurn stored() const;
    static ChatTurn fromStored(const records::ChatStoredTurn &turn);
};

// The last `limit` turns, each trimmed and cut to 3000 characters; empty ones
// give nothing (after the limit is applied).
QList<records::ChatTurnPayload> history(const QList<ChatTurn> &turns, int limit);

inline constexpr int kHistoryLimit = 20;
inline constexpr int kHistoryTurnLength = 3000;

} // namespace ph::chat
