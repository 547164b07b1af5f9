// The session over the real Secret Service of tools/test-services. Built a
// second time with PH_NO_SECRET_SERVICE and run on a bus address where nothing
// answers: sign-in must then fail and leave nothing in the clear.

#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "platform/Folders.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

#include <QDirIterator>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace ph;

namespace {

#ifndef PH_NO_SECRET_SERVICE
// The Secret Service, counting the operations it has not answered yet and
// running a hook after the answer of the operation numbered `hookAfter`.
class CountingKeychain final : public platform::Keychain
{
    // The keyring that does the work; the operations below only wrap the callbacks they pass to
    // it.
    static Keychain &real() { return Keychain::secretService(); }
    // Counts every answer, also of calls whose context is gone.
    template<typename Done> auto counted(Done done, QObject *context)
    {
        // Runs while the arguments of the real call are still being evaluated, so even an
        // immediate answer finds itself counted and pending can't drop below zero.
        ++pending;
        // A QPointer turns null when its object is deleted, but it is also null when no context
        // was given. hasContext tells the two apart, so callers without a context still get their
        // answer.
        return [this, done = std::move(done), guard = QPointer<QObject>(context),
                hasContext = context != nullptr](const auto &result) {
            --pending;
            // The hook runs before the caller hears of the answer. With hookAfter at 1, a sign-out
            // in the hook comes before the manager knows that its first write is done.
            if (++answered == hookAfter && hook)
                hook();
            // Callers may pass an empty callback, and calling one would throw.
            if (done && (!hasContext || guard))
                done(result);
        };
    }

public:
    // Started but unanswered operations; zero means that the keyring is idle for the moment.
    int pending = 0;
    int answered = 0;
    // Answers are numbered from 1, so -1 matches none and the hook stays off.
    int hookAfter = -1;
    std::function<void()> hook;

    void save(const QString &service, const QString &account, const QByteArray &data, QObject *context,
              ChangeDone done) override
    {
        // The real service gets no context, because it could otherwise drop the answer of a
        // deleted one and leave pending above zero for good. The wrapper checks the context
        // itself.
        real().save(service, account, data, nullptr, counted(std::move(done), context));
    }
    void load(const QString &service, const QString &account, QObject *context, LoadDone done) override
    {
        real().load(service, account, nullptr, counted(std::move(done), context));
    }
    void remove(const QString &service, const QString &account, QObject *context, ChangeDone done) override
    {
        real().remove(service, account, nullptr, counted(std::move(done), context));
    }
};
#endif

} // namespace

class TestSecureSession : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // A fresh name for each run keeps the items apart from those of earlier runs in the same
    // keyring.
    const QString m_service
        = QStringLiteral("com.parleyhound.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Random, so that a match in a file can only come from this run.
    const QString m_secret = QStringLiteral("secret-access-") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    // Signs in and waits for the outcome. The outer optional tells whether an answer came, the
    // inner one holds the error or, on success, nothing.
    std::optional<APIError> signIn(AuthManager &auth)
    {
        std::optional<std::optional<APIError>> result;
        auth.saveAuthResponse(
            {m_secret + QStringLiteral(".x.y"), QStringLiteral("refresh-") + m_secret, {}},
            [&](const APIResult<void> &r) { result.emplace(r ? std::nullopt : std::optional<APIError>(r.error())); });
        // A timeout comes back as a network error, which the test without a Secret Service can't
        // mistake for the SecureStorageUnavailable it expects.
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
            return APIError::networkError(QStringLiteral("no answer"));
        return *result;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Points the user's folders into the temporary directory before any test creates a
        // manager. Settings of the real user stay untouched, and files written to these folders
        // lie where the search for the token looks.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            qputenv(name, m_home.filePath(QString::fromLatin1(name)).toUtf8());
        // A failure in initTestCase skips the tests that follow, so a missing bus gives one clear
        // message and not a row of timeouts.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("No D-Bus session: run the tests through tools/test-services (make test).");
    }

#ifndef PH_NO_SECRET_SERVICE
    void sessionSurvivesANewManager()
    {
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        {
            // The block destroys this manager before the next is made, so the second can know the
            // session only from the keyring and the shared defaults.
            AuthManager first(m_service, platform::Keychain::secretService(), defaults);
            const auto error = signIn(first);
            QVERIFY2(!error, error ? qPrintable(error->underlying()) : "");
            QVERIFY(first.isAuthenticated());
        }
        AuthManager second(m_service, platform::Keychain::secretService(), defaults);
        bool restored = false;
        second.restoreSession([&] { restored = true; });
        QVERIFY(QTest::qWaitFor([&] { return restored; }, 20000));
        QVERIFY(second.isAuthenticated());
        QCOMPARE(*second.accessToken(), m_secret + QStringLiteral(".x.y"));
        second.logout();
        // Nothing waits between the sign-out and this lookup, so the test also covers a removal
        // that was only just asked for.
        AuthManager third(m_service, platform::Keychain::secretService(), defaults);
        restored = false;
        third.restoreSession([&] { restored = true; });
        QVERIFY(QTest::qWaitFor([&] { return restored; }, 20000));
        QVERIFY(!third.isAuthenticated());
    }

    // A sign-out right after the first write of a sign-in was answered: once
    // the keyring is idle, it holds nothing of that session.
    void signOutOvertakesSignInWrites()
    {
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        CountingKeychain keychain;
        AuthManager auth(m_service, keychain, defaults);
        keychain.hookAfter = 1;
        keychain.hook = [&] {
            auth.logout();
        };
        auth.saveAuthResponse({m_secret + QStringLiteral(".x.y"), QStringLiteral("refresh-") + m_secret, {}});
        // Nothing may be pending for an instant after the first answer, so an idle keyring alone
        // is no proof that the rest has run. A second answer is required as well.
        QVERIFY(QTest::qWaitFor([&] { return keychain.answered > 1 && keychain.pending == 0; }, 20000));
        QVERIFY(!auth.isAuthenticated());
        for (const QString &account : {AuthManager::kAccessToken, AuthManager::kRefreshToken, AuthManager::kUserData}) {
            std::optional<std::optional<QString>> item;
            // Again two optionals: the outer one says that the lookup was answered, the inner one
            // whether the item exists.
            auth.keychain().loadText(account, nullptr, [&](const std::optional<QString> &text) { item = text; });
            QVERIFY(QTest::qWaitFor([&] { return item.has_value(); }, 20000));
            QVERIFY2(!*item, qPrintable(account));
        }
    }

#else
    void noSecretServiceNoSignIn()
    {
        // A store on disk and not in memory, so that a token put into the settings would show up
        // in the search below.
        platform::UserDefaults defaults(
            platform::UserDefaults::fileStore(m_home.filePath(QStringLiteral("settings.json"))));
        AuthManager auth(m_service, platform::Keychain::secretService(), defaults);
        const auto error = signIn(auth);
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Kind::SecureStorageUnavailable);
        QVERIFY(error->description().startsWith(QStringLiteral("Secure storage is unavailable")));
        QVERIFY(!auth.isAuthenticated());
        // Nothing holds the token in the clear anywhere under the home folders.
        QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // One search covers both tokens, since the refresh token contains the same secret.
            QVERIFY2(!file.readAll().contains(m_secret.toUtf8()), qPrintable(file.fileName()));
        }
    }
#endif
};

QTEST_GUILESS_MAIN(TestSecureSession)
#include "tst_securesession.moc"
