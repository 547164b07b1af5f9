/*
 * Plays the assistant's chat over a web socket and over REST, with the bearer token checked
 * against the backend on both. A socket's ask becomes a list of steps, either the next queued
 * script or a default streamed answer, and run() carries them out one by one, pausing on timers.
 * REST builds its answer from the same question and citation helpers but sends it in one piece and
 * leaves the queued scripts alone.
 */
#include "devserver/ChatRoutes.h"

#include "devserver/Backend.h"
#include "devserver/JsonReplies.h"

#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace ph::devserver {

using nlohmann::json;

namespace {

// Returns "source:source_id" for each context block where both are strings, in the order sent and
// with duplicates kept; other blocks are skipped. A source "file" with the id "7" gives "file:7".
QStringList citationsOf(const json &ask)
{
    QStringList keys;
    const auto blocks = ask.find("local_context");
    if (blocks == ask.end() || !blocks->is_array())
        return keys;
    for (const json &block : *blocks) {
        if (block.is_object() && block.value("source", json()).is_string()
            && block.value("source_id", json()).is_string())
            keys << QString::fromStdString(block["source"].get<std::string>() + ":"
                                           + block["source_id"].get<std::string>());
    }
    return keys;
}

json citationArray(const QStringList &keys)
{
    // Starting from an explicit array makes an empty list go out as [] rather than null.
    json array = json::array();
    for (const QString &key : keys)
        array.push_back(key.toStdString());
    return array;
}

QString questionOf(const json &ask)
{
    const auto question = ask.find("question");
    return question != ask.end() && question->is_string() ? QString::fromStdString(question->get<std::string>())
                                                          : QString();
}

} // namespace

ChatRoutes::ChatRoutes(DevServer &server, Backend &backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
{
    server.onWebSocket(QStringLiteral("/ws/chat/"),
                       [this](QWebSocket *socket, const QUrl &url) { accept(socket, url); });
    server.route("POST", QStringLiteral("/api/chat/"), [this](const Request &request) { return rest(request); });
}

// Scripts form one queue for all connections: each ask on any socket takes the oldest one, and the
// default answer returns once the queue is empty.
void ChatRoutes::enqueue(QList<Step> script)
{
    m_scripts.append(std::move(script));
}

void ChatRoutes::accept(QWebSocket *socket, const QUrl &url)
{
    // Counted before the token is checked, so refused connections are included.
    ++m_connections;
    // The socket's token arrives in the query, so it is wrapped in a request with an authorization
    // header to pass the same check as REST calls.
    Request bearer;
    bearer.headers.insert("authorization",
                          "Bearer "
                              + QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded).toUtf8());
    if (!m_backend.bearerEmail(bearer)) {
        // The close waits for the next turn of the event loop, so this handler returns first. With
        // the socket as context, the timer does nothing if the socket is destroyed before then.
        QTimer::singleShot(0, socket, [socket] { closeWebSocket(socket, 4001, QStringLiteral("unauthorized")); });
        return;
    }
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
        json frame = json::parse(text.toStdString(), nullptr, false);
        // Text that is not JSON is recorded as a plain string, so a test can still see what was
        // sent.
        if (frame.is_discarded())
            frame = text.toStdString();
        m_received.append(frame);
        if (!frame.is_object())
            return;
        const std::string type = frame.value("type", std::string());
        if (type == "ask")
            answer(socket, frame);
        else if (type == "stop")
            socket->sendTextMessage(QStringLiteral(R"({"type":"stopped"})"));
    });
}

void ChatRoutes::answer(QWebSocket *socket, const json &ask)
{
    QList<Step> steps;
    if (!m_scripts.isEmpty()) {
        steps = m_scripts.takeFirst();
    } else {
        steps.append(Step::send({{"type", "status"}, {"message", "Thinking"}}));
        const QString text = answerText(questionOf(ask));
        // The answer is streamed in pieces of eight characters, so 20 characters arrive as 8, 8
        // and 4.
        for (qsizetype at = 0; at < text.size(); at += 8)
            steps.append(Step::send({{"type", "delta"}, {"text", text.mid(at, 8).toStdString()}}));
        steps.append(Step::send({{"type", "complete"},
                                 {"citations", citationArray(citationsOf(ask))},
                                 {"grounded", true},
                                 {"asks_remaining", 9}}));
    }
    run(socket, steps);
}

// Both arguments are copies: the QPointer turns null when the socket is destroyed, which ends the
// loop, and each ask keeps its own list of remaining steps. Close and Abort drop whatever steps
// follow them.
void ChatRoutes::run(QPointer<QWebSocket> socket, QList<Step> steps)
{
    while (socket && !steps.isEmpty()) {
        const Step step = steps.takeFirst();
        switch (step.kind) {
        case Step::Kind::Send: socket->sendTextMessage(step.text); break;
        case Step::Kind::Close: closeWebSocket(socket, step.code); return;
        case Step::Kind::Abort: socket->abort(); return;
        case Step::Kind::Wait:
            // The step was already taken off the list, so the timer resumes with the one after the
            // wait. With `this` as context, it is cancelled if this object is destroyed.
            QTimer::singleShot(step.delay, this, [this, socket, steps] { run(socket, steps); });
            return;
        }
    }
}

Reply ChatRoutes::rest(const Request &request)
{
    ++m_restAsks;
    if (!m_backend.bearerEmail(request))
        return Reply::json(401, R"({"detail":"Given token not valid for any token type"})");
    const json ask = json::parse(request.body.toStdString(), nullptr, false);
    // A failed parse yields a discarded value, which is not an object either, so malformed JSON
    // also gets 400.
    if (!ask.is_object())
        return Reply::json(400, R"({"detail":"Expected a chat request"})");
    const json reply {{"answer", answerText(questionOf(ask)).toStdString()},
                      {"citations", citationArray(citationsOf(ask))},
                      {"asks_remaining", 9},
                      {"grounded", true}};
    return jsonReply(200, reply);
}

} // namespace ph::devserver

#include "moc_ChatRoutes.cpp"
