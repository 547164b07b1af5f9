// Runs against the real Secret Service of tools/test-services (gnome-keyring).

#include "platform/Keychain.h"

#include <QTest>
#include <QUuid>

using ph::platform::Keychain;

namespace {

Keychain::Result run(const std::function<void(Keychain::Callback)> &operation)
{
    std::optional<Keychain::Result> result;
    operation([&](const Keychain::Result &r) { result = r; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
        qWarning("The Secret Service did not answer within 10 s");
    return result.value_or(Keychain::Result {Keychain::Status::Unavailable, {}, QStringLiteral("no answer")});
}

} // namespace

class TestKeychain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("No D-Bus session: run the tests through tools/test-services (make test).");
    }

    void saveLoadReplaceDelete()
    {
        Keychain &keychain = Keychain::secretService();
        const QString service
            = QStringLiteral("com.parleyhound.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString account = QStringLiteral("ph_access_token");

        auto load = [&](const QString &s) {
            return run([&](Keychain::Callback done) { keychain.load(s, account, nullptr, done); });
        };
        const auto missing = load(service);
        QVERIFY2(missing.status == Keychain::Status::NotFound, qPrintable(missing.error));

        const QByteArray binary("first\0\xff bytes", 13);
        QVERIFY(run([&](auto done) { keychain.save(service, account, binary, nullptr, done); }).ok());
        const auto first = load(service);
        QVERIFY2(first.ok(), qPrintable(first.error));
        QCOMPARE(first.data, binary);

        QVERIFY(run([&](auto done) { keychain.save(service, account, "second", nullptr, done); }).ok());
        QCOMPARE(load(service).data, QByteArray("second"));
        QCOMPARE(load(service + QStringLiteral(".other")).status, Keychain::Status::NotFound);

        QVERIFY(run([&](auto done) { keychain.remove(service, account, nullptr, done); }).ok());
        QCOMPARE(load(service).status, Keychain::Status::NotFound);
        QVERIFY(run([&](auto done) { keychain.remove(service, account, nullptr, done); }).ok()); // missing: fine
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
