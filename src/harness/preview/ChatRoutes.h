#pragma once

// The chat and stored-meeting fixture routes: "chat" and the other chat
// routes show the chat preview board in one fixed state over fixture
// conversations; "chat-empty" runs the real chat screen signed out (a
// harness session) with an empty local context; "orvo-detail" shows a fixed
// meeting in the stored-meeting detail. The host has emptied the shared chat
// history in memory before: no thread of the user's shows, and nothing is
// written to the chat folder.

#include "chat/ChatIntent.h"
#include "chat/ChatSelectionInput.h"
#include "chat/ChatTurn.h"
#include "chat/ChatTurnListModel.h"
#include "recorder/OrvoMeeting.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ph::harness {

// A chat board's fixed state: the conversation so far, a question waiting
// for its first word, and the answer still arriving (which wins over the
// waiting question).
struct ChatBoardState
{
    QList<chat::ChatTurn> turns;
    bool isAsking = false;
    std::optional<chat::ChatStreamingTurn> streaming;
};

namespace ChatRouteFixtures {

// The question and its answer, whose citations are the titles of the local
// context blocks the question would be sent with.
QList<chat::ChatTurn> exchange(const QString &answer, const QString &question, chat::ChatIntent intent,
                               const chat::ChatSelectionInput &selection, const QDateTime &now);
QList<chat::ChatTurn> openThreadExchange(const QDateTime &now);
QList<chat::ChatTurn> calendarExchange(const QDateTime &now);
QList<chat::ChatTurn> reviewExchange(const QDateTime &now);
QList<chat::ChatTurn> accountExchange(const QDateTime &now);
// Markdown, coaching, a decline, then a question left unanswered.
QList<chat::ChatTurn> richTurns();
QList<chat::ChatTurn> codeFenceTurns();
// The code-fence answer, complete.
QString codeFenceAnswer();
// Six empty lists and nothing else: the local context of "chat-empty".
const chat::ChatSelectionInput &emptySelection();
// The fixed stored meeting of "orvo-detail" (22 August 2025, 44 minutes).
recorder::OrvoMeeting meeting();
// The board of a chat route; none for "chat-empty", "orvo-detail" and any
// other route (names compare exactly).
std::optional<ChatBoardState> board(const QString &route, const QDateTime &now);

} // namespace ChatRouteFixtures

class ChatRoutes
{
public:
    ChatRoutes() = delete;

    // Opens the route's window; false (nothing opened) for a route that is
    // not a chat route.
    static bool show(const QString &route);
};

} // namespace ph::harness
