/*
 * Runs the chat stream and the REST ask against a development server in the same process, over
 * real sockets. Backend starts the server, signs a session in and points the app's configuration
 * at it; Stream owns one service on a manual clock and writes what it signals into a single list.
 * A test usually queues a script for the next connection, starts a question, waits on the event
 * loop and compares that list. Network traffic runs in real time, while text release and the
 * silence limit move just when a test advances the clock.
 */
#include "chat/ChatService.h"
#include "chat/ChatStreamService.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/Clock.h"
#include "devserver/Backend.h"
#include "devserver/ChatRoutes.h"
#include "devserver/DevServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "support/LogRecorder.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace ph;
using namespace ph::chat;
using devserver::ChatRoutes;
using records::ChatStreamFrame;
using Step = ChatRoutes::Step;

namespace {

// The development backend with a signed-in session, the app pointed at it.
struct Backend
{
    // The order of the members matters: backend holds the server, and auth holds the keychain and
    // the defaults, so those are built first and destroyed last.
    devserver::DevServer server;
    devserver::Backend backend {server};
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager auth {AuthManager::defaultService(), *keychain, defaults};
    QString token;

    // Blocks until the session is stored, so a test can ask at once.
    Backend()
    {
        // QVERIFY would just return from the constructor and let the test go on with half a
        // backend; qFatal ends the run.
        if (!server.listen())
            qFatal("the development backend could not listen");
        const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        token = tokens.access;
        bool done = false;
        auth.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                              [&](const APIResult<void> &) { done = true; });
        // The save reports through a callback, and waiting here runs the event loop so that it can
        // arrive.
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qFatal("the session was not stored");
        // The base URL is read after listen(), when the server has its address. The setting is
        // shared by the process.
        AppConfig::setInfoDictionary({{"API_BASE_URL", server.baseUrl().toString().toStdString()}});
    }
    // Takes the shared setting back, so that a later test does not ask a server that is gone.
    ~Backend() { AppConfig::resetInfoDictionary(); }

    ChatRoutes &chat() { return backend.chat(); }

    // The frames of `type` the server received.
    QList<Json> received(const std::string &type)
    {
        QList<Json> frames;
        for (const Json &frame : chat().receivedFrames()) {
            // value() throws on Json that is not an object, so the is_object() test has to come
            // first.
            if (frame.is_object() && frame.value("type", std::string()) == type)
                frames.append(frame);
        }
        return frames;
    }
};

// One stream and what it reported, in order.
struct Stream
{
    // Declared before the service that keeps a pointer to it, and so destroyed after it.
    ManualClock clock;
    ChatStreamService service {&clock};
    QStringList events; // "text:<text>", "frame:<kind>", "dropped"

    // The three signals write to one list because their order relative to each other is what the
    // tests check.
    Stream()
    {
        QObject::connect(&service, &ChatStreamService::textUpdated, &service,
                         [this](const QString &text) { events << QStringLiteral("text:") + text; });
        QObject::connect(&service, &ChatStreamService::frameReceived, &service, [this](const ChatStreamFrame &frame) {
            // Indexed by the position of the alternative in the frame's variant, so the names must
            // stay in the order in which the variant lists its types.
            static const char *const kinds[] = {"status", "delta", "complete", "error", "stopped"};
            QString line = QStringLiteral("frame:") + QLatin1StringView(kinds[frame.value.index()]);
            // A status or error line ends with its text, as in frame:status:Thinking, so one
            // string comparison covers both kind and message.
            if (const auto *status = frame.as<ChatStreamFrame::Status>())
                line += u':' + status->text;
            if (const auto *error = frame.as<ChatStreamFrame::Error>())
                line += u':' + error->message;
            events << line;
        });
        QObject::connect(&service, &ChatStreamService::dropped, &service,
                         [this] { events << QStringLiteral("dropped"); });
    }

    // Sends one context block and no earlier turns, which is what answerStreams expects to find at
    // the server.
    void start(const QString &question, const QString &token)
    {
        service.start(makeChatRequest(question, ChatIntent::None, {{"local", "m1", "Kickoff", "Talked pricing"}}, {}),
                      token);
    }

    // Looks through the whole list, including what was recorded before the call. Clear events
    // before a second stream, or the first one's ending satisfies the wait at once.
    bool waitFor(const QString &event, int timeout = 10000)
    {
        return QTest::qWaitFor([&] { return events.contains(event); }, timeout);
    }
    int count(const QString &prefix) const
    {
        return int(
            std::count_if(events.cbegin(), events.cend(), [&](const QString &e) { return e.startsWith(prefix); }));
    }
};

} // namespace

