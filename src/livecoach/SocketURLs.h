#pragma once

// Socket addresses of a listen session beside the live-coach socket, the one
// way any socket URL reaches a log line (with its token masked), and the bytes
// of a received frame.

#include "core/APIError.h"
#include "core/WebSocketClient.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace ph::livecoach {

// The legacy socket host's base ("wss://host"): AppConfig's setting, read
// when a session starts.
QUrl defaultLegacySocketBase();

// The legacy live-call socket (the host's root) and the progression side
// socket ("/prod"), each with the access token as the "token" query item,
// percent-encoded. Nothing when the base has no host or the URL is invalid.
std::optional<QUrl> legacyLiveCallSocketURL(const QUrl &base, const QString &accessToken);
std::optional<QUrl> progressionSocketURL(const QUrl &base, const QString &accessToken);

// The URL's text with the value of every "token" query item replaced by
// `mask`. Safe for any URL, valid or not.
QString redactedURL(const QUrl &url, const QString &mask = QStringLiteral("<REDACTED>"));

// A received frame's bytes (a text frame as UTF-8), or the text of the
// receive error that ended receiving.
Expected<QByteArray, QString> frameBytes(const WebSocketClient::Message &message);

} // namespace ph::livecoach
