// The chat screen's conversation over the development backend: a question
// streamed and saved, stopped before and after its text, an error frame or a
// drop then Retry, a REST 429, the busy notice on a manual clock, the local
// refusals, and what a change of thread does to a question still on its way.

#include "chat/ChatHistoryStore.h"
#include "chat/ChatStreamService.h"
#include "chat/ChatTurnListModel.h"
#include "chat/ChatViewModel.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/Clock.h"
#include "dashboard/DashboardState.h"
#include "devserver/Backend.h"
#include "devserver/ChatRoutes.h"
#include "devserver/DevServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace ph;
using namespace ph::chat;
using devserver::ChatRoutes;
using devserver::Reply;
using records::ChatStoredTurn;
using Step = ChatRoutes::Step;
using Phase = ChatStreamingTurn::Phase;
using namespace std::chrono_literals;

namespace {

// The longest a wait may take before it fails; qWaitFor returns as soon as its condition holds, so
// a passing test does not spend it.
constexpr int kWaitMs = 10'000;

// Builds a frame with a type and at most one text field. A key must come with a value, since a
// null pointer cannot become a Json string.
Json frame(const char *type, const char *key = nullptr, const char *value = nullptr)
{
    Json object {{"type", type}};
    if (key)
        object[key] = value;
    return object;
}

// One chat screen over the development backend, its own thread folder and a
// manual clock (the stream's text is released as the clock moves).
struct Screen
{
    // Members are built in this order: auth needs the keychain and the defaults, and the store and
    // the model, made in the constructor, use what stands above them.
    devserver::DevServer server;
    devserver::Backend backend {server};
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager auth {AuthManager::defaultService(), *keychain, defaults};
    QTemporaryDir folder;
    // Starts at the real time because the expiry of the session's token is set by the backend in
    // real time and compared with this clock. From here it moves just when told to.
    ManualClock clock {QDateTime::currentDateTimeUtc()};
    std::unique_ptr<ChatHistoryStore> store;
    dashboard::DashboardState dash;
    // Read through the environment when a question is asked, so a test may fill it after the
    // screen is built.
    ChatSelectionInput input;
    std::unique_ptr<ChatViewModel> model;
    // Watches the transcript throughout a test, so a wrong row signal fails even a test that does
    // not look at rows.
    std::unique_ptr<QAbstractItemModelTester> tester;

