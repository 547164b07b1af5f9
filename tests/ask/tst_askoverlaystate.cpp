// The overlay's asking flow against the development backend: REST and
// streamed answers, stop, retry, failures, what a hide undoes, the front
// application taken at each show, and what the front window sends (never a
// sensitive page's title).

#include "AskRig.h"
#include "design/TextRowsModel.h"
#include "workmemory/WorkMemoryDoubles.h"
#include "workmemory/WorkMemoryExclusion.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace ph;
using ph::test::waitUntil;
using namespace ph::ask;
using namespace ph::ask::test;

class AskOverlayStateTest : public QObject
{
    Q_OBJECT

private slots:
    // Over REST: the answer as the service returns it; the question stays
    // in the field; busy from acceptance to the answer.
    void restAnswer()
    {
        Rig rig;
        QAbstractItemModelTester tester(rig.state->citations(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        rig.state->appear();
        QCOMPARE(rig.state->phase(), State::Phase::Idle);
        rig.ask(QStringLiteral("  What is on this page?  "));
        QVERIFY(rig.state->asking());
        QVERIFY(rig.session.isBusy());
        QCOMPARE(rig.state->phase(), State::Phase::Preparing);
        QVERIFY(rig.waitPhase(State::Phase::Answered));
        QCOMPARE(rig.state->answerText(), ChatRoutes::answerText(QStringLiteral("What is on this page?")));
        QCOMPARE(rig.state->question(), QStringLiteral("  What is on this page?  "));
        QVERIFY(!rig.session.isBusy());
        QCOMPARE(rig.backend.backend.chat().restAsks(), 1);
    }

    // Blank questions and questions while one is in flight do nothing.
    void refusedQuestions()
    {
        Rig rig;
        rig.ask(QStringLiteral(" \n\t "));
        QCOMPARE(rig.state->phase(), State::Phase::Idle);
        QVERIFY(!rig.session.isBusy());
        rig.ask(QStringLiteral("first"));
        rig.state->setQuestion(QStringLiteral("second"));
        rig.state->submit();
        QVERIFY(rig.waitPhase(State::Phase::Answered));
        QTest::qWait(100);
        QCOMPARE(rig.backend.backend.chat().restAsks(), 1);
    }

    void restFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("429") << 429 << "That is more asks than the plan allows right now. Try again shortly.";
        QTest::newRow("500") << 500 << "Could not reach the coach. Check your connection and ask again.";
    }
    void restFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, sentence);
        Rig rig;
        rig.backend.server.enqueue("POST", QStringLiteral("/api/chat/"), devserver::Reply::json(status, "{}"));
        rig.ask(QStringLiteral("Anything new?"));
        QVERIFY(rig.waitPhase(State::Phase::Failed));
        QCOMPARE(rig.state->failureText(), sentence);
        QVERIFY(!rig.session.isBusy());
        QVERIFY(!rig.state->asking());
    }

    // Streamed: "Connecting", the text, then the answer with its citations
    // turned into the sent blocks' titles.
    void streamedAnswer()
    {
        Rig rig;
        rig.streaming = true;
        rig.window = AskWindowContext {QStringLiteral("Firefox"), QStringLiteral("Pricing"), QString(120, u'x'),
                                       QStringLiteral("example.com"), false};
        rig.state->appear();
        rig.ask(QStringLiteral("Summarise this"));
        QVERIFY(rig.session.isBusy());
        QVERIFY(rig.waitPhase(State::Phase::Answered));
        QCOMPARE(rig.state->answerText(), ChatRoutes::answerText(QStringLiteral("Summarise this")));
        QVERIFY2(rig.state->citations()->texts().contains(
                     QStringLiteral("On screen right now: Pricing (Firefox, example.com)")),
                 qPrintable(rig.state->citations()->texts().join(u'|')));
        QCOMPARE(rig.state->sentContext().first().source, QStringLiteral("screen"));
        QVERIFY(!rig.session.isBusy());
    }

    // A token within a minute of its end, or none, goes over REST.
    void tokenRule_data()
    {
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<bool>("streams");
        QTest::newRow("an hour") << qint64(3600) << true;
        QTest::newRow("61 s") << qint64(61) << true;
        QTest::newRow("60 s") << qint64(60) << false;
        QTest::newRow("past") << qint64(-5) << false;
    }
    void tokenRule()
    {
        QFETCH(qint64, expiresIn);
        QFETCH(bool, streams);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
        const auto token = [](const QByteArray &payload) {
            return QStringLiteral("e30.")
                + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
                + QStringLiteral(".sig");
        };
        const QByteArray claims = "{\"exp\":" + QByteArray::number(now.toSecsSinceEpoch() + expiresIn) + "}";
        QCOMPARE(State::tokenAllowsStreaming(token(claims), now), streams);
        QVERIFY(!State::tokenAllowsStreaming(token("{\"sub\":\"1\"}"), now));
        QVERIFY(!State::tokenAllowsStreaming(token("{\"exp\":\"soon\"}"), now));
        QVERIFY(!State::tokenAllowsStreaming(QStringLiteral("not a token"), now));
        QVERIFY(!State::tokenAllowsStreaming(std::nullopt, now));
    }

    // Stop before any text and after some; a hide stops a stream and
    // drops its text, but lets a REST question finish.
    void stopAndTearDown()
    {
        Rig rig;
        rig.streaming = true;
        rig.backend.backend.chat().enqueue({Step::wait(std::chrono::seconds(30))});
        rig.state->appear();
        rig.ask(QStringLiteral("Slow one"));
        QVERIFY(rig.waitPhase(State::Phase::Streaming));
        // The server takes a script when the question reaches it: a stop
        // while the socket still connects would leave this one to the next.
        QVERIFY(waitUntil([&] { return !rig.backend.backend.chat().receivedFrames().isEmpty(); }));
        rig.state->stop();
        QCOMPARE(rig.state->phase(), State::Phase::Answered);
        QCOMPARE(rig.state->answerText(), QStringLiteral("Stopped before anything came back."));
        QVERIFY(rig.state->answerStopped());
        QVERIFY(!rig.session.isBusy());

        rig.backend.backend.chat().enqueue(
            {Step::send({{"type", "delta"}, {"text", "Half an ans"}}), Step::wait(std::chrono::seconds(30))});
        rig.ask(QStringLiteral("Another"));
        QVERIFY(waitUntil([&] { return rig.state->turnText() == QStringLiteral("Half an ans"); }));
        rig.state->stop();
        QCOMPARE(rig.state->answerText(), QStringLiteral("Half an ans"));

        rig.backend.backend.chat().enqueue({Step::wait(std::chrono::seconds(30))});
        rig.ask(QStringLiteral("Hidden midway"));
        QVERIFY(rig.waitPhase(State::Phase::Streaming));
        rig.session.runTearDown();
        QCOMPARE(rig.state->phase(), State::Phase::Idle);
        QVERIFY(!rig.session.isBusy());

        rig.streaming = false;
        rig.ask(QStringLiteral("Over REST"));
        rig.session.runTearDown();
        QVERIFY(rig.waitPhase(State::Phase::Answered));
        QCOMPARE(rig.state->answerText(), ChatRoutes::answerText(QStringLiteral("Over REST")));
    }

    // An error frame and a drop keep the turn with its failed line; Retry
    // asks the field's text again.
    void failedTurnAndRetry()
    {
        Rig rig;
        rig.streaming = true;
        rig.backend.backend.chat().enqueue({Step::send({{"type", "delta"}, {"text", "Partial"}}),
                                            Step::wait(std::chrono::milliseconds(200)),
                                            Step::send({{"type", "error"}, {"message", "Model overloaded"}})});
        rig.ask(QStringLiteral("Try me"));
        QVERIFY(rig.waitPhase(State::Phase::StreamEnded));
        QCOMPARE(rig.state->turnPhase(), State::TurnPhase::TurnFailed);
        QCOMPARE(rig.state->turnStatus(), QStringLiteral("Model overloaded"));
        QCOMPARE(rig.state->turnText(), QStringLiteral("Partial"));
        QVERIFY(!rig.session.isBusy());
        rig.state->submit(); // Return while a failed turn shows does nothing
        QCOMPARE(rig.state->phase(), State::Phase::StreamEnded);

        rig.backend.backend.chat().enqueue({Step::send({{"type", "delta"}, {"text", "Dropping"}}),
                                            Step::wait(std::chrono::milliseconds(200)), Step::abort()});
        rig.state->retry();
        QVERIFY(waitUntil([&] {
            return rig.state->turnStatus()
                == QStringLiteral("Couldn't reach Parleyhound. The answer above is incomplete.");
        }));
        QCOMPARE(rig.state->turnText(), QStringLiteral("Dropping"));

        rig.state->retry();
        QVERIFY(rig.waitPhase(State::Phase::Answered));
        QCOMPARE(rig.state->answerText(), ChatRoutes::answerText(QStringLiteral("Try me")));
    }

    // Each show takes the application in front now; the one held stays
    // only when there is none (summoned over this application).
    void frontAppAtEachShow()
    {
        Rig rig;
        rig.state->appear();
        QCOMPARE(rig.state->frontAppName(), QStringLiteral("Firefox"));
        rig.front = kEditor;
        rig.state->appear();
        QCOMPARE(rig.state->frontAppName(), QStringLiteral("Text Editor"));
        rig.front.reset();
        rig.state->appear();
        QCOMPARE(rig.state->frontAppName(), QStringLiteral("Text Editor"));
    }

    // The window is read only while the noted application is still in front
    // and the chip is armed; the prompt names it meanwhile.
    void readsOnlyTheNotedFrontApp()
    {
        Rig rig;
        rig.window
            = AskWindowContext {QStringLiteral("Firefox"), QStringLiteral("Docs"), std::nullopt, std::nullopt, false};
        std::optional<State::WindowDone> pending;
        rig.reader = [&](const AskFrontApp &, State::WindowDone done) {
            pending = std::move(done);
        };
        rig.state->appear();
        rig.ask(QStringLiteral("What is this?"));
        QVERIFY(waitUntil([&] { return pending.has_value(); }));
        QVERIFY(rig.state->reading());
        QCOMPARE(rig.state->prompt(), QStringLiteral("Reading Firefox\u2026"));
        (*pending)(rig.window);
        QVERIFY(rig.waitPhase(State::Phase::Answered));
        QCOMPARE(rig.state->prompt(), QStringLiteral("Ask anything"));
        const Json first = rig.lastRestContext().at(0);
        QCOMPARE(first.value("source", std::string()), "screen");
        QCOMPARE(first.value("text", std::string()), "The rep is looking at Docs in Firefox.");

        rig.state->toggleReadsFrontApp();
        rig.ask(QStringLiteral("And now?"));
        QVERIFY(rig.waitPhase(State::Phase::Answered));
        QCOMPARE(rig.windowReads, 1);

        rig.state->toggleReadsFrontApp();
        rig.frontmostPid = kEditor.pid; // the user went to another application
        rig.state->setQuestion(QStringLiteral("Third"));
        rig.state->submit();
        QVERIFY(rig.waitPhase(State::Phase::Answered));
        QCOMPARE(rig.windowReads, 1);
        for (const Json &block : rig.lastRestContext())
            QVERIFY(block.value("source", std::string()) != "screen");
    }

    // A banking page refused by the reader: the request names the browser
    // only, never the page's title; another refusal sends the title
    // redacted.
    void sensitiveTitleStaysHere()
    {
        Rig rig;
        workmemory::FakeWindowSource windows;
        const workmemory::DomainCategoryIndex domains = workmemory::DomainCategoryIndex::loadShipped();
        AskWindowReader reader(windows, &domains);
        rig.reader = [&](const AskFrontApp &app, State::WindowDone done) {
            reader.read(app, QStringLiteral("Checking ••1234 balance $9,120 - Chase - Firefox"), std::move(done));
        };
        workmemory::WorkMemoryAXReader::Reading banking;
        banking.url = QStringLiteral("https://secure.chase.com/web/auth/dashboard");
        banking.windowTitle = QStringLiteral("Checking ••1234 balance $9,120 - Chase - Firefox");
        banking.nodes = {{QStringLiteral("AXStaticText"), std::nullopt,
                          QStringLiteral("Available balance and recent card payments. ").repeated(5)}};
        windows.setReading(*kBrowser.pid, banking);
        rig.state->appear();
        rig.ask(QStringLiteral("What is my balance?"));
        QVERIFY(rig.waitPhase(State::Phase::Answered));
        const QByteArray body = rig.lastRestBody();
        QVERIFY(!body.isEmpty());
        QVERIFY2(!body.contains("1234") && !body.contains("Checking") && !body.contains("chase"), body.constData());
        QCOMPARE(rig.lastRestContext().at(0).value("text", std::string()), "The rep is looking at Firefox.");

        // No reading at all: the desktop's title goes, redacted.
        windows.setReading(*kBrowser.pid, std::nullopt);
        rig.reader = [&](const AskFrontApp &app, State::WindowDone done) {
            reader.read(app, QStringLiteral("Deploy key ghp_abcdefghijklmnopqrstuvwxyz0123456789 - Notes"),
                        std::move(done));
        };
        rig.ask(QStringLiteral("And this?"));
        QVERIFY(rig.waitPhase(State::Phase::Answered));
        const QString text = QString::fromStdString(rig.lastRestContext().at(0).value("text", std::string()));
        QVERIFY2(text.startsWith(QStringLiteral("The rep is looking at Deploy key [redacted")), qPrintable(text));
        QVERIFY(!rig.lastRestBody().contains("ghp_abcdefghijklmnopqrstuvwxyz0123456789"));
    }
};

QTEST_MAIN(AskOverlayStateTest)
#include "tst_askoverlaystate.moc"
