/*
 * Checks how an opened address becomes an action, and what the handler then does with it. The
 * table-driven test calls the parser alone and compares kind and token. The others pass addresses
 * to a handler built on a fake session, whose call log shows what was done and in which order,
 * while signal spies count what was announced. A password reset is the stateful case: it runs at
 * once when signed out, but waits for a confirm or cancel when signed in.
 */
#include "app/UrlHandler.h"

#include <QSignalSpy>
#include <QTest>

using ph::app::AppUrlAction;
using ph::app::UrlHandler;

class TestUrlHandler : public QObject
{
    Q_OBJECT

    struct FakeSession
    {
        // Read through the callback at the moment the handler asks, so a test can change it at any
        // time; the fake logout clears it too.
        bool signedIn = false;
        QStringList calls;

        UrlHandler::Session access()
        {
            // Filled by position, so the order of the lambdas matters. Three of them capture this:
            // the fake session must outlive the handler, which is why each test declares it first.
            return {
                [this] { return signedIn; },
                [] { return QStringLiteral("dana@example.com"); },
                [this] { calls.append(QStringLiteral("logout")), signedIn = false; },
                [this](const QString &token) { calls.append(QStringLiteral("token ") + token); },
            };
        }
    };

private slots:
    void interpretation_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("token");
        // Kinds travel through the table as int, which QTest can store and print without knowing
        // the enum; the comparison casts the parsed kind the same way.
        const int ignore = int(AppUrlAction::Kind::Ignore);
        const int meetings = int(AppUrlAction::Kind::OpenMeetings);
        const int reset = int(AppUrlAction::Kind::ResetPassword);
        const int oauth = int(AppUrlAction::Kind::OAuthCallback);
        QTest::newRow("orvo") << "parleyhound://orvo" << meetings << "";
        QTest::newRow("orvo with a path") << "parleyhound://orvo/meetings/42" << meetings << "";
        QTest::newRow("other scheme") << "https://orvo" << ignore << "";
        QTest::newRow("unknown host") << "parleyhound://calls" << ignore << "";
        // Without the two slashes, "orvo" parses as the path and the host is empty, so it does not
        // match.
        QTest::newRow("no host") << "parleyhound:orvo" << ignore << "";
        QTest::newRow("reset") << "parleyhound://reset-password?token=abc" << reset << "abc";
        QTest::newRow("reset, first token wins")
            << "parleyhound://reset-password?token=one&token=two" << reset << "one";
        // The token must be fully decoded: %2B becomes a plus sign and %20 a space. QUrlQuery's
        // default formatting would leave %2B encoded. The item before it shows that the token need
        // not come first.
        QTest::newRow("reset, encoded token") << "parleyhound://reset-password?x=1&token=a%2Bb%20c" << reset << "a+b c";
        // A reset without a usable token is ignored altogether, whether the value is empty, the
        // query is absent or only other items are present.
        QTest::newRow("reset, empty token") << "parleyhound://reset-password?token=" << ignore << "";
        QTest::newRow("reset, no query") << "parleyhound://reset-password" << ignore << "";
        QTest::newRow("reset, no token item") << "parleyhound://reset-password?code=1" << ignore << "";
        QTest::newRow("oauth redirect") << "parleyhound://oauth/callback?code=c&state=s" << oauth << "";
        QTest::newRow("a code elsewhere is no redirect") << "https://evil.example/oauth?code=c" << ignore << "";
        // The host picks the action, so code and state in the query do not turn this into a
        // callback.
        QTest::newRow("a code on another host") << "parleyhound://orvo?code=c&state=s" << meetings << "";
    }

    void interpretation()
    {
        QFETCH(QString, url);
        QFETCH(int, kind);
        QFETCH(QString, token);
        const AppUrlAction action = AppUrlAction::fromUrl(QUrl(url));
        QCOMPARE(int(action.kind), kind);
        QCOMPARE(action.token, token);
    }

    void resetWhileSignedOutStartsAtOnce()
    {
        FakeSession session;
        UrlHandler handler(session.access());
        handler.handle(QUrl(QStringLiteral("parleyhound://reset-password?token=t1")));
        // The exact list also proves that no logout was called.
        QCOMPARE(session.calls, QStringList({"token t1"}));
        QVERIFY(!handler.resetPending());
    }

    void resetWhileSignedInAsksFirst()
    {
        FakeSession session;
        session.signedIn = true;
        UrlHandler handler(session.access());
        // Created before the first address is handled, so its count spans both the declined and
        // the confirmed half.
        QSignalSpy pending(&handler, &UrlHandler::resetPendingChanged);

        // Declined: the user stays signed in and nothing is reset.
        handler.handle(QUrl(QStringLiteral("parleyhound://reset-password?token=t1")));
        QVERIFY(handler.resetPending());
        QCOMPARE(handler.resetAccount(), QStringLiteral("dana@example.com"));
        QVERIFY(session.calls.isEmpty());
        handler.cancelReset();
        QVERIFY(!handler.resetPending());
        QVERIFY(session.signedIn);
        QVERIFY(session.calls.isEmpty());

        // Confirmed: signed out first, then the reset starts with the newest link.
        handler.handle(QUrl(QStringLiteral("parleyhound://reset-password?token=t2")));
        // Replaces the waiting t2, so a later confirm uses t3 alone.
        handler.handle(QUrl(QStringLiteral("parleyhound://reset-password?token=t3")));
        handler.confirmReset();
        handler.confirmReset(); // nothing pending any more
        QCOMPARE(session.calls, QStringList({"logout", "token t3"}));
        QVERIFY(!handler.resetPending());
        // One signal each for t1, the cancel, t2, t3 and the first confirm: replacing a waiting
        // token is announced although resetPending stays true.
        QCOMPARE(pending.size(), 5);
    }

    void orvoOpensTheMeetings()
    {
        FakeSession session;
        UrlHandler handler(session.access());
        QSignalSpy meetings(&handler, &UrlHandler::openMeetingsRequested);
        handler.handle(QUrl(QStringLiteral("parleyhound://orvo")));
        handler.handle(QUrl(QStringLiteral("other://orvo")));
        QCOMPARE(meetings.size(), 1);
    }

    // Only the redirect goes to the pending-flow check; no other opened
    // address is taken for one, whatever its query says.
    void onlyTheRedirectIsAnOAuthCallback()
    {
        FakeSession session;
        UrlHandler handler(session.access());
        QSignalSpy callbacks(&handler, &UrlHandler::oauthCallbackReceived);
        handler.handle(QUrl(QStringLiteral("parleyhound://orvo?code=c&state=s")));
        handler.handle(QUrl(QStringLiteral("https://example.com/?code=c&state=s")));
        handler.handle(QUrl(QStringLiteral("parleyhound://oauth/callback?code=c&state=s")));
        QCOMPARE(callbacks.size(), 1);
        // The three addresses have different hosts, so this tells which one got through, not just
        // that one did.
        QCOMPARE(callbacks.first().first().toUrl().host(), QStringLiteral("oauth"));
        QVERIFY(session.calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUrlHandler)
#include "tst_urlhandler.moc"
