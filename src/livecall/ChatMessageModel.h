#pragma once

// The in-call questions and their answers, in the order they were written.
// Roles: messageId (text of the line's own id), isUser (the user's question,
// else the answer or the failure line), text, timestamp (a date-time). Main
// thread only.

#include "livecall/LiveListModel.h"
#include "records/QuickQuestion.h"

#include <QList>

namespace ph::livecall {

class ChatMessageListModel : public ph::livecall::LiveListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by LiveCallState")

public:
    enum Role { MessageIdRole = Qt::UserRole + 1, IsUserRole, TextRole, TimestampRole };

    explicit ChatMessageListModel(QObject *parent = nullptr);

    const QList<records::ChatMessage> &items() const { return m_items; }

    void append(records::ChatMessage message);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<records::ChatMessage> m_items;
};

} // namespace ph::livecall
