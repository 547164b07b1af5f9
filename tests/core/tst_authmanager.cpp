/*
 * Checks how AuthManager carries a session through sign-in, restore, expiry and sign-out. Tokens
 * and user data live in an in-memory keychain, plain preferences in in-memory defaults, and
 * Session ties both to a manager. Keychain work is answered through the event loop, so the helpers
 * wait for a callback before a test looks at the result. Tests about timing instead hold the
 * keychain's answers back and release them one at a time, or move a ManualClock forward by exact
 * steps.
 */
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/Clock.h"
#include "core/TelemetryClient.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

using namespace ph;

namespace {

// Builds a token of three parts joined by dots, whose middle part is unpadded base64url JSON. The
// text is spliced in as it is, so it must be valid JSON: {} gives the payload {"user_info":{}}.
// The outer parts are mere fillers.
QString tokenWith(const QByteArray &userInfo)
{
    return QStringLiteral("h.")
        + QString::fromLatin1(("{\"user_info\":" + userInfo + "}")
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + QStringLiteral(".s");
}

// Member order matters. The initializer of auth calls make(), which uses keychain and defaults, so
// both must be declared before it; destruction runs the other way, so the manager goes before the
// stores it was given.
struct Session
{
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    std::unique_ptr<AuthManager> auth = make();

    // Every call gives a fresh manager over the same stores, which is how a test plays an
    // application restart.
    std::unique_ptr<AuthManager> make()
    {
        return std::make_unique<AuthManager>(AuthManager::defaultService(), *keychain, defaults);
    }
    QByteArray item(const QString &account) const { return keychain->value(AuthManager::defaultService(), account); }
    bool has(const QString &account) const { return keychain->contains(AuthManager::defaultService(), account); }
    void put(const QString &account, const QByteArray &value)
    {
        keychain->setValue(AuthManager::defaultService(), account, value);
    }

    // Returns nothing on success and the error otherwise, hence the negated calls in the tests. A
    // missing answer also counts as an error, after five seconds.
    std::optional<APIError> signIn(const AuthResponse &response)
    {
        // The outer optional tells whether the callback has run, the inner one carries its error.
        // A single optional could not tell success from no answer yet.
        std::optional<std::optional<APIError>> result;
        auth->saveAuthResponse(response, [&](const APIResult<void> &r) {
            result.emplace(r ? std::nullopt : std::optional<APIError>(r.error()));
        });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000))
            return APIError::networkError(QStringLiteral("no answer"));
        return result.value_or(APIError::networkError({}));
    }
    // Takes the manager as an argument so that a second one over the same stores can be restored
    // too. A failed check leaves only this helper: the test is marked as failed but runs on.
    void restore(AuthManager &manager)
    {
        bool done = false;
        manager.restoreSession([&] { done = true; });
        QVERIFY2(QTest::qWaitFor([&] { return done; }, 5000), "no answer");
    }
    // The argument names the refresh token that failed; the session ends only if that token is
    // still the current one.
    void expire(const std::optional<QString> &failed)
    {
        bool done = false;
        auth->expireSession(failed, [&] { done = true; });
        QVERIFY2(QTest::qWaitFor([&] { return done; }, 5000), "no answer");
    }
};

} // namespace

class TestAuthManager : public QObject
{
    Q_OBJECT

private slots:
    void restoreWithoutToken()
    {
        Session s;
        QVERIFY(s.auth->isRestoringSession());
        QVERIFY(!s.auth->isFullySignedIn());
        // Set before the restore to show that restoring does not reset it.
        s.auth->setSessionExpired(true);
        s.restore(*s.auth);
        QVERIFY(!s.auth->isAuthenticated());
        QVERIFY(!s.auth->isRestoringSession());
        QVERIFY(s.auth->isSessionExpired()); // left as it was
        // The absent token is cached: later reads do not touch the keychain.
        const int loads = s.keychain->loadCount();
        // No event loop runs between the call and the check, so the callback has to be called
        // before withAccessToken() returns.
        bool answered = false;
        s.auth->withAccessToken(nullptr, [&](const std::optional<QString> &t) { answered = !t; });
        QVERIFY(answered);
        QCOMPARE(s.keychain->loadCount(), loads);
    }

