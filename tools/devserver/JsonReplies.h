#pragma once

#include "devserver/DevServer.h"

#include <QString>
#include <QWebSocket>

#include <nlohmann/json.hpp>

// The JSON every route reads and answers with.
namespace ph::devserver {

inline Reply jsonReply(int status, const nlohmann::json &body)
{
    return Reply::json(status, QByteArray::fromStdString(body.dump()));
}

// The backend's error body: {"detail": text}.
inline Reply detailReply(int status, const char *text)
{
    return jsonReply(status, nlohmann::json {{"detail", text}});
}

// The request's body as a JSON object; an empty object when it is none.
inline nlohmann::json requestObject(const Request &request)
{
    nlohmann::json body = request.body.isEmpty() ? nlohmann::json::object()
                                                 : nlohmann::json::parse(request.body.toStdString(), nullptr, false);
    return body.is_object() ? body : nlohmann::json::object();
}

// A string member of an object; empty when it is missing or not a string.
inline QString stringField(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// One JSON frame to a socket that is still open.
inline void sendJson(QWebSocket *socket, const nlohmann::json &value)
{
    if (socket && socket->isValid())
        socket->sendTextMessage(QString::fromStdString(value.dump()));
}

} // namespace ph::devserver