// Each test makes its own Backend and then its Stream, so the stream is destroyed while the server
// still exists.
class ChatStreamTest : public QObject
{
    Q_OBJECT

private slots:
    // First an unscripted answer with the frame and the log it leaves, then a scripted one to
    // watch the text being released in steps.
    void answerStreams()
    {
        Backend backend;
        Stream stream;
        // Made before the start so that it sees what connecting the socket logs.
        test::LogRecorder log;
        stream.start(QStringLiteral("What did Acme say?"), backend.token);
        QVERIFY(stream.waitFor(QStringLiteral("frame:complete")));
        const QString answer = QStringLiteral("text:") + ChatRoutes::answerText(QStringLiteral("What did Acme say?"));
        QCOMPARE(stream.events.front(), QStringLiteral("frame:status:Thinking"));
        // The whole text comes before the terminal frame.
        QCOMPARE(stream.events.mid(stream.events.size() - 2), (QStringList {answer, "frame:complete"}));
        QCOMPARE(stream.service.ignoredFrames(), 0);

        const QList<Json> asks = backend.received("ask");
        QCOMPARE(asks.size(), 1);
        const Json &ask = asks.front();
        QCOMPARE(ask["question"].get<std::string>(), std::string("What did Acme say?"));
        QCOMPARE(ask["intent"].get<std::string>(), std::string("NONE"));
        QVERIFY(ask["turns"] == Json::array());
        // The service is given no zone by the test, so the request has to carry the system's own.
        QCOMPARE(QString::fromStdString(ask["timezone_name"].get<std::string>()),
                 QString::fromUtf8(QTimeZone::systemTimeZoneId()));
        QVERIFY(ask["local_context"][0]
                == Json::parse(R"({"source":"local","source_id":"m1","title":"Kickoff",)"
                               R"("text":"Talked pricing"})"));
        // The socket URL carries the token: the log names it only masked.
        QVERIFY(log.contains(QStringLiteral("/ws/chat/")));
        QVERIFY(!log.contains(backend.token));

        // Released on the clock while the stream runs: a scripted answer that
        // pauses after its deltas shows them in steps before it ends.
        backend.chat().enqueue({Step::send({{"type", "delta"}, {"text", std::string(100, 'a')}}),
                                Step::wait(std::chrono::milliseconds(300)), Step::send({{"type", "done"}})});
        // The first stream's frame:complete would otherwise end the wait for the second one early.
        stream.events.clear();
        stream.start(QStringLiteral("again"), backend.token);
        // The size of a step depends on what is waiting, so all 100 characters must be there
        // before the clock moves.
        QVERIFY(QTest::qWaitFor([&] { return stream.service.accumulator().pendingText.size() == 100; }, 10000));
        stream.clock.advance(ChatStreamService::kReleaseInterval);
        // One interval releases 24 of the 100. The other 76 come at the end, and the signal
        // carries the whole text so far, hence 100 letters in the last text event.
        QVERIFY(stream.waitFor(QStringLiteral("text:") + QString(24, u'a')));
        QVERIFY(stream.waitFor(QStringLiteral("frame:complete")));
        QCOMPARE(stream.events.mid(stream.events.size() - 2),
                 (QStringList {QStringLiteral("text:") + QString(100, u'a'), "frame:complete"}));
    }

    // Every way a stream ends: once, text first.
    void endings_data()
    {
        // The tail is the last two events, and ignored is the number of frames the service skipped
        // without ending the stream.
        QTest::addColumn<QList<Step>>("script");
        QTest::addColumn<QStringList>("tail");
        QTest::addColumn<int>("ignored");
        const Step abc = Step::send({{"type", "delta"}, {"text", "abc"}});
        QTest::newRow("error") << QList<Step> {abc, Step::send({{"type", "error"}, {"message", "No"}})}
                               << QStringList {"text:abc", "frame:error:No"} << 0;
        QTest::newRow("stopped") << QList<Step> {abc, Step::send({{"type", "stopped"}})}
                                 << QStringList {"text:abc", "frame:stopped"} << 0;
        // A normal close before any terminal frame ends the answer as a drop.
        QTest::newRow("close 1000") << QList<Step> {abc, Step::close(1000)} << QStringList {"text:abc", "dropped"} << 0;
        QTest::newRow("close 4000") << QList<Step> {abc, Step::close(4000)} << QStringList {"text:abc", "dropped"} << 0;
        // The pause gives the delta time to arrive before the connection is torn down, since an
        // abort may discard data still on its way.
        QTest::newRow("abort") << QList<Step> {abc, Step::wait(std::chrono::milliseconds(100)), Step::abort()}
                               << QStringList {"text:abc", "dropped"} << 0;
        // A frame that cannot be read ends the stream as a drop, unlike a readable one of unknown
        // type.
        QTest::newRow("not Json") << QList<Step> {abc, Step::raw(QStringLiteral("{oops"))}
                                  << QStringList {"text:abc", "dropped"} << 0;
        // Both ping and Delta are skipped and counted, which makes 2; the stream goes on to its
        // complete frame.
        QTest::newRow("unknown type") << QList<Step> {abc, Step::send({{"type", "ping"}}),
                                                      Step::send({{"type", "Delta"}}),
                                                      Step::send({{"type", "complete"}})}
                                      << QStringList {"text:abc", "frame:complete"} << 2;
        // After a terminal frame the close of the socket must not add a drop.
        QTest::newRow("close after complete")
            << QList<Step> {abc, Step::send({{"type", "complete"}}), Step::close(4000)}
            << QStringList {"text:abc", "frame:complete"} << 0;
    }

