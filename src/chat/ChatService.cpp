#include "chat/ChatService.h"

#include "records/KnowledgeEndpoints.h"

#include <QTimeZone>

namespace ph::chat {

QString currentTimeZoneName()
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

records::ChatRequest makeChatRequest(const QString &question, ChatIntent intent,
                                     const QList<records::ChatContextBlock> &blocks,
                                     const QList<records::ChatTurnPayload> &turns)
{
    return {question, Intent::wireName(intent), blocks, turns, currentTimeZoneName()};
}

void ChatService::ask(const records::ChatRequest &request, QObject *context, Done done) const
{
    m_networkClient.request<records::ChatAnswer>(
        records::KnowledgeEndpoints::chat(request), context,
        [done = std::move(done)](const APIResult<records::ChatAnswer> &result) {
            if (result)
                return done(*result);
            if (result.error().isHttpError(429))
                return done(ChatServiceError {RateLimited {}});
            done(ChatServiceError {result.error()});
        });
}

} // namespace ph::chat