    void signInRestoreAndClaims()
    {
        Session s;
        // Mixed case on purpose: only the part after the @ reaches the defaults, in lower case.
        const QString token = tokenWith(R"({"email":"Ada@Example.COM","first_name":"Ada","is_email_verified":true})");
        QVERIFY(!s.signIn({token, QStringLiteral("r1"), QStringLiteral("2030-01-01")}));
        QVERIFY(s.auth->isAuthenticated());
        QVERIFY(s.auth->isEmailVerified());
        QCOMPARE(s.auth->firstName(), QStringLiteral("Ada"));
        QCOMPARE(s.defaults.string(QStringLiteral("ph_user_email_domain")), QStringLiteral("example.com"));
        // Compared byte for byte, so the stored JSON must stay compact with its keys in
        // alphabetical order.
        QCOMPARE(s.item(AuthManager::kUserData),
                 QByteArray(R"({"expiry":"2030-01-01","refresh_token":"r1","token":")") + token.toUtf8() + "\"}");
        s.defaults.set(QStringLiteral("ph_onboarding_complete"), true);

        // A new manager over the same store restores the session.
        auto second = s.make();
        s.restore(*second);
        QVERIFY(second->isFullySignedIn());
        QCOMPARE(*second->accessToken(), token);
    }

    // A true claim settles the matter whatever the flag says. Without one, the stored flag counts
    // only if it is exactly "true": upper case, a missing item and undecodable bytes all mean not
    // verified.
    void emailVerifiedFlag_data()
    {
        QTest::addColumn<QByteArray>("claims");
        QTest::addColumn<QByteArray>("flag"); // empty: no item
        QTest::addColumn<bool>("verified");
        QTest::newRow("claim wins") << QByteArray(R"({"is_email_verified":true})") << QByteArray("nope") << true;
        QTest::newRow("flag true") << QByteArray(R"({"is_email_verified":false})") << QByteArray("true") << true;
        QTest::newRow("flag upper case") << QByteArray("{}") << QByteArray("TRUE") << false;
        QTest::newRow("no flag") << QByteArray("{}") << QByteArray() << false;
        QTest::newRow("flag not utf-8") << QByteArray("{}") << QByteArray("\xff\xfe") << false;
    }

    void emailVerifiedFlag()
    {
        QFETCH(QByteArray, claims);
        QFETCH(QByteArray, flag);
        QFETCH(bool, verified);
        Session s;
        // The flag has to be stored before the sign-in, since the result is read as soon as that
        // has answered.
        if (!flag.isEmpty())
            s.put(AuthManager::kEmailVerified, flag);
        QVERIFY(!s.signIn({tokenWith(claims), {}, {}}));
        QCOMPARE(s.auth->isEmailVerified(), verified);
    }

    // The second response has no refresh token or expiry, so the earlier ones must be deleted;
    // otherwise the new access token would sit beside a refresh token from another session.
    void signInWithoutRefreshClearsEarlierOne()
    {
        Session s;
        QVERIFY(!s.signIn({QStringLiteral("a.b.c"), QStringLiteral("old-refresh"), QStringLiteral("old-expiry")}));
        QVERIFY(!s.signIn({QStringLiteral("d.e.f"), {}, {}}));
        QVERIFY(!s.has(AuthManager::kRefreshToken));
        QVERIFY(!s.has(AuthManager::kTokenExpiry));
        QCOMPARE(s.item(AuthManager::kAccessToken), QByteArray("d.e.f"));
        // An undecodable token still signs in, without claims.
        QVERIFY(s.auth->isAuthenticated());
        QVERIFY(!s.auth->userData());
        QVERIFY(!s.defaults.contains(QStringLiteral("ph_user_email_domain")));
    }

