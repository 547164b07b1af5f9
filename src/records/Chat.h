#pragma once

// The assistant's chat: the question sent (REST body and, with "type", the
// socket's ask frame), the blocks of local context it carries, the earlier
// turns, the answer, the socket's frames, and the saved threads with their
// file form.

#include "records/Wire.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <variant>

namespace ph::records {

// One block of local context. Cited back by its key "<source>:<sourceId>".
struct ChatContextBlock
{
    QString source; // "local" or "screen"
    QString sourceId;
    QString title; // what a resolved citation shows
    QString text;

    QString citationKey() const { return source + u':' + sourceId; }

    // All four keys required.
    static ChatContextBlock fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const ChatContextBlock &, const ChatContextBlock &) = default;
};

// One earlier turn sent as history.
struct ChatTurnPayload
{
    QString role; // "user" or "assistant"
    QString content;

    Json toJson() const;
    friend bool operator==(const ChatTurnPayload &, const ChatTurnPayload &) = default;
};

// The REST ask's body (POST "api/chat/"); the ask frame is this with "type".
struct ChatRequest
{
    QString question;
    QString intent; // the intent's wire name, "CALENDAR" ... "NONE"
    QList<ChatContextBlock> localContext;
    QList<ChatTurnPayload> turns;
    QString timezoneName; // IANA identifier

    Json toJson() const;
    // {"type":"ask", ...the five keys}.
    Json askFrame() const;
};

// An answer: the REST reply, or a finished streamed answer.
struct ChatAnswer
{
    QString text; // "answer"
    QStringList citations;
    std::optional<qint64> asksRemaining;
    bool isDecline = false; // composed on this computer to decline the question
    bool isStopped = false; // the user stopped it while it streamed
    std::optional<bool> grounded;

    // "answer" and "citations" required; "asks_remaining" an integer or null,
    // "grounded" a boolean or null.
    static ChatAnswer fromJson(const Json &value);
    friend bool operator==(const ChatAnswer &, const ChatAnswer &) = default;
};

// One frame the chat socket's server sends.
struct ChatStreamFrame
{
    struct Status
    {
        QString text;
        friend bool operator==(const Status &, const Status &) = default;
    };
    struct Delta
    {
        QString text;
        friend bool operator==(const Delta &, const Delta &) = default;
    };
    struct Complete
    {
        QStringList citations;
        bool grounded = false;
        std::optional<qint64> asksRemaining;
        friend bool operator==(const Complete &, const Complete &) = default;
    };
    struct Error
    {
        QString message;
        std::optional<QString> code;
        friend bool operator==(const Error &, const Error &) = default;
    };
    struct Stopped
    {
        friend bool operator==(const Stopped &, const Stopped &) = default;
    };

    std::variant<Status, Delta, Complete, Error, Stopped> value;

    // Complete, error and stopped end a stream.
    bool isTerminal() const { return value.index() >= 2; }
    template<typename T> const T *as() const { return std::get_if<T>(&value); }

    // The frame of a text message, or none (readChatStreamFrame tells why).
    static std::optional<ChatStreamFrame> parse(QByteArrayView bytes);

    friend bool operator==(const ChatStreamFrame &, const ChatStreamFrame &) = default;
};

// How a text message of the chat socket reads.
struct ChatStreamFrameReading
{
    enum class Kind { Frame, UnknownType, Malformed };
    Kind kind = Kind::Malformed;
    std::optional<ChatStreamFrame> frame;
};

// A JSON object with a known "type" gives its frame; an object whose "type"
// is a text this client does not know is UnknownType; anything else (not
// JSON, not an object, no text "type") is Malformed.
ChatStreamFrameReading readChatStreamFrame(QByteArrayView bytes);

// One saved turn of a thread.
struct ChatStoredTurn
{
    enum class Role { User, Assistant };

    QUuid id;
    Role role = Role::User;
    QString text;
    QStringList citations;
    bool isDecline = false;
    bool isStopped = false;

    static QString roleText(Role role);
    // All six keys required; "role" is "user" or "assistant".
    static ChatStoredTurn fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const ChatStoredTurn &, const ChatStoredTurn &) = default;
};

// One saved conversation; its file is "<ID>.json" with the id in upper case.
struct ChatThread
{
    QUuid id;
    QString title;
    QDateTime createdAt;
    QDateTime updatedAt;
    QList<ChatStoredTurn> turns;
    QString draft;

    // A random id, no title, both times `now` (to the millisecond).
    static ChatThread blank(const QDateTime &now);
    // "6F9619FF-8B86-D011-B42D-00C04FC964FF".
    static QString idText(const QUuid &id);
    // The title of the first user turn, by titleFromText.
    static std::optional<QString> titleFromTurns(const QList<ChatStoredTurn> &turns);
    // Up to four capitalised leading words without stop words (kept when
    // nothing else remains); none when the text has no letter or number.
    static std::optional<QString> titleFromText(const QString &text);
    // Later updatedAt first, then later createdAt, then the greater id text.
    static bool recencyBefore(const ChatThread &a, const ChatThread &b);

    // Dates as "2026-03-01T09:05:00.123Z"; a date without milliseconds
    // throws "bad date: <text>".
    static QString dateText(const QDateTime &date);
    static ChatThread fromJson(const Json &value);
    Json toJson() const;
    // The thread file: pretty-printed, keys sorted.
    QByteArray toFileBytes() const;
    friend bool operator==(const ChatThread &, const ChatThread &) = default;
};

} // namespace ph::records
