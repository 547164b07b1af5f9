/*
 * Checks that overlapping refresh() calls share one run of the operation and its result, and that
 * a call made after the run has ended starts another. The operation here never completes by
 * itself: it hands its Done callback to the test, which decides when each run ends and with what.
 */
#include "core/TokenRefreshActor.h"

#include <QTest>

using namespace ph;

class TestTokenRefreshActor : public QObject
{
    Q_OBJECT

private slots:
    void joinersShareOneRunAndItsError()
    {
        TokenRefreshActor actor;
        QStringList startedWith;
        TokenRefreshActor::Done finishRun;
        auto operation = [&](const QString &token, TokenRefreshActor::Done done) {
            startedWith << token;
            finishRun = std::move(done);
        };
        QList<TokenRefreshActor::Result> results;
        auto collect = [&](const TokenRefreshActor::Result &r) {
            results.append(r);
        };
        actor.refresh(QStringLiteral("r1"), operation, collect);
        actor.refresh(QStringLiteral("other"), operation, collect); // joins: its token is not used
        QCOMPARE(startedWith, QStringList {QStringLiteral("r1")});
        QVERIFY(actor.isRefreshing());

        finishRun(APIError::httpError(500, {}));
        // One finishRun() answers both callers before it returns, with no event loop needed.
        QCOMPARE(results.size(), 2);
        for (const auto &result : results)
            QVERIFY(!result && result.error().isHttpError(500));
        QVERIFY(!actor.isRefreshing());

        // Once idle, the next call starts afresh with its own token.
        actor.refresh(QStringLiteral("r2"), operation, collect);
        QCOMPARE(startedWith, (QStringList {QStringLiteral("r1"), QStringLiteral("r2")}));
        finishRun(RefreshResponse {QStringLiteral("a"), QStringLiteral("r3"), std::nullopt});
        // Two results from the first run and one from the second: the earlier callers are not
        // called again.
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.last().value().refresh, QStringLiteral("r3"));
    }
};

QTEST_GUILESS_MAIN(TestTokenRefreshActor)
#include "tst_tokenrefreshactor.moc"
