// The user's own provider keys in the test services' Secret Service
// (gnome-keyring): saved, loaded, removed by an empty key, kept in memory for
// the start of a dictation, and moved out of the settings where an older
// version left them.

#include "core/SessionFixture.h"
#include "dictation/TranscriptionService.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

using namespace ph::dictation;
using ph::platform::Keychain;
using ph::platform::MemoryKeychain;
using ph::platform::UserDefaults;

namespace {

QString load(APIKeyStore &keys, const QString &account)
{
    std::optional<QString> key;
    keys.load(account, [&](const QString &k) { key = k; });
    if (!ph::test::waitUntil([&] { return key.has_value(); }))
        return QStringLiteral("<no answer>");
    return *key;
}

bool save(APIKeyStore &keys, const QString &account, const QString &key)
{
    std::optional<bool> ok;
    keys.save(account, key, [&](bool saved) { ok = saved; });
    ph::test::waitUntil([&] { return ok.has_value(); });
    return ok.value_or(false);
}

} // namespace

class TestDictationKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("No D-Bus session: run the tests through tools/test-services (make test).");
    }

    void keysLiveInTheSecretService()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        APIKeyStore keys(Keychain::secretService(), defaults);
        const QString groq = QString::fromLatin1(APIKeyStore::kGroqAccount);
        QVERIFY(save(keys, groq, QString()));
        QCOMPARE(load(keys, groq), QString());

        QSignalSpy changed(&keys, &APIKeyStore::keyChanged);
        QVERIFY(save(keys, groq, QStringLiteral("gsk_live_1")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(keys.cached(groq), QStringLiteral("gsk_live_1"));

        // Another store (a new launch) reads it from the Secret Service.
        APIKeyStore again(Keychain::secretService(), defaults);
        QCOMPARE(again.cached(groq), std::nullopt);
        bool prefetched = false;
        again.prefetch([&] { prefetched = true; });
        QVERIFY(ph::test::waitUntil([&] { return prefetched; }));
        QCOMPARE(again.cached(groq), QStringLiteral("gsk_live_1"));
        QCOMPARE(again.cached(QString::fromLatin1(APIKeyStore::kOpenAIAccount)), QString());

        // An empty key removes the item.
        QVERIFY(save(keys, groq, QString()));
        QCOMPARE(load(again, groq), QString());
        QVERIFY(defaults.object(groq).isNull());
    }

    void keyInTheSettingsMovesToTheSecretService()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        const QString openai = QString::fromLatin1(APIKeyStore::kOpenAIAccount);
        defaults.set(openai, QStringLiteral("sk-old-settings"));
        APIKeyStore keys(Keychain::secretService(), defaults);
        QCOMPARE(load(keys, openai), QStringLiteral("sk-old-settings"));
        QVERIFY(!defaults.contains(openai));

        APIKeyStore again(Keychain::secretService(), defaults);
        QCOMPARE(load(again, openai), QStringLiteral("sk-old-settings"));
        QVERIFY(save(again, openai, QString()));
    }

    // A Secret Service that does not answer reads as no key and is not
    // remembered as one.
    void unavailableSecretService()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        auto memory = std::make_unique<MemoryKeychain>();
        memory->setAvailable(false);
        APIKeyStore keys(*memory, defaults);
        const QString groq = QString::fromLatin1(APIKeyStore::kGroqAccount);
        QCOMPARE(load(keys, groq), QString());
        QCOMPARE(keys.cached(groq), std::nullopt);
        QVERIFY(!save(keys, groq, QStringLiteral("gsk")));
    }
};

QTEST_GUILESS_MAIN(TestDictationKeys)
#include "tst_dictationkeys.moc"
