#pragma once

// Socket addresses of a listen session beside the live-coach socket, and the
// one way any socket URL reaches a log line: with its token masked.

#include <QString>
#include <QUrl>

#include <optional>

namespace ph::livecoach {

// The legacy socket host's base ("wss://host"), a build setting; tests point
// it at the development backend.
QUrl defaultLegacySocketBase();

// The legacy live-call socket (the host's root) and the progression side
// socket ("/prod"), each with the access token as the "token" query item,
// percent-encoded. Nothing when the base has no host or the URL is invalid.
std::optional<QUrl> legacyLiveCallSocketURL(const QUrl &base, const QString &accessToken);
std::optional<QUrl> progressionSocketURL(const QUrl &base, const QString &accessToken);

// The URL's text with the value of every "token" query item replaced by
// `mask`. Safe for any URL, valid or not.
QString redactedURL(const QUrl &url, const QString &mask = QStringLiteral("<REDACTED>"));

} // namespace ph::livecoach
