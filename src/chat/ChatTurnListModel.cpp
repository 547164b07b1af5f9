/*
 * Presents the finished turns followed by at most one tail row. The tail is not part of m_turns:
 * its kind is worked out from m_streaming and m_working, and its row number is m_turns.size().
 * setTurns() replaces everything, appendTurn() adds above the tail, and setTail() turns a change
 * of state into a removal, an insertion or a change of that one row.
 */
#include "chat/ChatTurnListModel.h"

namespace ph::chat {

// The switch has no default, so a compiler can warn when a new phase is left out.
QString ChatStreamingTurn::phaseName(Phase phase)
{
    switch (phase) {
    case Phase::Status: return QStringLiteral("status");
    case Phase::Streaming: return QStringLiteral("streaming");
    case Phase::Failed: return QStringLiteral("failed");
    case Phase::Stopped: return QStringLiteral("stopped");
    }
    return {};
}

ChatTurnListModel::ChatTurnListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

// A streaming turn wins over the working flag, so the two can't both claim the tail row.
ChatTurnListModel::Tail ChatTurnListModel::tailKind() const
{
    if (m_streaming)
        return Tail::Streaming;
    return m_working ? Tail::Working : Tail::None;
}

int ChatTurnListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_turns.size()) + (tailKind() == Tail::None ? 0 : 1);
}

QVariant ChatTurnListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    // checkIndex() has ruled out rows past the end, so this can only be the tail. When `streaming`
    // is true, m_streaming holds a value and may be dereferenced.
    if (row >= m_turns.size()) {
        const bool streaming = tailKind() == Tail::Streaming;
        switch (role) {
        case TurnIdRole: return streaming ? QStringLiteral("streaming") : QStringLiteral("working");
        case KindRole: return streaming ? QStringLiteral("streaming") : QStringLiteral("working");
        case Qt::DisplayRole:
        case TextRole: return streaming ? m_streaming->accumulatedText : QString();
        case CitationsRole: return streaming ? m_streaming->citations : QStringList();
        case IsDeclineRole: return false;
        case IsStoppedRole: return streaming && m_streaming->phase == ChatStreamingTurn::Phase::Stopped;
        case GroundedRole: return QString();
        case PhaseRole: return streaming ? ChatStreamingTurn::phaseName(m_streaming->phase) : QStringLiteral("status");
        case MessageRole: return streaming ? m_streaming->message : tr("Working on it");
        default: return {};
        }
    }
    const ChatTurn &turn = m_turns.at(row);
    // Null for a user's turn; the roles that belong to answers test it first.
    const records::ChatAnswer *answer = turn.isUser() ? nullptr : &std::get<records::ChatAnswer>(turn.kind);
    switch (role) {
    case TurnIdRole: return turn.id.toString(QUuid::WithoutBraces);
    case KindRole: return answer ? QStringLiteral("answer") : QStringLiteral("user");
    case Qt::DisplayRole:
    case TextRole: return turn.text();
    case CitationsRole: return answer ? answer->citations : QStringList();
    case IsDeclineRole: return answer && answer->isDecline;
    case IsStoppedRole: return answer && answer->isStopped;
    case GroundedRole:
        if (!answer || !answer->grounded)
            return QString();
        return *answer->grounded ? QStringLiteral("yes") : QStringLiteral("no");
    case PhaseRole:
    case MessageRole: return QString();
    default: return {};
    }
}

QHash<int, QByteArray> ChatTurnListModel::roleNames() const
{
    return {{TurnIdRole, "turnId"},       {KindRole, "kind"},           {TextRole, "text"},
            {CitationsRole, "citations"}, {IsDeclineRole, "isDecline"}, {IsStoppedRole, "isStopped"},
            {GroundedRole, "grounded"},   {PhaseRole, "phase"},         {MessageRole, "message"}};
}

// The reset drops the tail too. A caller that still has one must hand it over again with
// setTail().
void ChatTurnListModel::setTurns(const QList<ChatTurn> &turns)
{
    beginResetModel();
    m_turns = turns;
    m_streaming.reset();
    m_working = false;
    endResetModel();
    emit countChanged();
}

void ChatTurnListModel::appendTurn(const ChatTurn &turn)
{
    // With 4 turns and a tail, the new turn becomes row 4 and the tail moves to row 5. The insert
    // signal covers that shift.
    const int row = int(m_turns.size());
    beginInsertRows({}, row, row);
    m_turns.append(turn);
    endInsertRows();
    emit countChanged();
}

void ChatTurnListModel::setTail(const std::optional<ChatStreamingTurn> &streaming, bool working)
{
    // Read from the members, so it has to happen before any of them changes.
    const Tail before = tailKind();
    const Tail after = streaming ? Tail::Streaming : working ? Tail::Working : Tail::None;
    const int row = int(m_turns.size());
    if (before == after) {
        // Both optionals hold a value only when both kinds are Streaming, so they are compared in
        // that case alone. Working to Working has nothing new to show.
        const bool changed = after == Tail::Streaming ? !(*m_streaming == *streaming) : false;
        m_streaming = streaming;
        m_working = working;
        if (changed)
            emit dataChanged(index(row), index(row));
        return;
    }
    // A change of kind, such as Working to Streaming, is announced as a removal and an insertion.
    // Both members are cleared in between so that rowCount() agrees with each signal as it goes
    // out.
    if (before != Tail::None) {
        beginRemoveRows({}, row, row);
        m_streaming.reset();
        m_working = false;
        endRemoveRows();
    }
    if (after != Tail::None) {
        beginInsertRows({}, row, row);
        m_streaming = streaming;
        m_working = working;
        endInsertRows();
    } else {
        m_working = working;
    }
    emit countChanged();
}

} // namespace ph::chat

#include "moc_ChatTurnListModel.cpp"