    // A failed store is reported twice, to the callback and by one signal, and the token is not
    // kept in memory either.
    void unavailableStorageFailsSignIn()
    {
        Session s;
        s.keychain->setAvailable(false);
        QSignalSpy failed(s.auth.get(), &AuthManager::secureStorageFailed);
        const auto error = s.signIn({QStringLiteral("a.b.c"), QStringLiteral("r"), {}});
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Kind::SecureStorageUnavailable);
        QVERIFY(error->description().startsWith(QStringLiteral("Secure storage is unavailable")));
        QCOMPARE(failed.size(), 1);
        QVERIFY(!s.auth->isAuthenticated());
        QVERIFY(!s.auth->accessToken());
    }

    void expireSession()
    {
        Session s;
        QVERIFY(!s.signIn({QStringLiteral("a.b.c"), QStringLiteral("r1"), {}}));
        s.expire(QStringLiteral("other")); // stale: a newer refresh replaced it
        QVERIFY(s.auth->isAuthenticated());
        QVERIFY(!s.auth->isSessionExpired());
        s.expire(QStringLiteral("r1"));
        QVERIFY(!s.auth->isAuthenticated());
        QVERIFY(s.auth->isSessionExpired());
        for (const QString &account : {AuthManager::kAccessToken, AuthManager::kRefreshToken, AuthManager::kUserData})
            QVERIFY(!s.has(account));
        // Expiring while signed out changes nothing.
        s.auth->setSessionExpired(false);
        s.expire(std::nullopt);
        QVERIFY(!s.auth->isSessionExpired());
    }

    void logoutKeepsResetTokenAndRestoringFlag()
    {
        Session s;
        QVERIFY(!s.signIn({QStringLiteral("a.b.c"), QStringLiteral("r1"), {}}));
        s.auth->markEmailVerified();
        // The flag is written asynchronously, so the test waits until it is stored; only then does
        // its removal below prove anything.
        QTRY_VERIFY(s.has(AuthManager::kEmailVerified));
        s.auth->setDeepLinkResetToken(QStringLiteral("reset"));
        s.auth->logout();
        QVERIFY(!s.auth->isAuthenticated());
        QVERIFY(!s.auth->isEmailVerified());
        QCOMPARE(s.auth->deepLinkResetToken(), QStringLiteral("reset"));
        QVERIFY(s.auth->isRestoringSession()); // never restored in this test
        QTRY_VERIFY(!s.has(AuthManager::kEmailVerified));
    }

    void signOutOvertakesAPendingSignIn()
    {
        Session s;
        std::optional<std::optional<APIError>> result;
        s.auth->saveAuthResponse({QStringLiteral("a.b.c"), QStringLiteral("r1"), {}}, [&](const APIResult<void> &r) {
            result.emplace(r ? std::nullopt : std::optional<APIError>(r.error()));
        });
        s.auth->logout(); // before the keychain has answered
        // The test expects a callback not to come, so there is nothing to wait for; a fixed pause
        // gives late answers time to arrive.
        QTest::qWait(50);
        QVERIFY(!s.auth->isAuthenticated());
        QVERIFY(!s.auth->accessToken());
        QVERIFY(!result); // the overtaken sign-in reports nothing
    }

    // A sign-out that overtakes the keychain writes of a sign-in leaves
    // nothing of that session behind, however far the writes had got.
    void signOutDropsPendingWrites_data()
    {
        QTest::addColumn<int>("answered"); // keychain answers before the sign-out
        // Even three answers do not complete the sign-in, so in every row the sign-out comes while
        // it is still under way.
        for (int answered = 0; answered < 4; ++answered)
            QTest::addRow("after %d answers", answered) << answered;
    }

    void signOutDropsPendingWrites()
    {
        QFETCH(int, answered);
        Session s;
        s.keychain->setHolding(true);
        bool completed = false;
        s.auth->saveAuthResponse({tokenWith(R"({"email":"ada@example.com","is_email_verified":true})"),
                                  QStringLiteral("r1"), QStringLiteral("2030-01-01")},
                                 [&](const APIResult<void> &) { completed = true; });
        for (int i = 0; i < answered; ++i) {
            // Exactly one call is held at a time because the writes are chained: the next is sent
            // only after the previous one is answered and events are processed.
            QCOMPARE(s.keychain->heldCount(), 1);
            s.keychain->answer();
            QCoreApplication::processEvents();
        }
        s.auth->logout();
        // Answers whatever is still held, including calls made after the sign-out, until the
        // keychain has no more work.
        while (s.keychain->heldCount() > 0) {
            s.keychain->answer();
            QCoreApplication::processEvents();
        }
        QVERIFY(!completed);
        QVERIFY(!s.auth->isAuthenticated());
        QVERIFY(!s.auth->accessToken());
        for (const QString &account : {AuthManager::kAccessToken, AuthManager::kRefreshToken, AuthManager::kTokenExpiry,
                                       AuthManager::kUserData, AuthManager::kEmailVerified})
            QVERIFY2(!s.has(account), qPrintable(account));
    }

    // A keyring that never answers (locked, its unlock prompt unanswered):
    // after a moment the manager says it waits for the keyring, and after a
    // minute it gives up as it does when the store fails.
    void lockedKeyringGivesUp_data()
    {
        QTest::addColumn<bool>("signIn"); // otherwise a restore
        QTest::newRow("restore") << false;
        QTest::newRow("sign-in") << true;
    }

    void lockedKeyringGivesUp()
    {
        QFETCH(bool, signIn);
        using namespace std::chrono_literals;
        Session s;
        s.put(AuthManager::kAccessToken, "a.b.c");
        ManualClock clock;
        // Session's own manager has no manual clock, so the test builds another over the same
        // stores. The keychain starts holding only after the token is in place.
        AuthManager auth(AuthManager::defaultService(), *s.keychain, s.defaults, &clock);
        s.keychain->setHolding(true);
        QSignalSpy waiting(&auth, &AuthManager::isWaitingForKeyringChanged);
        QSignalSpy failed(&auth, &AuthManager::secureStorageFailed);
        std::optional<APIResult<void>> result;
        int restored = 0;
        if (signIn)
            auth.saveAuthResponse({QStringLiteral("d.e.f"), QStringLiteral("r1"), {}},
                                  [&](const APIResult<void> &r) { result = r; });
        else
            auth.restoreSession([&] { ++restored; });

        // The steps stop one millisecond short of each limit and then cross it: 1999 + 1 reaches
        // the two seconds for the waiting notice, and 2000 + 57999 + 1 reaches the full minute.
        clock.advance(1999ms);
        QVERIFY(!auth.isWaitingForKeyring());
        QVERIFY(auth.keyringWaitMessage().isEmpty());
        clock.advance(1ms);
        QVERIFY(auth.isWaitingForKeyring());
        QCOMPARE(waiting.size(), 1);
        QVERIFY(auth.keyringWaitMessage().contains(QStringLiteral("keyring")));
        clock.advance(57999ms);
        QVERIFY(auth.isWaitingForKeyring());
        QCOMPARE(failed.size(), 0);

        clock.advance(1ms);
        QVERIFY(!auth.isWaitingForKeyring());
        QVERIFY(auth.keyringWaitMessage().isEmpty());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), APIError::secureStorageUnavailable().description());
        QVERIFY(!auth.isAuthenticated());
        // A sign-in hands its callback the error. A restore has no error to pass on, so it must
        // still call back once and clear the restoring flag.
        if (signIn) {
            QVERIFY(result && !*result);
            QCOMPARE(result->error().kind(), APIError::Kind::SecureStorageUnavailable);
        } else {
            QCOMPARE(restored, 1);
            QVERIFY(!auth.isRestoringSession());
        }

        // The keyring unlocking afterwards changes nothing.
        s.keychain->setHolding(false);
        while (s.keychain->heldCount() > 0) {
            s.keychain->answer();
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        QVERIFY(!auth.isAuthenticated());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(restored, signIn ? 0 : 1);
        if (signIn) {
            // The access token is left out because the test stored one itself before the sign-in,
            // so finding it would prove nothing.
            for (const QString &account : {AuthManager::kRefreshToken, AuthManager::kUserData})
                QVERIFY2(!s.has(account), qPrintable(account));
        }
    }

    void keyringUnlocksWhileWaiting()
    {
        using namespace std::chrono_literals;
        Session s;
        s.put(AuthManager::kAccessToken, "a.b.c");
        ManualClock clock;
        AuthManager auth(AuthManager::defaultService(), *s.keychain, s.defaults, &clock);
        s.keychain->setHolding(true);
        bool restored = false;
        auth.restoreSession([&] { restored = true; });
        clock.advance(30s);
        QVERIFY(auth.isWaitingForKeyring());
        // Each answer restarts the wait: the next call has its own minute.
        s.keychain->answer();
        QTRY_VERIFY(s.keychain->heldCount() == 1); // the e-mail flag
        QVERIFY(!auth.isWaitingForKeyring());
        // 89 seconds have now passed since the restore began, but only 59 since the second call,
        // so the manager still waits instead of giving up.
        clock.advance(59s);
        QVERIFY(auth.isWaitingForKeyring());
        s.keychain->answer();
        QTRY_VERIFY(restored);
        QVERIFY(auth.isAuthenticated());
        QVERIFY(!auth.isWaitingForKeyring());
        // Goes well past the limit after the restore is done: a timer left running would end the
        // session here.
        clock.advance(120s);
        QVERIFY(auth.isAuthenticated());
        QCOMPARE(clock.activeTimerCount(), 0);
    }

    void onboardingTracksEveryCall()
    {
        Session s;
        // The telemetry queue is shared by the whole process and may already hold events, so only
        // the growth is checked. Two calls add two events, even though the flag is already set the
        // second time.
        const qsizetype before = TelemetryClient::shared().queue().size();
        s.auth->markOnboardingComplete();
        s.auth->markOnboardingComplete();
        QCOMPARE(TelemetryClient::shared().queue().size(), before + 2);
        QCOMPARE(TelemetryClient::shared().queue().last().name, QStringLiteral("onboarding_complete"));
        QVERIFY(s.defaults.boolValue(QStringLiteral("ph_onboarding_complete")));
        s.auth->clearOnboardingComplete();
        // Clearing removes the key instead of storing false.
        QVERIFY(!s.defaults.contains(QStringLiteral("ph_onboarding_complete")));
    }
};

// Provides a QCoreApplication without a GUI, whose event loop the waits above depend on. The moc
// file must follow because a class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestAuthManager)
#include "tst_authmanager.moc"
