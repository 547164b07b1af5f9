#pragma once

#include "devserver/DevServer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>

class QWebSocket;

namespace ph::devserver {

class Backend;

// The assistant's chat as the chat screen meets it.
//
// The socket ("/ws/chat/?token=<access token>"): a token the backend did not
// issue is closed with 4001. Each ask frame is answered by the next queued
// script, else by the default answer: a status "Thinking", the text
// "You asked: <question>" in deltas of 8 characters and a complete frame
// citing every block it was sent ("<source>:<source_id>"). A stop frame is
// answered with a stopped frame. Every frame a client sends is recorded.
//
// The REST ask ("POST /api/chat/") checks the bearer token (401 when it is
// not valid, so the client refreshes) and answers the same text whole; tests
// queue other replies on the server itself.
class ChatRoutes : public QObject
{
    Q_OBJECT
public:
    // One step of a scripted answer.
    struct Step
    {
        enum class Kind { Send, Close, Abort, Wait };
        Kind kind = Kind::Send;
        QString text; // Send: the message as it goes out
        int code = 1000; // Close
        std::chrono::milliseconds delay {0}; // Wait: before the next step

        static Step send(const nlohmann::json &frame)
        {
            return {Kind::Send, QString::fromStdString(frame.dump()), 1000, {}};
        }
        static Step raw(const QString &text) { return {Kind::Send, text, 1000, {}}; }
        static Step close(int code) { return {Kind::Close, {}, code, {}}; }
        static Step abort() { return {Kind::Abort, {}, 1000, {}}; }
        static Step wait(std::chrono::milliseconds delay) { return {Kind::Wait, {}, 1000, delay}; }
    };

    ChatRoutes(DevServer &server, Backend &backend, QObject *parent = nullptr);

    // The answer to the next ask frame (each queued script serves one ask).
    void enqueue(QList<Step> script);
    // The frames clients sent, in order, as JSON (text that is not JSON as a string).
    QList<nlohmann::json> receivedFrames() const { return m_received; }
    int connections() const { return m_connections; }
    int restAsks() const { return m_restAsks; }
    // The default answer's text for a question.
    static QString answerText(const QString &question) { return QStringLiteral("You asked: ") + question; }

private:
    void accept(QWebSocket *socket, const QUrl &url);
    void answer(QWebSocket *socket, const nlohmann::json &ask);
    void run(QPointer<QWebSocket> socket, QList<Step> steps);
    Reply rest(const Request &request);

    Backend &m_backend;
    QList<QList<Step>> m_scripts;
    QList<nlohmann::json> m_received;
    int m_connections = 0;
    int m_restAsks = 0;
};

} // namespace ph::devserver