    // Goes in order through server, configuration, session, store and environment, and makes the
    // model last. With streaming false the model asks by REST.
    explicit Screen(bool streaming = true)
    {
        if (!server.listen())
            qFatal("the development backend could not listen");
        AppConfig::setInfoDictionary(
            {{"API_BASE_URL", server.baseUrl().toString().toStdString()}, {"USE_CHAT_STREAMING", streaming}});
        const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        bool done = false;
        auth.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                              [&](const APIResult<void> &) { done = true; });
        // The model reads the session from auth, so the tokens have to be stored before it is
        // made.
        if (!QTest::qWaitFor([&] { return done; }, kWaitMs))
            qFatal("the session was not stored");
        store = std::make_unique<ChatHistoryStore>(folder.path(), &clock);
        ChatEnvironment &env = ChatEnvironment::current();
        // The environment is shared by the process. Emptying it first keeps out whatever an
        // earlier test set and this one does not.
        env = {};
        env.session = &auth;
        env.store = store.get();
        env.clock = &clock;
        // Hands out a copy at each call, so later changes to input show up in the next question.
        env.selectionInput = [this] {
            return input;
        };
        model = std::make_unique<ChatViewModel>();
        // The draft lives in the dashboard state and not in the model, which is why ask() below
        // writes it there.
        model->setDashState(&dash);
        tester = std::make_unique<QAbstractItemModelTester>(model->transcript(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    // The tester goes before the model it watches. The environment is cleared after the model and
    // before the members it points to are destroyed.
    ~Screen()
    {
        tester.reset();
        model.reset();
        ChatEnvironment::current() = {};
        AppConfig::resetInfoDictionary();
    }

    ChatRoutes &chat() { return backend.chat(); }

    // Does what typing and sending do: the question goes through the shared draft, which the model
    // empties or keeps.
    void ask(const QString &question)
    {
        dash.setChatDraft(question);
        model->ask();
    }
    // Lets the stream's release ticks run until `condition` holds.
    bool until(const std::function<bool()> &condition)
    {
        // Each poll moves the manual clock by 50 ms, so text is released while real network events
        // arrive. Use a plain qWaitFor where the clock has to stand still.
        return QTest::qWaitFor(
            [&] {
                clock.advance(50ms);
                return condition();
            },
            kWaitMs);
    }
    // False when there is no streaming turn, so callers need no null check of their own.
    bool phaseIs(Phase phase) const { return model->streamingTurn() && model->streamingTurn()->phase == phase; }
    // "user:<text>" / "answer:<text>" and "(stopped)" / "(decline)".
    static QStringList describe(const QList<ChatStoredTurn> &turns)
    {
        // Gives turns one text form without their ids, which differ between runs.
        QStringList out;
        for (const ChatStoredTurn &turn : turns) {
            QString line = (turn.role == ChatStoredTurn::Role::User ? u"user:"_qs : u"answer:"_qs) + turn.text;
            if (turn.isStopped)
                line += u" (stopped)"_qs;
            if (turn.isDecline)
                line += u" (decline)"_qs;
            out << line;
        }
        return out;
    }
    // Goes through stored(), so what is on screen and what is on disk can be compared as equal
    // lists.
    QStringList shown() const
    {
        QList<ChatStoredTurn> stored;
        for (const ChatTurn &turn : model->turns())
            stored << turn.stored();
        return describe(stored);
    }
    QStringList saved(const QUuid &id) const
    {
        // A second store reads the folder anew, so this tells what reached the disk, not what the
        // screen's own store holds in memory.
        ChatHistoryStore reread(folder.path(), nullptr);
        for (const records::ChatThread &thread : reread.threads()) {
            if (thread.id == id)
                return describe(thread.turns);
        }
        // Keeps a thread that was never written apart from one that was written without turns,
        // which gives an empty list.
        return {u"(no thread)"_qs};
    }
    QUuid activeId() const { return store->activeThread().id; }
};

} // namespace

// Tests of the whole screen make their own Screen; those of the button and of the scroll rule call
// plain functions without one.
class TestChatViewModel : public QObject
{
    Q_OBJECT
private slots:
    // The plain case: one question by stream, answered, shown and saved.
    void askStreamsAndSavesTheAnswer()
    {
        Screen screen;
        QVERIFY(screen.model->showsEmptyState());
        // The blanks and the line break around the question are trimmed before it is shown, sent
        // and saved.
        screen.ask(u"  What is new?\n"_qs);
        QVERIFY(screen.until([&] { return screen.model->turns().size() == 2; }));
        QCOMPARE(screen.dash.chatDraft(), QString());
        QCOMPARE(screen.shown(), (QStringList {u"user:What is new?"_qs, u"answer:You asked: What is new?"_qs}));
        QCOMPARE(screen.saved(screen.activeId()), screen.shown());
        QVERIFY(!screen.model->streamingTurn());
        QVERIFY(!screen.model->isAsking());
        // The answer came over the socket; no REST ask was made beside it.
        QCOMPARE(screen.chat().restAsks(), 0);
    }

