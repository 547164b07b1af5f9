#pragma once

#include <QString>

#include <optional>

namespace ph::platform {
class UserDefaults;
}

#include <QByteArray>

namespace ph {

// Strict UTF-8: nothing when the bytes are not valid UTF-8.
std::optional<QString> decodeUtf8(const QByteArray &bytes);

// The recorder's diagnostic log, which other services also write to. It is on
// when the setting "orvoDiagnostics" is true or the environment variable
// PH_ORVO_AUTOSTART or PH_ORVO_DIAGNOSTICS is exactly "1"; read afresh on
// every call.
bool orvoDiagnosticsEnabled();
// Lines are appended in the background, in the order of the calls, to
// "orvo-diagnostics.log" in the application's logs folder; a file grown past
// 2 MiB becomes "orvo-diagnostics.previous.log" (replacing the older one)
// before the next line. Returns whether diagnostics are on.
bool orvoDiagnosticsLog(const QString &tag, const QString &message);
// The diagnostics file and its previous generation (for tests and the
// support screen).
QString orvoDiagnosticsLogPath();
QString orvoDiagnosticsPreviousLogPath();
// Blocks until every line logged so far is on disk (tests).
void flushOrvoDiagnosticsLog();

} // namespace ph
