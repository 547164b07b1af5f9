/*
 * Writes the quick question as JSON, reads its answer, and turns a call id held as text into the
 * number the request carries. The request has just toJson and the response just fromJson, so each
 * table serves one direction.
 */
#include "records/QuickQuestion.h"

#include <charconv>

namespace ph::records {

using wire::field;

namespace {

constexpr std::tuple quickQuestionRequestFields {
    field("message", &AskAIQuickRequest::message),
    field("use_websocket", &AskAIQuickRequest::useWebsocket),
    field("call_id", &AskAIQuickRequest::callId),
};

constexpr std::tuple quickQuestionResponseFields {
    field("conversation_uuid", &AskAIQuickResponse::conversationUuid),
    field("status", &AskAIQuickResponse::status),
    field("task_id", &AskAIQuickResponse::taskId),
    field("response", &AskAIQuickResponse::response),
};

} // namespace

std::optional<qint64> AskAIQuickRequest::callIdFromText(QStringView text)
{
    qsizetype pos = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        pos = 1;
    }
    // Rejects empty text as well as a lone sign.
    if (pos == text.size())
        return std::nullopt;
    // Digits only: ASCII, so the text can be read as Latin-1 without loss.
    std::string digits = negative ? "-" : "";
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // std::from_chars takes a leading minus but no plus, so "+42" is rebuilt as "42" and "-42"
        // keeps its sign.
        digits += char(c);
    }
    qint64 value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Catches overflow: "9223372036854775808" yields nothing, while the same digits after a minus
    // still fit.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

Json AskAIQuickRequest::toJson() const
{
    return wire::encodeFields(*this, quickQuestionRequestFields);
}

AskAIQuickResponse AskAIQuickResponse::fromJson(const Json &value)
{
    return wire::decodeFields<AskAIQuickResponse>(value, "quick answer", quickQuestionResponseFields);
}

} // namespace ph::records
