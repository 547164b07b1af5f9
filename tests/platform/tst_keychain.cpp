// Runs against the real Secret Service of tools/test-services (gnome-keyring).

#include "platform/Keychain.h"

#include <QTest>
#include <QUuid>

using ph::platform::Keychain;

namespace {

// Runs one operation and waits for its outcome (Keychain::Changed or Loaded).
template<typename Result, typename Operation> Result run(Operation operation)
{
    // The operation is handed a callback that copies the outcome into result, so result holding a
    // value is the sign that the service has answered.
    std::optional<Result> result;
    operation(std::function<void(const Result &)>([&](const Result &r) { result = r; }));
    // qWaitFor keeps processing events while it polls, so a reply that arrives through the event
    // loop can still reach the callback.
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
        qWarning("The Secret Service did not answer within 10 s");
    // A timeout becomes an error of the same Result type, so callers check a silent service just
    // as they check a reported failure.
    return result.value_or(Result(Keychain::Error {Keychain::Status::Unavailable, QStringLiteral("no answer")}));
}

// Reduces a load to a status for comparison. A load that found a secret has no error and maps to
// Unavailable, so a comparison with NotFound fails while the item is still there.
Keychain::Status statusOf(const Keychain::Loaded &loaded)
{
    return loaded ? Keychain::Status::Unavailable : loaded.error().status;
}

} // namespace

class TestKeychain : public QObject
{
    Q_OBJECT

private slots:
    // A failure here keeps Qt Test from running the test functions, so the cause is told once
    // instead of through timeouts.
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("No D-Bus session: run the tests through tools/test-services (make test).");
    }

    void saveLoadReplaceDelete()
    {
        Keychain &keychain = Keychain::secretService();
        // A new UUID in each run keeps items left by an aborted run from being found by the first
        // load, which expects NotFound.
        const QString service
            = QStringLiteral("com.parleyhound.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString account = QStringLiteral("ph_access_token");

        auto load = [&](const QString &s) {
            return run<Keychain::Loaded>([&](Keychain::LoadDone done) { keychain.load(s, account, nullptr, done); });
        };
        auto change = [&](auto operation) {
            return run<Keychain::Changed>(operation);
        };
        const auto missing = load(service);
        QVERIFY2(statusOf(missing) == Keychain::Status::NotFound,
                 qPrintable(missing ? QString() : missing.error().text));

        // The length is explicit because a NUL sits at index 5, where a C string would end: 5 + 1
        // + 1 + 6 = 13 bytes. The 0xff is not valid UTF-8, so a detour through text would show.
        const QByteArray binary("first\0\xff bytes", 13);
        QVERIFY(
            change([&](Keychain::ChangeDone done) { keychain.save(service, account, binary, nullptr, done); }).ok());
        const auto first = load(service);
        QVERIFY2(first.ok(), qPrintable(first ? QString() : first.error().text));
        QCOMPARE(first.value(), binary);

        QVERIFY(
            change([&](Keychain::ChangeDone done) { keychain.save(service, account, "second", nullptr, done); }).ok());
        QCOMPARE(load(service).value(), QByteArray("second"));
        // This name starts with the stored one, so a lookup by prefix would find the item and fail
        // here.
        QCOMPARE(statusOf(load(service + QStringLiteral(".other"))), Keychain::Status::NotFound);

        QVERIFY(change([&](Keychain::ChangeDone done) { keychain.remove(service, account, nullptr, done); }).ok());
        QCOMPARE(statusOf(load(service)), Keychain::Status::NotFound);
        // Removing a missing item succeeds.
        QVERIFY(change([&](Keychain::ChangeDone done) { keychain.remove(service, account, nullptr, done); }).ok());
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
