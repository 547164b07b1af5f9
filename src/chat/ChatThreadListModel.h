#pragma once

// The saved threads for the chat screen's list, filtered by its search: one
// row per thread in recency order. Kept in step with the store row by row
// (inserts, removals, moves and changed rows; never a reset). Main thread.

#include "chat/ChatHistoryStore.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ph::chat {

class ChatThreadListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen over the thread store")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole, // the title, or "New chat" while it has none
        UpdatedAtRole,
        TurnCountRole,
        IsActiveRole,
        IsSavedRole, // false while its file does not hold what the row shows
    };
    Q_ENUM(Role)

    explicit ChatThreadListModel(ChatHistoryStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString query() const { return m_query; }
    void setQuery(const QString &query);

    Q_INVOKABLE void select(const QString &id);
    Q_INVOKABLE void rename(const QString &id, const QString &title);
    Q_INVOKABLE void remove(const QString &id);

signals:
    void queryChanged();
    void countChanged();

private:
    void sync();

    QPointer<ChatHistoryStore> m_store;
    QString m_query;
    QList<records::ChatThread> m_rows;
    QUuid m_activeId;
    QSet<QUuid> m_unsaved; // the rows shown as unsaved
};

} // namespace ph::chat
