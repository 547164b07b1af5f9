/*
 * Swaps one fixed group of settings in and out of the defaults store whenever the signed-in
 * identity differs from the recorded owner. Three session signals and the constructor lead to the
 * same sync step, which compares the identity with the owner key, moves the old owner's live
 * values to per-account keys and then restores the new account's. The owner key decides whether
 * live values belong to somebody, so it changes only after the values have moved.
 */
#include "onboarding/AccountKeys.h"

#include "core/AuthManager.h"
#include "core/CompanyDomain.h"
#include "onboarding/OnboardingState.h"
#include "onboarding/SellerVocabulary.h"
#include "platform/UserDefaults.h"
#include "records/Wire.h"

#include <QLoggingCategory>

namespace ph::onboarding {
namespace {

Q_LOGGING_CATEGORY(lcAccountKeys, "com.Tarnwick.Mirel.onboarding.AccountKeys", QtInfoMsg)

} // namespace

const QStringList &AccountKeys::keys()
{
    // Only keys in this list are moved. A per-account setting left out of it stays live when the
    // account changes and is seen by the next one.
    static const QStringList list {
        QString::fromLatin1(kSellerCompanyURLKey),
        QString::fromLatin1(kSellerCompanyNameKey),
        QStringLiteral("ph_reboard_company_url"),
        QString::fromLatin1(OnboardingState::kEnrollmentDoneKey),
        QStringLiteral("ph_onboarding_ever_completed"),
        QString::fromLatin1(OnboardingState::kEnrollmentAskedKey),
        QString::fromLatin1(SellerVocabulary::kCompetitorsKey),
        QString::fromLatin1(SellerVocabulary::kProductsKey),
        QString::fromLatin1(SellerVocabulary::kAliasesKey),
    };
    return list;
}

AccountKeys::AccountKeys(AuthManager &session, platform::UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_session(&session)
    , m_defaults(defaults)
{
    connect(&session, &AuthManager::isAuthenticatedChanged, this, &AccountKeys::sync);
    connect(&session, &AuthManager::userDataChanged, this, &AccountKeys::sync);
    connect(&session, &AuthManager::isRestoringSessionChanged, this, &AccountKeys::sync);
    // The signals report later changes only, so the state found at construction needs its own
    // pass.
    sync();
}

QString AccountKeys::accountOf(const AuthManager &session)
{
    if (!session.isAuthenticated())
        return {};
    // Trimming and lowercasing come before the identity is formed, so the same email in another
    // case or with outer spaces leads to the same stored settings.
    const QString email = session.email().trimmed().toLower();
    return email.isEmpty() ? QString() : records::contentIdentity({email});
}

QString AccountKeys::storedKey(const QString &account, const QString &key)
{
    // Both values go into a single arg call, so a percent sign followed by a digit inside the
    // account is not taken for a placeholder.
    return QStringLiteral("ph_account/%1/%2").arg(account, key);
}

void AccountKeys::sync()
{
    if (!m_session)
        return;
    // At start, until the stored session is back, nobody has signed out yet.
    if (m_session->isAuthenticated())
        m_seenSignedIn = true;
    else if (m_session->isRestoringSession() && !m_seenSignedIn)
        return;
    // Signed in, but the account is not known yet: wait for its user data.
    if (m_session->isAuthenticated() && m_session->email().isEmpty())
        return;
    const QString active = accountOf(*m_session);
    const QString owner = m_defaults.string(QLatin1String(kOwnerKey));
    // Several signals can report one change; the repeats end here without touching the store.
    if (owner == active)
        return;
    if (!owner.isEmpty()) {
        for (const QString &key : keys()) {
            const QString stored = storedKey(owner, key);
            // The stored copy mirrors the live state. A key the owner no longer has also loses its
            // old copy, or a cleared value would return at the next sign-in.
            if (m_defaults.contains(key))
                m_defaults.set(stored, m_defaults.object(key));
            else
                m_defaults.remove(stored);
            m_defaults.remove(key);
        }
    }
    if (active.isEmpty()) {
        m_defaults.remove(QLatin1String(kOwnerKey));
        qCDebug(lcAccountKeys, "Account settings put aside");
        return;
    }
    for (const QString &key : keys()) {
        const QString stored = storedKey(active, key);
        // With no previous owner and no stored copy, the live value is left in place, and the
        // account signing in takes it over.
        if (m_defaults.contains(stored)) {
            m_defaults.set(key, m_defaults.object(stored));
            m_defaults.remove(stored);
        } else if (!owner.isEmpty()) {
            m_defaults.remove(key);
        }
    }
    m_defaults.set(QLatin1String(kOwnerKey), active);
    qCDebug(lcAccountKeys, "Account settings brought back");
}

} // namespace ph::onboarding

#include "moc_AccountKeys.cpp"