    // A conversation the disk refuses stays on screen and in the thread
    // list, and the screen says it could not be saved until a save works.
    void aRefusedSaveIsTold()
    {
        Screen screen;
        const QUuid id = screen.activeId();
        const QString file = screen.store->filePath(id);
        // A folder with something in it cannot be replaced by a file, so the save fails without
        // touching permissions.
        QVERIFY(QDir().mkpath(file + u"/kept"_qs)); // a folder where the thread's file goes
        QSignalSpy told(screen.model.get(), &ChatViewModel::storageProblemChanged);
        screen.ask(u"What is new?"_qs);
        QVERIFY(screen.until([&] { return screen.model->turns().size() == 2; }));
        QCOMPARE(screen.model->storageProblem(),
                 u"Couldn't save this conversation. It stays here until Parleyhound quits."_qs);
        // The signal may come more than once for one question, since the question and its answer
        // can each be saved.
        QVERIFY(told.count() >= 1);
        QCOMPARE(screen.store->threads().size(), 1);
        QCOMPARE(screen.store->threads().front().id, id);
        // The thread is still in the store's list in memory, but a fresh read of the folder does
        // not find it.
        QCOMPARE(screen.saved(id), QStringList {u"(no thread)"_qs});

        // With the folder gone the path is free again, and the next save can succeed.
        QVERIFY(QDir(file).removeRecursively());
        screen.ask(u"And since?"_qs);
        QVERIFY(screen.until([&] { return screen.model->turns().size() == 4; }));
        QCOMPARE(screen.model->storageProblem(), QString());
        // The save writes the whole conversation, so the two turns refused before are now on disk
        // with the two new ones.
        QCOMPARE(screen.saved(id), screen.shown());
    }

