#pragma once

// The chat's quit guard (one of shell::QuitGuards): a conversation whose
// file could not be written lives only in memory, so before the application
// ends it is written again, and when it still cannot be, the quit's question
// says so, with the folder named (keep the application open, or quit and
// lose it). When the quit goes on all the same, or the system ends the
// application, what can be written is written once more and what cannot is
// logged as lost. Main thread only.

#include "shell/QuitGuards.h"

#include <QObject>

#include <optional>

namespace ph::chat {

class ChatHistoryStore;

class ChatQuitGuard : public QObject
{
    Q_OBJECT

public:
    // `store` none: the application's store, when it has been made.
    explicit ChatQuitGuard(ChatHistoryStore *store, QObject *parent = nullptr);

    // Adds this guard to `guards`, for as long as it lives.
    void addTo(shell::QuitGuards &guards);

    // What quitting now would lose, asked after the conversations not on
    // disk are written again; none once every one is.
    std::optional<shell::QuitQuestion> question();
    // The quit goes on: what can be written is, what cannot is lost (logged).
    void letGo();

private:
    ChatHistoryStore *store() const;

    ChatHistoryStore *m_store;
    int m_unsavedAsked = 0; // conversations not on disk when the question was last asked
};

} // namespace ph::chat
