#pragma once

// The in-call quick question (POST "api/askai/quick/") and the lines of the
// in-call conversation.

#include "records/Wire.h"

#include <QDateTime>
#include <QUuid>

namespace ph::records {

struct AskAIQuickRequest
{
    QString message;
    bool useWebsocket = false; // the client always sends false
    qint64 callId = 0; // a JSON number

    // A call id kept as text: an optional sign, then digits only, within 64 bits.
    static std::optional<qint64> callIdFromText(QStringView text);

    Json toJson() const;
};

// Strict: "response" is required and every member must be a string.
struct AskAIQuickResponse
{
    std::optional<QString> conversationUuid;
    std::optional<QString> status;
    std::optional<QString> taskId;
    QString response; // the answer shown

    static AskAIQuickResponse fromJson(const Json &value);
};

// One line of the in-call conversation; never written anywhere.
struct ChatMessage
{
    QUuid id; // made once, when the line is created
    bool isUser = false; // the user's question, else the assistant's answer or the failure line
    QString text;
    QDateTime timestamp;

    static QString failureText() { return QStringLiteral("Failed to get response. Please try again."); }

    static ChatMessage create(bool isUser, const QString &text, const QDateTime &now)
    {
        return {QUuid::createUuid(), isUser, text, now};
    }
};

} // namespace ph::records
