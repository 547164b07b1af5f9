#pragma once

// The sidebar's list of saved Ask conversations: the searchable thread rows
// and the actions on them (open, new chat, rename, delete). Owns no thread
// data: it reads the history store and changes it only through the store's
// operations. Main thread.

#include "chat/ChatThreadListModel.h"
#include "dashboard/DashboardState.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ph::chat {

class ChatRecents : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::chat::ChatThreadListModel *threads READ threads CONSTANT)
    Q_PROPERTY(ph::dashboard::DashboardState *dashState READ dashState WRITE setDashState NOTIFY dashStateChanged)
    // The store holds at least one saved thread (the search field shows).
    Q_PROPERTY(bool hasSavedThreads READ hasSavedThreads NOTIFY savedThreadsChanged)
    // A conversation that could not be saved or deleted (the store's sentence).
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
public:
    explicit ChatRecents(QObject *parent = nullptr);

    ChatThreadListModel *threads() const { return m_threads; }
    dashboard::DashboardState *dashState() const { return m_dashState; }
    void setDashState(dashboard::DashboardState *state)
    {
        if (state == m_dashState)
            return;
        m_dashState = state;
        emit dashStateChanged();
    }
    bool hasSavedThreads() const;
    QString problem() const { return m_store.problem(); }

    // Brings the dashboard to Ask and makes the thread the chat screen's.
    Q_INVOKABLE void open(const QString &id);
    // A fresh conversation on the chat screen; listed once its first turn is saved.
    Q_INVOKABLE void newChat();

signals:
    void dashStateChanged();
    void savedThreadsChanged();
    void problemChanged();

private:
    ChatHistoryStore &m_store;
    ChatThreadListModel *m_threads;
    QPointer<dashboard::DashboardState> m_dashState;
};

} // namespace ph::chat
