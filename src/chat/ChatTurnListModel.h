#pragma once

// The rows of the chat transcript: the conversation's turns, oldest first,
// then one row for the answer being streamed, or for the "Working on it"
// line while a question is gathered. A streamed word changes only that last
// row. Main thread.

#include "chat/ChatTurn.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace ph::chat {

// The answer that is still arriving.
struct ChatStreamingTurn
{
    enum class Phase { Status, Streaming, Failed, Stopped };
    Phase phase = Phase::Status;
    QString message; // Status: the status text; Failed: why
    QString accumulatedText;
    QStringList citations;
    bool grounded = false;

    bool isInFlight() const { return phase == Phase::Status || phase == Phase::Streaming; }
    static QString phaseName(Phase phase);
    friend bool operator==(const ChatStreamingTurn &, const ChatStreamingTurn &) = default;
};

class ChatTurnListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        TurnIdRole = Qt::UserRole + 1,
        KindRole, // "user", "answer", "streaming" or "working"
        TextRole, // the question, the answer or the streamed text so far
        CitationsRole,
        IsDeclineRole,
        IsStoppedRole,
        // An answer's grounding: "yes", "no" or "" when the backend said nothing.
        GroundedRole,
        PhaseRole, // streaming row: "status", "streaming", "failed" or "stopped"
        MessageRole, // streaming row: the status or failure text
    };
    Q_ENUM(Role)

    explicit ChatTurnListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ChatTurn> &turns() const { return m_turns; }
    void setTurns(const QList<ChatTurn> &turns);
    void appendTurn(const ChatTurn &turn);
    // The trailing row: the streaming turn, else "working" when `working`.
    void setTail(const std::optional<ChatStreamingTurn> &streaming, bool working);

signals:
    void countChanged();

private:
    enum class Tail { None, Streaming, Working };
    Tail tailKind() const;

    QList<ChatTurn> m_turns;
    std::optional<ChatStreamingTurn> m_streaming;
    bool m_working = false;
};

} // namespace ph::chat