    void stop_data()
    {
        QTest::addColumn<QList<Step>>("script");
        QTest::addColumn<QString>("stored");
        // The 30 s pause is longer than any wait of the test, so the stream stays open until it is
        // stopped. With no text yet, a fixed sentence is stored as the answer.
        QTest::newRow("before any text") << QList<Step> {Step::send(frame("status", "message", "Thinking")),
                                                         Step::wait(30s)}
                                         << u"answer:Stopped before anything came back. (stopped)"_qs;
        // Text that had arrived is kept as the answer and marked as stopped.
        QTest::newRow("after some text") << QList<Step> {Step::send(frame("delta", "text", "Partial answer")),
                                                         Step::wait(30s)}
                                         << u"answer:Partial answer (stopped)"_qs;
    }
    void stop()
    {
        QFETCH(QList<Step>, script);
        QFETCH(QString, stored);
        Screen screen;
        screen.chat().enqueue(script);
        screen.ask(u"Tell me about Acme"_qs);
        // The expected answer tells which row this is, and so which state to wait for before
        // pressing Stop.
        const bool withText = stored.contains(u"Partial"_qs);
        // With text, waits until the whole delta is released: stopping in the middle of it would
        // make the outcome depend on timing.
        QVERIFY(screen.until([&] {
            return withText ? screen.phaseIs(Phase::Streaming)
                    && screen.model->streamingTurn()->accumulatedText == u"Partial answer"_qs
                            : screen.phaseIs(Phase::Status) && screen.model->streamingTurn()->message == u"Thinking"_qs;
        }));
        QVERIFY(screen.model->isStreamInFlight());
        QCOMPARE(screen.model->sendIcon(), u"stop.fill"_qs);
        // The one button asks or stops; while a stream is in flight it stops. The stopped answer
        // must stand in the transcript before the call returns, as no wait follows.
        screen.model->sendPressed();
        QCOMPARE(screen.shown(), (QStringList {u"user:Tell me about Acme"_qs, stored}));
        // The stop frame has to cross the socket, so this needs a wait. The empty test comes first
        // because last() needs an element.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !screen.chat().receivedFrames().isEmpty()
                    && screen.chat().receivedFrames().last().value("type", "") == "stop";
            },
            kWaitMs));
        QCOMPARE(screen.saved(screen.activeId()), screen.shown());
    }

    void failureThenRetry_data()
    {
        QTest::addColumn<QList<Step>>("script");
        QTest::addColumn<QString>("message");
        // A message sent by the server is shown as it is.
        QTest::newRow("error frame") << QList<Step> {Step::send(frame("delta", "text", "Half an")),
                                                     Step::send(frame("error", "message", "Model overloaded"))}
                                     << u"Model overloaded"_qs;
        // The 300 ms let the delta arrive before the connection is cut. A drop brings no message,
        // so the model supplies its own.
        QTest::newRow("dropped") << QList<Step> {Step::send(frame("delta", "text", "Half an")), Step::wait(300ms),
                                                 Step::abort()}
                                 << u"Couldn't reach Parleyhound. The answer above is incomplete."_qs;
    }
    void failureThenRetry()
    {
        QFETCH(QList<Step>, script);
        QFETCH(QString, message);
        Screen screen;
        screen.chat().enqueue(script);
        screen.ask(u"Pricing?"_qs);
        QVERIFY(screen.until([&] { return screen.phaseIs(Phase::Failed); }));
        QCOMPARE(screen.model->streamingTurn()->message, message);
        // The half answer stays readable after the failure, beside the message.
        QCOMPARE(screen.model->streamingTurn()->accumulatedText, u"Half an"_qs);
        QVERIFY(!screen.model->isStreamInFlight());
        // Row 0 is the question and row 1 the failed answer, which is a row of the transcript
        // although it is not yet among turns().
        QCOMPARE(screen.model->transcript()->data(screen.model->transcript()->index(1), ChatTurnListModel::PhaseRole),
                 QVariant(u"failed"_qs));

        // The script was used up by the first connection, so the retry gets the ordinary answer.
        screen.model->retry();
        // The failed state gives way to a waiting one within the call, before any reply can
        // arrive.
        QVERIFY(screen.phaseIs(Phase::Status));
        QVERIFY(screen.until([&] { return screen.model->turns().size() == 2; }));
        // The question stands there once: a retry asks it again without adding a second turn, and
        // the half answer is replaced.
        QCOMPARE(screen.shown(), (QStringList {u"user:Pricing?"_qs, u"answer:You asked: Pricing?"_qs}));
        QCOMPARE(screen.chat().connections(), 2);
    }

    // A failed answer is kept before the next question, in the transcript
    // and in the thread's file.
    void failedAnswerIsStoredBeforeTheNextQuestion()
    {
        // Asking on without Retry must not lose the half answer.
        Screen screen;
        screen.chat().enqueue(
            {Step::send(frame("delta", "text", "Half an")), Step::send(frame("error", "message", "Model overloaded"))});
        screen.ask(u"First?"_qs);
        QVERIFY(screen.until([&] { return screen.phaseIs(Phase::Failed); }));
        // Starting this question turns the failed answer into a stored turn marked as stopped,
        // ahead of the new question.
        screen.ask(u"Second?"_qs);
        QVERIFY(screen.until([&] { return screen.model->turns().size() == 4; }));
        const QStringList expected {u"user:First?"_qs, u"answer:Half an (stopped)"_qs, u"user:Second?"_qs,
                                    u"answer:You asked: Second?"_qs};
        QCOMPARE(screen.shown(), expected);
        // The file holds the same four turns in the same order.
        QCOMPARE(screen.saved(screen.activeId()), expected);
    }

    void restRateLimitAndFailure()
    {
        // Without streaming there is no text to release, so the waits here leave the clock alone.
        Screen screen(/*streaming=*/false);
        screen.server.enqueue("POST", u"/api/chat/"_qs, Reply::json(429, R"({"detail":"Too many asks"})"));
        screen.ask(u"Pricing?"_qs);
        // Right after ask() either the request is on its way or the question is not in the
        // transcript yet; the test allows both.
        QVERIFY(screen.model->isAsking() || screen.model->turns().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return !screen.model->rateLimitedMessage().isEmpty(); }, kWaitMs));
        // The server's detail, Too many asks, is not shown; the model has its own wording.
        QCOMPARE(screen.model->rateLimitedMessage(),
                 u"You have used this week's asks. They free up gradually as each one turns a week old."_qs);
        // The question stays in the transcript although it has no answer.
        QCOMPARE(screen.shown(), QStringList {u"user:Pricing?"_qs});
        QVERIFY(!screen.model->isAsking());

        screen.server.enqueue("POST", u"/api/chat/"_qs, Reply::json(500, R"({"detail":"boom"})"));
        screen.ask(u"Again?"_qs);
        QVERIFY(QTest::qWaitFor([&] { return !screen.model->errorText().isEmpty(); }, kWaitMs));
        // A new question clears the notice of the one before, so the two messages do not stand
        // together.
        QCOMPARE(screen.model->rateLimitedMessage(), QString());
        QCOMPARE(screen.model->errorText(), u"Could not reach the coach. Check your connection and try again."_qs);

        screen.ask(u"Third?"_qs);
        // Three questions and one answer make 4 turns, as the two failed asks left none.
        QVERIFY(QTest::qWaitFor([&] { return screen.model->turns().size() == 4; }, kWaitMs));
        QCOMPARE(screen.model->errorText(), QString());
        QCOMPARE(screen.shown().last(), u"answer:You asked: Third?"_qs);
        QCOMPARE(screen.chat().connections(), 0);
    }

    void busyNoticeLastsTwoAndAHalfSeconds()
    {
        Screen screen;
        // Holds the first answer open, so the second question meets a stream in flight.
        screen.chat().enqueue({Step::send(frame("status", "message", "Thinking")), Step::wait(30s)});
        screen.ask(u"First?"_qs);
        QVERIFY(screen.until([&] { return screen.model->isStreamInFlight(); }));
        screen.ask(u"Second?"_qs);
        // Waits without moving the clock, so the notice still has its full time when the measuring
        // starts below.
        QVERIFY(QTest::qWaitFor([&] { return !screen.model->composerBlockedReason().isEmpty(); }, kWaitMs));
        QCOMPARE(screen.model->composerBlockedReason(), u"Wait for this answer to finish, or press Stop."_qs);
        // The refused question stays in the composer for the user to send later, and no turn is
        // added for it.
        QCOMPARE(screen.dash.chatDraft(), u"Second?"_qs);
        QCOMPARE(screen.model->turns().size(), 1);
        // At 2.4 s the notice is still there; another 0.1 s makes 2.5 s and takes it away.
        screen.clock.advance(2400ms);
        QVERIFY(!screen.model->composerBlockedReason().isEmpty());
        screen.clock.advance(100ms);
        QCOMPARE(screen.model->composerBlockedReason(), QString());
    }

    // Questions the model answers on its own, without asking the server.
    void localRefusals_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("withMeeting");
        QTest::addColumn<QString>("answer");
        QTest::newRow("comparative") << u"Compare Acme and Globex"_qs << true
                                     << u"I can tell you about each company separately. Comparing them side by side "
                                        "is not something I can do yet."_qs;
        // The meeting's title and day are put into the answer: Pricing review on 3 March becomes
        // Pricing review (3 Mar).
        QTest::newRow("clarify") << u"What did they say about pricing?"_qs << true
                                 << u"I think you mean **Pricing review (3 Mar)**, but it has no company attached so "
                                    "I can't be sure. Is that the one? If not, tell me which company."_qs;
        // The question is the same as in the row above; without a meeting there is nothing to
        // suggest, so the answer differs.
        QTest::newRow("no meetings") << u"What did they say about pricing?"_qs << false
                                     << u"I don't have any recorded meetings yet, so I don't know who you mean. Which "
                                        "company are we talking about?"_qs;
    }
    void localRefusals()
    {
        QFETCH(QString, question);
        QFETCH(bool, withMeeting);
        QFETCH(QString, answer);
        Screen screen;
        // Both companies are known in all rows, so the refusals do not come from an empty company
        // list.
        screen.input.companies = {{u"acme.com"_qs, u"Acme"_qs}, {u"globex.com"_qs, u"Globex"_qs}};
        if (withMeeting) {
            ChatSelectionInput::Meeting meeting;
            meeting.id = u"m1"_qs;
            meeting.title = u"Pricing review"_qs;
            // Noon in the system's own zone keeps the day at 3 March wherever the test runs.
            meeting.date = QDateTime(QDate(2026, 3, 3), QTime(12, 0), QTimeZone::systemTimeZone()).toSecsSinceEpoch();
            // The meeting is given no company, which is what the clarifying answer tells the user.
            screen.input.meetings = {meeting};
        }
        screen.ask(question);
        QVERIFY(QTest::qWaitFor([&] { return screen.model->turns().size() == 2; }, kWaitMs));
        // Such an answer is a normal turn, marked as a decline.
        QCOMPARE(screen.shown(), (QStringList {u"user:"_qs + question, u"answer:"_qs + answer + u" (decline)"_qs}));
        QCOMPARE(screen.dash.chatDraft(), QString());
        // Neither a socket nor a REST ask may reach the server.
        QCOMPARE(screen.chat().connections() + screen.chat().restAsks(), 0);
    }

    // A question still streaming when the user opens another thread keeps
    // what had arrived in its own thread; the other thread shows nothing of it.
    void threadSwitchMidStream()
    {
        Screen screen;
        screen.chat().enqueue({Step::send(frame("delta", "text", "What we know so far")), Step::wait(30s)});
        screen.ask(u"What happened on my last call?"_qs);
        // Waits for the whole delta to be released, so the text saved at the switch is known.
        QVERIFY(screen.until([&] {
            return screen.phaseIs(Phase::Streaming)
                && screen.model->streamingTurn()->accumulatedText == u"What we know so far"_qs;
        }));
        QCOMPARE(screen.model->lastScopedQuestion(), std::optional<QString>(u"What happened on my last call?"_qs));
        // Taken before the switch, after which activeId() names the new thread.
        const QUuid asked = screen.activeId();

        // The switch stops the stream and saves what it had within this call; the checks below run
        // without a wait.
        screen.store->setActiveThread(records::ChatThread::blank(screen.clock.now()));
        QVERIFY(screen.model->turns().isEmpty());
        QVERIFY(!screen.model->streamingTurn());
        QVERIFY(screen.model->showsEmptyState());
        QCOMPARE(screen.model->lastScopedQuestion(), std::nullopt);
        QCOMPARE(screen.saved(asked),
                 (QStringList {u"user:What happened on my last call?"_qs, u"answer:What we know so far (stopped)"_qs}));
        // Text the stopped stream still hands over reaches nothing.
        screen.clock.advance(500ms);
        // The clock has moved for ticks still pending, and this wait lets events still queued
        // arrive.
        QTest::qWait(50);
        QVERIFY(screen.model->turns().isEmpty());
    }

    void restReplyAfterThreadSwitchGoesToItsThread()
    {
        Screen screen(/*streaming=*/false);
        Reply slow = Reply::json(200, R"({"answer":"Late answer","citations":[],"asks_remaining":3})");
        // The delay leaves time to change threads while the request is still running.
        slow.delay = 400ms;
        screen.server.enqueue("POST", u"/api/chat/"_qs, slow);
        screen.ask(u"Where are we with Acme?"_qs);
        QVERIFY(QTest::qWaitFor([&] { return screen.model->isAsking(); }, kWaitMs));
        const QUuid asked = screen.activeId();
        screen.store->setActiveThread(records::ChatThread::blank(screen.clock.now()));
        // The new thread is not asking, although the request goes on behind it.
        QVERIFY(!screen.model->isAsking());
        // Reads the folder again at each poll until the answer has joined the question in the old
        // thread's file. A REST reply is kept in full, where a stream would have been stopped.
        QVERIFY(QTest::qWaitFor([&] { return screen.saved(asked).size() == 2; }, kWaitMs));
        QCOMPARE(screen.saved(asked), (QStringList {u"user:Where are we with Acme?"_qs, u"answer:Late answer"_qs}));
        QVERIFY(screen.model->turns().isEmpty());
        QCOMPARE(screen.model->errorText(), QString());
    }

    // With a session token about to expire the retry asks by REST, whose
    // client renews the token when the backend refuses it.
    void retryNearTokenExpiryAsksByRest()
    {
        Screen screen;
        // The first try fails by stream, leaving something to retry.
        screen.chat().enqueue({Step::send(frame("delta", "text", "Half an")), Step::wait(300ms), Step::abort()});
        screen.ask(u"Pricing?"_qs);
        QVERIFY(screen.until([&] { return screen.phaseIs(Phase::Failed); }));
        // The devserver's tokens live an hour: 59 min 30 s later one has 30 s left.
        screen.clock.setNow(QDateTime::currentDateTimeUtc().addSecs(3570));
        // Just the app's clock has moved; for the backend the token is still good. So the switch
        // to REST comes from the model's own look at the expiry.
        screen.model->retry();
        QVERIFY(QTest::qWaitFor([&] { return screen.model->turns().size() == 2; }, kWaitMs));
        QCOMPARE(screen.shown(), (QStringList {u"user:Pricing?"_qs, u"answer:You asked: Pricing?"_qs}));
        // One REST ask beside the single connection of the first try: the retry opened no second
        // socket.
        QCOMPARE(screen.chat().restAsks(), 1);
        QCOMPARE(screen.chat().connections(), 1);
        QVERIFY(!screen.model->streamingTurn());
    }

    // The row names tell the state: asking is the time before the stream runs, streaming the time
    // while Stop is offered.
    void sendButtonStates_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("asking");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("hint");
        QTest::newRow("empty") << QString() << false << false << false << false << u"arrow.up"_qs << false;
        QTest::newRow("one letter") << u"a"_qs << false << false << true << true << u"arrow.up"_qs << true;
        QTest::newRow("spaces only") << u"  \t "_qs << false << false << false << false << u"arrow.up"_qs << false;
        // Line breaks count as text where spaces and tabs do not, so this draft enables the button
        // and the row above does not.
        QTest::newRow("line breaks only") << u"\n\n"_qs << false << false << true << true << u"arrow.up"_qs << true;
        // While the question is being prepared the button keeps its active look but cannot be
        // pressed, which prevents asking twice.
        QTest::newRow("gathering") << u"a"_qs << true << false << false << true << u"arrow.up"_qs << true;
        // While streaming the button has to work with an empty draft too, because it stops the
        // answer. The hint is hidden then, whatever has been typed.
        QTest::newRow("streaming, empty") << QString() << false << true << true << true << u"stop.fill"_qs << false;
        QTest::newRow("streaming, typed") << u"next"_qs << false << true << true << true << u"stop.fill"_qs << false;
    }
    void sendButtonStates()
    {
        QFETCH(QString, draft);
        QFETCH(bool, asking);
        QFETCH(bool, streaming);
        const ComposerButton button = composerButton(draft, asking, streaming);
        // QTEST compares with the column of that name in the current row, so these columns need no
        // fetch.
        QTEST(button.enabled, "enabled");
        QTEST(button.active, "active");
        QTEST(button.icon, "icon");
        QTEST(button.showHint, "hint");
        // The label depends on streaming alone, so it is derived here and has no column.
        QCOMPARE(button.label, streaming ? u"Stop"_qs : u"Ask"_qs);
    }

    // The view goes on following new text while it is at most 32 points above the end; the rows
    // sit on both sides of that limit.
    void followsWithin32Points_data()
    {
        QTest::addColumn<double>("below");
        QTest::addColumn<bool>("follows");
        QTest::newRow("at the bottom") << 0.0 << true;
        QTest::newRow("32 pt below") << 32.0 << true;
        QTest::newRow("33 pt below") << 33.0 << false;
        // A negative distance follows as well: 200 against 600 is no distance left to scroll, so
        // the sign matters and not the size.
        QTest::newRow("far above") << -400.0 << true;
    }
    void followsWithin32Points()
    {
        QFETCH(double, below);
        QFETCH(bool, follows);
        QCOMPARE(followsBottom(600 + below, 600), follows);
    }

    void greetingAndDate()
    {
        Screen screen;
        // Noon in the system's zone keeps the date the same however the model turns the time into
        // a day.
        screen.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::systemTimeZone()));
        // The expected text is made with the same locale, so the test passes whatever language the
        // machine uses.
        QCOMPARE(screen.model->dateLine(), QLocale::system().toString(QDate(2026, 3, 2), u"dddd, d MMMM"_qs));
        // The devserver's demo account has a first name.
        QCOMPARE(screen.model->greeting(), u"Where do you want to start, Demo?"_qs);
        // A second model is made without a session, and its greeting leaves the name out. The
        // screen's destructor empties the environment afterwards.
        ChatEnvironment::current().session = nullptr;
        ChatViewModel anonymous;
        QCOMPARE(anonymous.greeting(), u"Where do you want to start?"_qs);
    }
};

// Unlike a guiless main, this makes a GUI application when the test is built with Qt's GUI
// modules.
QTEST_MAIN(TestChatViewModel)
#include "tst_chatviewmodel.moc"
