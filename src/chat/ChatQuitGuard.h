#pragma once

// What Quit asks of the chat first: a conversation whose file could not be
// written lives only in memory, so before the application ends it is
// written again, and when it still cannot be, the user is asked (through the
// main window's alert) whether to keep the application open or to quit and
// lose it, with the folder named. Main thread only.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace ph::chat {

class ChatHistoryStore;

class ChatQuitGuard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The question is open.
    Q_PROPERTY(bool asking READ asking NOTIFY askingChanged FINAL)
    // The folder the conversations could not be written to.
    Q_PROPERTY(QString folder READ folder NOTIFY askingChanged FINAL)
    Q_PROPERTY(int unsavedCount READ unsavedCount NOTIFY askingChanged FINAL)

public:
    // `store` none: the application's store, when it has been made. (No
    // default: QML then takes the one instance through create().)
    explicit ChatQuitGuard(ChatHistoryStore *store, QObject *parent = nullptr);
    static ChatQuitGuard &instance();
    static ChatQuitGuard *create(QQmlEngine *, QJSEngine *);

    // Whether the application may quit now: every conversation is on disk
    // (written again here if need be), or the user chose to lose what is
    // not. Otherwise the question opens, and `quit` runs once the user
    // chooses to quit all the same.
    bool mayQuit(std::function<void()> quit);

    // The system ends the application (a signal): no one is there to ask.
    // Conversations are written again; what still fails is lost, and logged.
    void settleWithoutAsking();

    bool asking() const { return m_asking; }
    QString folder() const { return m_folder; }
    int unsavedCount() const { return m_unsavedCount; }

    Q_INVOKABLE void keepOpen();
    Q_INVOKABLE void quitAnyway();

signals:
    void askingChanged();

private:
    ChatHistoryStore *store() const;

    ChatHistoryStore *m_store;
    bool m_asking = false;
    bool m_losing = false;
    QString m_folder;
    int m_unsavedCount = 0;
    std::function<void()> m_quit;
};

} // namespace ph::chat
