#pragma once

// The session of a harness window: its own keyring service
// (AuthManager::defaultService() + ".harness") and its own settings file, so
// a harness never reads or writes the user's sign-in.

#include <QString>

class QObject;

namespace ph {
class AuthManager;
}

namespace ph::harness {

// The keyring service of harness sessions.
QString harnessService();
// A new session over the harness service (signed out until restored).
AuthManager *makeHarnessSession(QObject *parent);

} // namespace ph::harness
