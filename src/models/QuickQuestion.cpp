#include "models/QuickQuestion.h"

#include <charconv>

namespace ph::models {

std::optional<qint64> AskAIQuickRequest::callIdFromText(QStringView text)
{
    qsizetype pos = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        pos = 1;
    }
    if (pos == text.size())
        return std::nullopt;
    // Digits only: ASCII, so the text can be read as Latin-1 without loss.
    std::string digits = negative ? "-" : "";
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits += char(c);
    }
    qint64 value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

Json AskAIQuickRequest::toJson() const
{
    Json object = Json::object();
    wire::put(object, "message", message);
    wire::put(object, "use_websocket", useWebsocket);
    wire::put(object, "call_id", callId);
    return object;
}

AskAIQuickResponse AskAIQuickResponse::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "quick answer");
    return {
        wire::optional<QString>(object, "conversation_uuid"),
        wire::optional<QString>(object, "status"),
        wire::optional<QString>(object, "task_id"),
        wire::required<QString>(object, "response"),
    };
}

} // namespace ph::models
