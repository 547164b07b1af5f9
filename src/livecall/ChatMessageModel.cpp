/*
 * Presents the chat messages to views as a flat list that only grows at its end or is emptied
 * whole, with each change wrapped in a LiveListModel helper.
 */
#include "livecall/ChatMessageModel.h"

namespace ph::livecall {

ChatMessageListModel::ChatMessageListModel(QObject *parent)
    : LiveListModel(parent)
{ }

int ChatMessageListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent yields 0.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ChatMessageListModel::data(const QModelIndex &index, int role) const
{
    if (!isRow(index))
        return {};
    const records::ChatMessage &message = m_items.at(index.row());
    switch (role) {
    case MessageIdRole: return message.id.toString(QUuid::WithoutBraces);
    case IsUserRole: return message.isUser;
    case TextRole: return message.text;
    case TimestampRole: return message.timestamp;
    default: return {};
    }
}

QHash<int, QByteArray> ChatMessageListModel::roleNames() const
{
    return {{MessageIdRole, "messageId"}, {IsUserRole, "isUser"}, {TextRole, "text"}, {TimestampRole, "timestamp"}};
}

void ChatMessageListModel::append(records::ChatMessage message)
{
    // The size before the append is both the first and the last new row: 0 and 0 for an empty
    // list.
    const int end = int(m_items.size());
    insertRowsWith(end, end, [&] { m_items.append(std::move(message)); });
}

void ChatMessageListModel::clear()
{
    resetWith([this] { m_items.clear(); });
}

} // namespace ph::livecall

#include "moc_ChatMessageModel.cpp"