    void endings()
    {
        QFETCH(QList<Step>, script);
        QFETCH(QStringList, tail);
        QFETCH(int, ignored);
        Backend backend;
        Stream stream;
        // Queued before the start, because the script is taken by the connection that the start
        // opens.
        backend.chat().enqueue(script);
        stream.start(QStringLiteral("q"), backend.token);
        // The scripts send no status frame, and a delta shows up as a text event, so the first
        // frame or drop counted here is the ending.
        QVERIFY(QTest::qWaitFor([&] { return stream.count("frame:") + stream.count("dropped") > 0; }, 10000));
        QTest::qWait(100); // whatever else would arrive
        QCOMPARE(stream.events.mid(stream.events.size() - 2), tail);
        // Exactly one ending, also after the extra 100 ms in which a second one would have shown.
        QCOMPARE(stream.count("frame:") + stream.count("dropped"), 1);
        QCOMPARE(stream.service.ignoredFrames(), ignored);
        QVERIFY(!stream.service.isStreaming());
    }

    void silence()
    {
        Backend backend;
        Stream stream;
        // The server waits ten minutes of real time, far longer than the test, so after the status
        // frame it is silent.
        backend.chat().enqueue(
            {Step::send({{"type", "status"}, {"message", "Thinking"}}), Step::wait(std::chrono::minutes(10))});
        stream.start(QStringLiteral("q"), backend.token);
        QVERIFY(stream.waitFor(QStringLiteral("frame:status:Thinking")));
        // One millisecond short of the limit nothing may happen; the short wait lets a drop that
        // came too early reach the list. The last millisecond then brings it.
        stream.clock.advance(ChatStreamService::kSilenceLimit - std::chrono::milliseconds(1));
        QTest::qWait(50);
        QVERIFY(!stream.events.contains(QStringLiteral("dropped")));
        stream.clock.advance(std::chrono::milliseconds(1));
        QVERIFY(stream.waitFor(QStringLiteral("dropped")));
    }

    void stop()
    {
        Backend backend;
        Stream stream;
        // The close comes 300 ms after the delta, by which time the test has stopped the stream.
        // It must then no longer count as a drop.
        backend.chat().enqueue({Step::send({{"type", "delta"}, {"text", "partial"}}),
                                Step::wait(std::chrono::milliseconds(300)), Step::close(4000)});
        stream.start(QStringLiteral("q"), backend.token);
        // Waits for text that has arrived but is not shown, since the manual clock has released
        // none.
        QVERIFY(QTest::qWaitFor([&] { return !stream.service.accumulator().pendingText.isEmpty(); }, 10000));
        stream.service.stop();
        // Stopping hands over the pending text at once, without a tick of the clock.
        QVERIFY(stream.waitFor(QStringLiteral("text:partial")));
        QVERIFY(QTest::qWaitFor([&] { return backend.received("stop").size() == 1; }, 10000));
        QTest::qWait(400); // the server's close would come now
        // The 400 ms cover the server's close at 300 ms. A stop the user asked for reports neither
        // an ending frame nor a drop.
        QCOMPARE(stream.events, QStringList {"text:partial"});
        QCOMPARE(stream.service.socket().state().kind, WebSocketClient::State::Disconnected);

        // A stop before the socket connects sends nothing and reports nothing.
        stream.events.clear();
        stream.start(QStringLiteral("q"), backend.token);
        // No event loop has run since the start, so the socket cannot be connected yet.
        stream.service.stop();
        QTest::qWait(200);
        QVERIFY(stream.events.isEmpty());
        // Still the one stop frame from the first half; the second stop reached no server.
        QCOMPARE(backend.received("stop").size(), 1);
    }

