#pragma once

// The question over REST (POST "api/chat/"), answered whole. The client's own
// rules apply first (bearer token, one refresh and resend on 401).

#include "chat/ChatIntent.h"
#include "core/APIError.h"
#include "core/Expected.h"
#include "core/NetworkClient.h"
#include "records/Chat.h"

#include <functional>
#include <variant>

namespace ph::chat {

// 429: the backend takes no more questions for now; each caller words it.
struct RateLimited
{
    friend bool operator==(const RateLimited &, const RateLimited &) = default;
};

using ChatServiceError = std::variant<RateLimited, APIError>;

// The request of a question, with this computer's time zone (IANA id).
records::ChatRequest makeChatRequest(const QString &question, ChatIntent intent,
                                     const QList<records::ChatContextBlock> &blocks,
                                     const QList<records::ChatTurnPayload> &turns);
// QTimeZone::systemTimeZoneId(), read now.
QString currentTimeZoneName();

class ChatService
{
public:
    using Done = std::function<void(const Expected<records::ChatAnswer, ChatServiceError> &result)>;

    explicit ChatService(NetworkClient networkClient)
        : m_networkClient(std::move(networkClient))
    { }

    // `done` runs once on the main thread, not at all when `context` is gone.
    void ask(const records::ChatRequest &request, QObject *context, Done done) const;

    const NetworkClient &networkClient() const { return m_networkClient; }

private:
    NetworkClient m_networkClient;
};

} // namespace ph::chat
