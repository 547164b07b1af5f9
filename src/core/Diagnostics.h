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
// when the setting "orvoDiagnostics" is set or the environment holds
// PH_ORVO_DIAGNOSTICS or PH_ORVO_AUTOSTART; lines are appended in the
// background to "orvo-diagnostics.log" in the application's logs folder.
// Returns whether diagnostics are on.
bool orvoDiagnosticsLog(const QString &tag, const QString &message);
// The diagnostics file (for tests and the support screen).
QString orvoDiagnosticsLogPath();
// Blocks until every line logged so far is on disk (tests).
void flushOrvoDiagnosticsLog();

} // namespace ph
