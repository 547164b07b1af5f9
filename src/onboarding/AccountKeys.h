#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace ph {
class AuthManager;
namespace platform {
class UserDefaults;
}
} // namespace ph

namespace ph::onboarding {

// Keeps the onboarding's settings of one account with that account: the
// seller company, the rebuild's website, the voice enrolment and whether
// onboarding was ever finished. When the signed-in account changes, the
// settings of the one before are put aside under its identity and those of
// the new one are brought back, so the next account never inherits them.
// The settings of a store that predates this belong to the first account
// that signs in.
class AccountKeys : public QObject
{
    Q_OBJECT
public:
    static const QStringList &keys();
    static constexpr char kOwnerKey[] = "ph_account_keys_owner";

    AccountKeys(AuthManager &session, platform::UserDefaults &defaults, QObject *parent = nullptr);

    // An identity of the signed-in account; empty while signed out.
    static QString accountOf(const AuthManager &session);
    // Where a key of `account` is put aside.
    static QString storedKey(const QString &account, const QString &key);

    void sync();

private:
    QPointer<AuthManager> m_session;
    platform::UserDefaults &m_defaults;
    bool m_seenSignedIn = false;
};

} // namespace ph::onboarding