    // A new start replaces the stream: the old one's timers stop at once, and
    // what its connection still reports never ends the new one.
    void replacedStream()
    {
        // The script serves just the first connection; the second question gets the server's
        // ordinary answer.
        Backend backend;
        Stream stream;
        backend.chat().enqueue({Step::send({{"type", "delta"}, {"text", "old"}}), Step::close(4000)});
        bool restarted = false;
        QObject::connect(&stream.service.socket(), &WebSocketClient::closed, &stream.service, [&] {
            // The new stream's socket closes in its turn and runs this handler again. The exchange
            // lets the first close through and returns on later ones, or questions would follow
            // without end.
            if (std::exchange(restarted, true))
                return;
            // The old stream has just reported its drop; a new question starts
            // before the event loop delivers it.
            stream.start(QStringLiteral("new"), backend.token);
            QCOMPARE(stream.clock.activeTimerCount(), 1); // the new stream's silence watch only
        });
        stream.start(QStringLiteral("old"), backend.token);
        QVERIFY(stream.waitFor(QStringLiteral("frame:complete")));
        QVERIFY(restarted);
        // The whole list is compared, so neither the old text nor the old drop may appear anywhere
        // in it.
        QCOMPARE(
            stream.events,
            (QStringList {"frame:status:Thinking",
                          QStringLiteral("text:") + ChatRoutes::answerText(QStringLiteral("new")), "frame:complete"}));
    }

    void noHost()
    {
        Backend backend;
        // Set after Backend, whose constructor writes the real address. A file URL has no host, so
        // there is nothing to open a socket to.
        AppConfig::setInfoDictionary({{"API_BASE_URL", "file:///nowhere"}});
        Stream stream;
        // The spy must exist before start(), because the drop is signalled inside that call.
        QSignalSpy dropped(&stream.service, &ChatStreamService::dropped);
        stream.start(QStringLiteral("q"), backend.token);
        QCOMPARE(dropped.size(), 1); // before start returns
        QTest::qWait(50);
        QCOMPARE(backend.chat().connections(), 0);
        QCOMPARE(stream.service.socket().state().kind, WebSocketClient::State::Disconnected);
    }

    // The same kind of question by plain HTTP: an answer, then a rate limit, a server error, an
    // expired token and a body that cannot be read.
    void rest()
    {
        Backend backend;
        const ChatService service {NetworkClient(backend.auth, backend.server.baseUrl())};
        // Turns the callback into a plain return value by waiting on the event loop. It ends the
        // run with qFatal because QVERIFY cannot return from a lambda that has a result.
        auto ask = [&](const QString &question) {
            std::optional<Expected<records::ChatAnswer, ChatServiceError>> result;
            QObject context;
            service.ask(makeChatRequest(question, ChatIntent::Product, {{"local", "m1", "Kickoff", "x"}}, {}), &context,
                        [&](const auto &done) { result = done; });
            if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
                qFatal("the chat ask did not finish");
            return *result;
        };
        const auto answer = ask(QStringLiteral("Do we support SSO?"));
        QVERIFY(answer);
        QCOMPARE(answer->text, ChatRoutes::answerText(QStringLiteral("Do we support SSO?")));
        // The citation joins the source and id of the context block that was sent: local and m1.
        QCOMPARE(answer->citations, QStringList {"local:m1"});
        QCOMPARE(answer->asksRemaining, 9);
        QCOMPARE(answer->grounded, true);

        // A queued reply is used for the next POST to this path in place of the ordinary answer,
        // so each failure below affects one ask.
        backend.server.enqueue("POST", QStringLiteral("/api/chat/"), devserver::Reply::json(429, "{}"));
        const auto limited = ask(QStringLiteral("q"));
        // Status 429 has its own error type, so callers can tell a used-up allowance from the
        // other failures, which come as APIError.
        QVERIFY(!limited && std::holds_alternative<RateLimited>(limited.error()));

        backend.server.enqueue("POST", QStringLiteral("/api/chat/"), devserver::Reply::json(500, "{}"));
        const auto failed = ask(QStringLiteral("q"));
        QVERIFY(!failed);
        QVERIFY(std::get<APIError>(failed.error()).isHttpError(500));

        // A refused token is refreshed once and the question asked again.
        backend.backend.expireAccessTokens();
        const int asks = backend.chat().restAsks();
        const auto refreshed = ask(QStringLiteral("after refresh"));
        QVERIFY(refreshed);
        QCOMPARE(backend.backend.refreshCount(), 1);
        // The refused ask and its repeat both reach the route, so the count rises by 2 for one
        // question.
        QCOMPARE(backend.chat().restAsks(), asks + 2);

        // The status is 200 but answer is a number, so the failure is one of decoding and not of
        // HTTP.
        backend.server.enqueue("POST", QStringLiteral("/api/chat/"), devserver::Reply::json(200, R"({"answer":1})"));
        const auto undecodable = ask(QStringLiteral("q"));
        QVERIFY(!undecodable);
        QCOMPARE(std::get<APIError>(undecodable.error()).kind(), APIError::Kind::DecodingError);
    }
};

// Sockets and timers need an event loop but no window, so a core application will do.
QTEST_GUILESS_MAIN(ChatStreamTest)
#include "tst_chatstream.moc"
