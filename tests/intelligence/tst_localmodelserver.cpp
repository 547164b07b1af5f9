// The language model over a local model server, against the fake server:
// the addresses it accepts (loopback only), what a probe finds, how each
// answer and failure maps to the summarizer's cases, token counts, one
// generation at a time, interruption, and the summary pipeline end to end
// with the texts it sends unchanged.

#include "SummaryFixture.h"

#include "devserver/DevServer.h"
#include "devserver/FakeModelServer.h"
#include "intelligence/ExtractiveSummarizer.h"
#include "intelligence/LocalModelServer.h"
#include "intelligence/MeetingSummarizer.h"
#include "intelligence/ResummarizeMarks.h"
#include "support/OffThread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <future>
#include <thread>

using namespace ph;
using namespace ph::intelligence;
using namespace ph::intelligence::test;
using devserver::FakeModelServer;
using Step = FakeModelServer::Step;
using StepKind = FakeModelServer::Step::Kind;
using Reason = ModelAvailability::Reason;
using ErrorKind = GenerationError::Kind;

// Lets a Step be a column of the test table, where values are stored as QVariant.
Q_DECLARE_METATYPE(Step)

namespace {

constexpr int kWait = 20000;

// Runs `work` on another thread while this one serves the fake server.
template<typename Work> auto offThread(Work work)
{
    // Three waits, 60 seconds, bound the whole call. The fake answers from this thread's event
    // loop, so a blocking request made here directly would wait for itself.
    return ph::test::offThread(std::move(work), std::chrono::milliseconds(kWait * 3));
}

QString golden(const QString &name)
{
    // The directory comes from the environment, so the test has to be started with PH_TEST_DATA
    // set. A missing file ends the whole program, since a comparison with empty text would only
    // mislead.
    QFile file(qEnvironmentVariable("PH_TEST_DATA") + QStringLiteral("/golden/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing golden file %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// A model over its own server object, addressed at the fake.
struct Rig
{
    // The order of these three members matters. The model is built from the server, and the fake,
    // declared first, is destroyed last, after those that talk to it.
    FakeModelServer fake;
    std::shared_ptr<LocalModelServer> server;
    LocalServerModel model;

    explicit Rig(LocalModelServer::Limits limits = {})
        : server(std::make_shared<LocalModelServer>(QString(), limits))
        , model(server)
    {
        // Replaces the empty setting given above, which would stand for the usual ports and could
        // reach a real server on the developer's machine.
        server->setAddress(fake.baseUrl().toString());
    }

    ModelAvailability probe()
    {
        // A probe blocks until the server has answered, so it cannot run on the thread that serves
        // the fake.
        return offThread([this] { return model.probe(); });
    }

    // Fails at once unless a probe has found a usable server, so tests that expect an answer probe
    // first.
    Expected<Json, GenerationError> ask(const GenerationSchema &schema = summarySchema(), int tokens = 900)
    {
        // The schema is captured by reference; a temporary passed in lives until ask returns, and
        // the result has been handed back by then.
        return offThread([this, &schema, tokens] {
            return model.openSession(Guardrails::PermissiveContentTransformations, QStringLiteral("Be brief."))
                ->respond(QStringLiteral("Summarize this."), schema, tokens, QStringLiteral("single"));
        });
    }
};

Json summaryAnswer()
{
    // The pipeline test expects this headline again in its final summary, so the two have to
    // change together.
    return generated(QStringLiteral("Trackly renewal due in May"),
                     {QStringLiteral("Trackly: renewal due in May"), QStringLiteral("Tickets: all run in Trackly")},
                     QStringLiteral("Trackly Renewal"));
}

// Answers every call by its schema: a summary or the systems.
FakeModelServer::Responder byKind()
{
    return [](const FakeModelServer::Chat &chat) {
        // The schema's name tells the two kinds of call apart, so the answers do not depend on the
        // order in which the calls come.
        if (chat.schemaName == QStringLiteral("GeneratedSystems"))
            return Step::answer(systemsAnswer({QStringLiteral("Trackly")}));
        return Step::answer(summaryAnswer());
    };
}

// A server that answers every request in one of a few raw shapes: headers
// that never end (as fast as the socket takes them, or a line every 10 ms),
// headers that stop half-way, or a whole answer in chunks.
class RawModelServer : public QTcpServer
{
public:
    enum class Shape { Flood, Drip, Stall, Chunked };

    explicit RawModelServer(Shape shape)
        : m_shape(shape)
    {
        // No port is given, so the system picks a free one; url() reads it back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, hence the loop.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    // A request can arrive in several pieces, each with its own signal. The
                    // property on the socket makes sure that only the first piece starts an
                    // answer.
                    if (!socket->property("answered").toBool()) {
                        socket->setProperty("answered", true);
                        answer(socket);
                    }
                });
            }
        });
    }

    // A complete address, as send() is called with it directly and no setting is parsed.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(serverPort())); }

private:
    void answer(QTcpSocket *socket)
    {
        // No blank line follows, so the header section is still open when the shapes part ways.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n");
        const QByteArray line = "X-Padding: " + QByteArray(1000, 'x') + "\r\n";
        switch (m_shape) {
        // The connection stays open and silent, which is neither an end nor an error for the
        // reader.
        case Shape::Stall: return;
        case Shape::Chunked:
            // The first chunk declares 5 bytes, {"a": and carries an extension to be skipped; the
            // second adds the 3 bytes of " 1}". The chunk of size 0 ends the body, which reads
            // {"a": 1}.
            socket->write("Transfer-Encoding: chunked\r\n\r\n5;x=1\r\n{\"a\":\r\n3\r\n 1}\r\n0\r\n\r\n");
            return;
        case Shape::Flood:
        case Shape::Drip: break;
        }
        // The socket owns the timer, so the stream of headers stops when the connection is gone.
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [this, socket, line] {
            // With more than 1 MiB still unsent, this tick adds nothing; otherwise the buffer
            // would grow without end while the reader is slow or has stopped.
            if (socket->bytesToWrite() > 1024 * 1024)
                return;
            // A line is 1013 bytes, so a flood writes about 259 kB a tick and a drip a single
            // line.
            for (int i = 0; i < (m_shape == Shape::Flood ? 256 : 1); ++i)
                socket->write(line);
        });
        timer->start(m_shape == Shape::Flood ? 1 : 10);
    }

    Shape m_shape;
};

} // namespace

// Tests that need the fake build their own Rig, so queued answers, counters and a lost server
// never carry over from one test to the next.
class TestLocalModelServer : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data();
    void addresses();
    void probeFindsTheServer_data();
    void probeFindsTheServer();
    void offComputerAddressIsNeverAsked();
    void answersAndErrors_data();
    void answersAndErrors();
    void requestCarriesTheSchemaAndThePrompt();
    void tokenCounts();
    void serverGoneIsNoticed();
    void interruptionEndsTheCallInFlight();
    void headersCountTowardTheBounds_data();
    void headersCountTowardTheBounds();
    void oneGenerationAtATime();
    void pipelineSendsTheTextsUnchanged();
    void everyFailureFallsBackToTheExtractiveSummary_data();
    void everyFailureFallsBackToTheExtractiveSummary();
    void serverDyingMidSummaryMarksTheMeeting();
    void damagedMarksFileReadsAsEmpty_data();
    void damagedMarksFileReadsAsEmpty();
};

void TestLocalModelServer::addresses_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("urls"); // empty: refused
    // The order is part of the result: port 8080 is tried before 11434, the usual ports of
    // llama-server and Ollama.
    QTest::newRow("unset: the usual two, in turn")
        << QString() << QStringList {"http://127.0.0.1:8080/", "http://127.0.0.1:11434/"};
    QTest::newRow("blank") << QStringLiteral("  ") << QStringList {"http://127.0.0.1:8080/", "http://127.0.0.1:11434/"};
    // Digits alone are read as a port on this computer.
    QTest::newRow("a port") << QStringLiteral("8081") << QStringList {"http://127.0.0.1:8081/"};
    // The name is replaced by the number, so no name lookup can lead the request elsewhere.
    QTest::newRow("localhost is never looked up")
        << QStringLiteral("localhost:9000") << QStringList {"http://127.0.0.1:9000/"};
    // Users often paste the API path; it is dropped, because the server's own routes are appended
    // to the base address.
    QTest::newRow("with /v1") << QStringLiteral("http://127.0.0.1:8080/v1") << QStringList {"http://127.0.0.1:8080/"};
    QTest::newRow("IPv6 loopback") << QStringLiteral("http://[::1]:8080/") << QStringList {"http://[::1]:8080/"};
    QTest::newRow("127/8") << QStringLiteral("127.1.2.3:5000") << QStringList {"http://127.1.2.3:5000/"};
    QTest::newRow("another computer") << QStringLiteral("192.168.1.20:8080") << QStringList();
    QTest::newRow("a host name") << QStringLiteral("models.example.com") << QStringList();
    // The host has to be an address as a whole: a check of its beginning would let this name
    // through.
    QTest::newRow("loopback-looking name") << QStringLiteral("127.0.0.1.example.com:80") << QStringList();
    // Refused because of the scheme, although the host is loopback.
    QTest::newRow("https") << QStringLiteral("https://127.0.0.1:8080") << QStringList();
    QTest::newRow("credentials") << QStringLiteral("http://user:pw@127.0.0.1:8080") << QStringList();
    // This is an address to listen on, not a loopback address, so it is refused too.
    QTest::newRow("all interfaces") << QStringLiteral("0.0.0.0:8080") << QStringList();
}

void TestLocalModelServer::addresses()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, urls);
    const auto parsed = ModelServerAddress::parse(setting);
    if (urls.isEmpty()) {
        QVERIFY(!parsed);
        // The message has to tell the user what would be accepted.
        QVERIFY(parsed.error().contains(QLatin1String("only localhost, 127.0.0.1 and ::1")));
        return;
    }
    QVERIFY(parsed);
    QStringList got;
    for (const QUrl &url : *parsed)
        got << url.toString();
    // Lists are compared in order, which checks the turn in which the addresses are tried.
    QCOMPARE(got, urls);
}

void TestLocalModelServer::probeFindsTheServer_data()
{
    // The column names the situation that the test sets up; the reason travels as an int so that
    // -1 can mean available.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("reason"); // -1: available
    QTest::addColumn<QString>("sentence");
    QTest::newRow("llama-server") << "llama" << -1 << QString();
    QTest::newRow("Ollama") << "ollama" << -1 << QString();
    // The last column is a fragment of the sentence shown to the user, not the whole of it.
    QTest::newRow("no model") << "no model" << int(Reason::NoModel) << "no model loaded";
    QTest::newRow("loading") << "loading" << int(Reason::ModelNotReady) << "still loading";
    QTest::newRow("not a model server") << "other server" << int(Reason::ServerError) << "did not answer as";
    QTest::newRow("nothing listens") << "gone" << int(Reason::NoServer) << "No local model server answers";
    QTest::newRow("not on this computer") << "remote" << int(Reason::NotLocal) << "not on this computer";
}

void TestLocalModelServer::probeFindsTheServer()
{
    QFETCH(QString, how);
    QFETCH(int, reason);
    QFETCH(QString, sentence);
    Rig rig;
    // Until the first probe, the state is "not checked", which is different from "no server".
    QCOMPARE(rig.model.availability(), ModelAvailability::notAvailable(Reason::NotChecked));
    devserver::DevServer other;
    // Without the llama routes the fake behaves as Ollama does here: it lists its models but tells
    // no context size.
    if (how == QLatin1String("ollama"))
        rig.fake.setLlamaRoutes(false);
    if (how == QLatin1String("no model"))
        rig.fake.setModels({});
    if (how == QLatin1String("loading"))
        rig.fake.setLoading(true);
    if (how == QLatin1String("gone"))
        rig.fake.goAway();
    // Something does listen at this address and speaks HTTP, but it is no model server, so the
    // reason must differ from that of a closed port.
    if (how == QLatin1String("other server")) {
        QVERIFY(other.listen());
        rig.server->setAddress(other.baseUrl().toString());
    }
    if (how == QLatin1String("remote"))
        rig.server->setAddress(QStringLiteral("10.0.0.7:8080"));

    const ModelAvailability found = rig.probe();
    // The probe both returns its finding and stores it for later calls.
    QCOMPARE(rig.model.availability(), found);
    const auto text = availabilityText(found);
    if (reason < 0) {
        QVERIFY(found.available());
        QCOMPARE(found.modelName, QStringLiteral("qwen2.5-3b-instruct-q4_k_m.gguf"));
        QCOMPARE(text, std::nullopt);
        // llama-server tells its context; Ollama does not, and the static
        // character cap applies.
        QCOMPARE(rig.model.contextSize(), how == QLatin1String("llama") ? std::optional<int>(8192) : std::nullopt);
        return;
    }
    // The reason may be read here, because the available case has returned above.
    QCOMPARE(int(*found.unavailable), reason);
    QVERIFY(text && text->contains(sentence));
    QCOMPARE(rig.model.contextSize(), std::nullopt);
    // Generations fail at once, without reaching the server.
    const auto answer = rig.ask();
    QVERIFY(!answer);
    // The refusal comes from the stored availability; a request sent regardless would be counted
    // by the fake.
    QCOMPARE(rig.fake.chats().size(), 0);
}

void TestLocalModelServer::offComputerAddressIsNeverAsked()
{
    // A server on the loopback port of the address typed, were the host not
    // checked, would be asked: it never is.
    Rig rig;
    // The port is the fake's real one, so a check fooled by the beginning of the host name could
    // end in a counted request.
    rig.server->setAddress(QStringLiteral("http://localhost.example.net:%1/").arg(rig.fake.port()));
    QCOMPARE(rig.probe(), ModelAvailability::notAvailable(Reason::NotLocal));
    QCOMPARE(rig.fake.modelRequests(), 0);
}

void TestLocalModelServer::answersAndErrors_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("kind"); // -1: an answer
    QTest::newRow("answer") << Step::answer(summaryAnswer()) << -1;
    QTest::newRow("prose, not JSON") << Step::of(StepKind::Malformed) << int(ErrorKind::DecodingFailure);
    QTest::newRow("partial instance") << Step::partial(summaryAnswer()) << int(ErrorKind::DecodingFailure);
    // Valid JSON with a number where the schema wants text counts as a decoding failure, just as
    // prose does.
    QTest::newRow("wrong type") << Step::answer(Json {{"headline", 3}}) << int(ErrorKind::DecodingFailure);
    QTest::newRow("context exceeded") << Step::of(StepKind::ContextExceeded) << int(ErrorKind::ContextOverflow);
    // The step carries a full answer, yet being cut at the token limit makes it a context overflow
    // and not a decoding failure.
    Step cut = Step::of(StepKind::Cut);
    cut.object = summaryAnswer();
    QTest::newRow("answer cut at its limit") << cut << int(ErrorKind::ContextOverflow);
    // Busy and rate limited are kept apart: the first maps to Concurrent, the second to Throttled.
    QTest::newRow("busy") << Step::of(StepKind::Busy) << int(ErrorKind::Concurrent);
    QTest::newRow("rate limited") << Step::of(StepKind::RateLimited) << int(ErrorKind::Throttled);
    QTest::newRow("server error") << Step::of(StepKind::ServerError) << int(ErrorKind::Other);
    // Nested past every JSON reader's depth bound, yet under the size bound:
    // refused as no JSON, never parsed or copied down to the bottom.
    QTest::newRow("reply nested a million deep") << Step::of(StepKind::Deep) << int(ErrorKind::DecodingFailure);
    QTest::newRow("answer nested a million deep") << Step::of(StepKind::DeepAnswer) << int(ErrorKind::DecodingFailure);
    // The answer comes after 3000 ms, while the test sets the deadline to 1000 ms.
    QTest::newRow("slow past the deadline")
        << Step::answer(summaryAnswer(), std::chrono::milliseconds(3000)) << int(ErrorKind::Other);
}

void TestLocalModelServer::answersAndErrors()
{
    QFETCH(Step, step);
    QFETCH(int, kind);
    LocalModelServer::Limits limits;
    // Short enough to keep the slow row quick, and applied to all the rows, so the other answers
    // have to arrive within a second.
    limits.generation = std::chrono::milliseconds(1000);
    Rig rig(limits);
    QVERIFY(rig.probe().available());
    rig.fake.queue(step);
    const auto answer = rig.ask();
    if (kind < 0) {
        // The condition keeps error() from being read when there is an answer and so no error.
        QVERIFY2(answer, qPrintable(answer ? QString() : answer.error().spelledOut()));
        QVERIFY(*answer == summaryAnswer());
        return;
    }
    QVERIFY(!answer);
    QCOMPARE(int(answer.error().kind), kind);
    // A failing answer is not a server gone: the next one is asked.
    QVERIFY(!rig.model.lostSinceProbe());
    QVERIFY(rig.model.availability().available());
}

void TestLocalModelServer::requestCarriesTheSchemaAndThePrompt()
{
    Rig rig;
    QVERIFY(rig.probe().available());
    // An empty list of systems is a valid answer, so the call succeeds and the request can be
    // examined.
    rig.fake.queue(Step::answer(systemsAnswer({})));
    QVERIFY(rig.ask(systemsSchema(), 400));
    const auto chats = rig.fake.chats();
    QCOMPARE(chats.size(), 1);
    const FakeModelServer::Chat &chat = chats.first();
    QCOMPARE(chat.model, QStringLiteral("qwen2.5-3b-instruct-q4_k_m.gguf"));
    QCOMPARE(chat.system, QStringLiteral("Be brief."));
    // The schema is sent twice: as text after the prompt, and as the structured format checked
    // below.
    QCOMPARE(chat.user, QStringLiteral("Summarize this.\n\n") + LocalModelServer::schemaNote(systemsSchema()));
    QCOMPARE(chat.maxTokens, 400);
    // No temperature is sent, which leaves the choice to the server.
    QVERIFY(!chat.hasTemperature);
    QCOMPARE(chat.schemaName, systemsSchema().name);
    QVERIFY(chat.schema["required"] == Json::array({"systems"}));
    QVERIFY(chat.schema["additionalProperties"] == false);
    QVERIFY(chat.schema["properties"]["systems"]["items"]["type"] == "string");
    // Nested types go whole, properties in declaration order.
    const Json summary = Json::parse(LocalModelServer::jsonSchema(summarySchema()).toStdString());
    // Sorted by name, the list would read due, owner, task; this order shows that the declaration
    // order is kept.
    QVERIFY(summary["properties"]["actionItems"]["items"]["required"] == Json::array({"task", "owner", "due"}));
}

void TestLocalModelServer::tokenCounts()
{
    Rig rig;
    QVERIFY(rig.probe().available());
    const QString text(100, u'a');
    // 100 characters at 4 a token make 25, a figure that the model's own estimate would not give.
    QCOMPARE(offThread([&] { return rig.model.promptTokens(text); }).value(), 25); // the server's 4 a token
    QCOMPARE(rig.fake.tokenizeRequests(), 1);

    // Without a tokenizer: three characters a token, rounded up.
    rig.fake.setLlamaRoutes(false);
    // The second probe is what tells the model that the tokenizer is gone.
    QVERIFY(rig.probe().available());
    // 100 / 3 is 33.3, rounded up to 34, so the estimate errs on the high side.
    QCOMPARE(offThread([&] { return rig.model.promptTokens(text); }).value(), 34);
    // What is counted is the note added to the prompt, as that is the text the schema costs.
    // Dividing by 3.0 keeps the fraction for the rounding up.
    QCOMPARE(offThread([&] { return rig.model.schemaTokens(systemsSchema()); }).value(),
             int(std::ceil(LocalModelServer::schemaNote(systemsSchema()).size() / 3.0)));
    // Still the one request from before: the estimate is made without asking the server.
    QCOMPARE(rig.fake.tokenizeRequests(), 1);
}

void TestLocalModelServer::serverGoneIsNoticed()
{
    Rig rig;
    QVERIFY(rig.probe().available());
    // The fake takes the call and then goes away, so the loss happens in the middle of a
    // generation.
    rig.fake.queue(Step::of(StepKind::GoAway));
    const auto answer = rig.ask();
    QVERIFY(!answer);
    QCOMPARE(answer.error().kind, ErrorKind::Other);
    QVERIFY(rig.model.lostSinceProbe());
    // The failed call itself changes the availability; no new probe is needed for that.
    QCOMPARE(rig.model.availability(), ModelAvailability::notAvailable(Reason::NoServer));
    // Later calls fail at once; a new look finds nothing and starts afresh.
    QTRY_VERIFY(!rig.fake.isListening());
    // The kind differs from the first failure: Other for the call that was under way,
    // AssetsUnavailable for one refused before it is sent.
    QCOMPARE(rig.ask().error().kind, ErrorKind::AssetsUnavailable);
    QCOMPARE(rig.probe(), ModelAvailability::notAvailable(Reason::NoServer));
    // A probe clears the flag even when it finds nothing, since the flag tells only of a loss
    // after the last look.
    QVERIFY(!rig.model.lostSinceProbe());
}

void TestLocalModelServer::interruptionEndsTheCallInFlight()
{
    Rig rig;
    QVERIFY(rig.probe().available());
    // The answer is held past the test's own bound: only the interruption,
    // once the server has the call, can end it.
    rig.fake.setResponder([&](const FakeModelServer::Chat &) {
        // The timer of 0 ms lets the responder return first, so the interruption meets a call that
        // the fake has already taken.
        QTimer::singleShot(0, [&] { rig.model.interrupt(true); });
        return Step::answer(summaryAnswer(), std::chrono::hours(1));
    });
    const auto answer = rig.ask();
    QVERIFY(!answer);
    // The text sets a cancelled call apart from other failures; the one after quitting below gives
    // the same.
    QCOMPARE(answer.error().description, QStringLiteral("cancelled"));
    // The cancelled call is not sent a second time.
    QCOMPARE(rig.fake.chats().size(), 1);
    rig.fake.setResponder(nullptr);
    // Another handle on the same server is not interrupted.
    LocalServerModel other(rig.server);
    // With the responder removed, the fake answers from its queue again.
    rig.fake.queue(Step::answer(summaryAnswer()));
    // Both handles share one server object, so its success shows that the interruption belongs to
    // the handle.
    QVERIFY(offThread([&] {
        return other.openSession(Guardrails::Default, QString())
            ->respond(QStringLiteral("x"), summarySchema(), 10, QStringLiteral("single"));
    }));

    // Quitting ends every handle's calls.
    rig.model.interrupt(false);
    // Closing acts on the shared server and not on one handle, so it comes last in this test.
    rig.server->close();
    QCOMPARE(rig.ask().error().description, QStringLiteral("cancelled"));
    QVERIFY(rig.model.lostSinceProbe());
}

// The answer's headers are bytes of the answer: headers that never end,
// whether they pour or drip, are cut at the header bound, not at the
// generation's deadline nor at a silence; headers that stop half-way are cut
// at the silence between bytes, not the deadline. A chunked answer reads
// whole.
void TestLocalModelServer::headersCountTowardTheBounds_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("silenceMs");
    QTest::addColumn<int>("errorKind"); // -1: the answer reads
    using Shape = RawModelServer::Shape;
    // Where the bytes keep coming, the silence bound is past the test's own
    // bound: however late a loaded machine sends the next line, only the
    // header bound can end the answer.
    constexpr int kNoSilence = kWait * 10;
    // The kind of error tells which bound was hit: a decoding error means the header bound, a
    // network error the silence.
    QTest::newRow("headers pour forever") << int(Shape::Flood) << kNoSilence << int(APIError::Kind::DecodingError);
    QTest::newRow("headers drip forever") << int(Shape::Drip) << kNoSilence << int(APIError::Kind::DecodingError);
    // Here the silence bound has to act, so it is short: 500 ms without a byte.
    QTest::newRow("headers stop half-way") << int(Shape::Stall) << 500 << int(APIError::Kind::NetworkError);
    QTest::newRow("a chunked answer") << int(Shape::Chunked) << kNoSilence << -1;
}

void TestLocalModelServer::headersCountTowardTheBounds()
{
    QFETCH(int, shape);
    QFETCH(int, silenceMs);
    QFETCH(int, errorKind);
    RawModelServer raw {RawModelServer::Shape(shape)};
    LocalModelServer::Limits limits;
    limits.silence = std::chrono::milliseconds(silenceMs);
    LocalModelServer server(QString(), limits);
    // Stays false throughout, so an interruption cannot be what ends the transfer.
    std::atomic_bool interrupted {false};
    // The deadline is past the test's own bound: what ends the answer is the
    // header bound (a decoding error) or the silence.
    const NetworkClient::Transfer reply = offThread([&] {
        // The last number bounds the answer at 1 MiB, far above the few bytes of the chunked body.
        return server.send(raw.url(), "POST", QByteArray("{}"), std::chrono::hours(1), 1024 * 1024, interrupted);
    });
    if (errorKind < 0) {
        QVERIFY(!reply.transportError);
        QCOMPARE(reply.status, 200);
        // The two chunks are joined, and their sizes and the extension are gone.
        QCOMPARE(reply.body, QByteArray("{\"a\": 1}"));
        return;
    }
    QVERIFY(reply.transportError);
    // A reply ended by one of the bounds is marked as cut short, whichever bound it was.
    QVERIFY(reply.cutShort);
    QCOMPARE(int(reply.transportError->kind()), errorKind);
}

void TestLocalModelServer::oneGenerationAtATime()
{
    Rig rig;
    QVERIFY(rig.probe().available());
    // A second model over the same server object: the turn has to be kept by the server, since the
    // two models know nothing of each other.
    LocalServerModel second(rig.server);
    QList<qint64> arrivals;
    QElapsedTimer clock;
    clock.start();
    // Runs on the test's thread, like the checks below, so the list of arrivals needs no lock.
    rig.fake.setResponder([&](const FakeModelServer::Chat &) {
        arrivals << clock.elapsed();
        // The 300 ms are what the second call has to wait through; with an immediate answer, calls
        // in parallel and in turn would look the same.
        return Step::answer(summaryAnswer(), std::chrono::milliseconds(300));
    });
    const auto askWith = [](LanguageModel &model) {
        return [&model] {
            return bool(model.openSession(Guardrails::Default, QString())
                            ->respond(QStringLiteral("x"), summarySchema(), 10, QStringLiteral("single")));
        };
    };
    // The launch policy forces real threads. A deferred task would run only inside get(), on the
    // thread that has to serve the fake.
    auto first = std::async(std::launch::async, askWith(rig.model));
    auto other = std::async(std::launch::async, askWith(second));
    QTRY_COMPARE_WITH_TIMEOUT(arrivals.size(), 2, kWait);
    // The futures are polled while the event loop runs; calling get() too early would block the
    // fake and with it the answer.
    QTRY_VERIFY(first.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready);
    QTRY_VERIFY(other.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready);
    QVERIFY(first.get() && other.get());
    // In turn, the second call arrives about 300 ms after the first; in parallel, the gap would be
    // near 0. The 20 ms of slack allow for timers that fire early.
    QVERIFY2(arrivals[1] - arrivals[0] >= 280, qPrintable(QString::number(arrivals[1] - arrivals[0])));
}

void TestLocalModelServer::pipelineSendsTheTextsUnchanged()
{
    Rig rig;
    rig.fake.setResponder(byKind());
    QVERIFY(rig.probe().available());
    LocalExtractiveSummarizer extractive;
    // Two speakers, one of them with an identifier that the request below maps to a name, so the
    // golden prompt also covers how names are put in.
    const QList<TranscriptLine> transcript {
        line(QStringLiteral("We run Trackly for tickets."), Speaker::Me, 0),
        line(QStringLiteral("The renewal is due in May."), Speaker::Them, 40, QStringLiteral("S1"))};
    const recorder::OrvoSummary summary = offThread([&] {
        OnDeviceSummarizer summarizer(rig.model, extractive);
        return summarizer.summarize(
            SummaryRequest {transcript, 125, {{QStringLiteral("S1"), QStringLiteral("Robin Hale")}}, {}});
    });
    // The extractive summary gives its source as "on-device", so this text proves that the model's
    // answer was used.
    QCOMPARE(summary.source, QStringLiteral("on-device AI"));
    QCOMPARE(summary.headline, QStringLiteral("Trackly renewal due in May"));
    QCOMPARE(summary.systems, std::optional<QStringList>(QStringList {QStringLiteral("Trackly")}));

    const auto chats = rig.fake.chats();
    QCOMPARE(chats.size(), 3); // the map, then two systems runs that agree
    QCOMPARE(chats[0].system, golden(QStringLiteral("map-instructions.txt")));
    // The golden file holds the summarizer's own text; the blank line and the schema note are
    // added on the way to the server. A change to either part shows here.
    QCOMPARE(chats[0].user,
             golden(QStringLiteral("map-prompt.txt")) + QStringLiteral("\n\n")
                 + LocalModelServer::schemaNote(summarySchema()));
    QCOMPARE(chats[0].maxTokens, 900);
    QCOMPARE(chats[1].system, golden(QStringLiteral("systems-instructions.txt")));
    QCOMPARE(chats[1].user,
             golden(QStringLiteral("systems-prompt.txt")) + QStringLiteral("\n\n")
                 + LocalModelServer::schemaNote(systemsSchema()));
    QCOMPARE(chats[1].maxTokens, 400);
    // The budget was measured with the server's own counts.
    QVERIFY(rig.fake.tokenizeRequests() >= 2);
}

void TestLocalModelServer::everyFailureFallsBackToTheExtractiveSummary_data()
{
    QTest::addColumn<QString>("how");
    // Each name serves both as the row's label and as the value that the test acts on.
    for (const char *how : {"malformed", "partial", "context exceeded", "cut", "busy", "rate limited", "server error",
                            "slow", "gone", "no server", "no model", "loading"})
        QTest::newRow(how) << QString::fromLatin1(how);
}

void TestLocalModelServer::everyFailureFallsBackToTheExtractiveSummary()
{
    QFETCH(QString, how);
    LocalModelServer::Limits limits;
    // The slow answer is held for 2000 ms, four times this deadline.
    limits.generation = std::chrono::milliseconds(500);
    Rig rig(limits);
    // Four rows have no entry: the slow one returns before the lookup, and with no server, no
    // model or a model still loading no chat is sent.
    const QHash<QString, StepKind> kinds {{QStringLiteral("malformed"), StepKind::Malformed},
                                          {QStringLiteral("partial"), StepKind::Partial},
                                          {QStringLiteral("context exceeded"), StepKind::ContextExceeded},
                                          {QStringLiteral("cut"), StepKind::Cut},
                                          {QStringLiteral("busy"), StepKind::Busy},
                                          {QStringLiteral("rate limited"), StepKind::RateLimited},
                                          {QStringLiteral("server error"), StepKind::ServerError},
                                          {QStringLiteral("gone"), StepKind::GoAway}};
    rig.fake.setResponder([&](const FakeModelServer::Chat &) {
        if (how == QLatin1String("slow"))
            return Step::answer(summaryAnswer(), std::chrono::milliseconds(2000));
        Step step = Step::of(kinds.value(how));
        step.object = summaryAnswer();
        return step;
    });
    if (how == QLatin1String("no server"))
        rig.fake.goAway();
    if (how == QLatin1String("no model"))
        rig.fake.setModels({});
    if (how == QLatin1String("loading"))
        rig.fake.setLoading(true);

    const QList<TranscriptLine> transcript
        = lines({QStringLiteral("We agreed the budget is $1.5 million and I'll send the contract."),
                 QStringLiteral("Our security review needs two weeks before the launch, and the renewal is in May.")});
    // Nothing in this test probes, so the summarizer has to look for the server by itself.
    std::unique_ptr<MeetingSummarizer> summarizer
        = std::make_unique<MeetingSummarizer>(std::make_unique<LocalServerModel>(rig.server));
    QTemporaryDir dir;
    ResummarizeMarks marks(dir.filePath(QStringLiteral("marks.json")));
    summarizer->setMarks(&marks);
    // The 600 seconds have to match the duration given to the extractive summarizer in the
    // comparison below, as the headline shows the minutes.
    const recorder::OrvoMeeting meeting = recorder::OrvoMeeting::make(
        QUuid::createUuid(), meetingStart(), meetingStart().addSecs(600), 600, QStringLiteral("Zoom"), transcript);
    std::optional<recorder::OrvoSummary> result;
    // The summary is delivered later through the callback, so the test has to keep the event loop
    // running until it comes.
    summarizer->summarize(meeting, {}, nullptr, [&](const recorder::OrvoSummary &summary) { result = summary; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), kWait);
    // Equality of the whole summary rules out a mix of the model's fields and the extractive ones.
    QCOMPARE(*result, LocalExtractiveSummarizer().summarize(transcript, 600));
    // Only a server that went away mid-summary marks the meeting.
    QCOMPARE(marks.contains(meeting.id), how == QLatin1String("gone"));
}

void TestLocalModelServer::serverDyingMidSummaryMarksTheMeeting()
{
    // The map succeeds, then the server dies in the systems pass: the model's
    // half-written summary is not kept.
    Rig rig;
    // Steps are used up in the order queued: the first call gets the summary and the second, for
    // the systems, loses the server.
    rig.fake.queue(Step::answer(summaryAnswer()));
    rig.fake.queue(Step::of(StepKind::GoAway));
    QTemporaryDir dir;
    ResummarizeMarks marks(dir.filePath(QStringLiteral("marks.json")));
    MeetingSummarizer summarizer(std::make_unique<LocalServerModel>(rig.server));
    summarizer.setMarks(&marks);
    const QList<TranscriptLine> transcript = lines({QStringLiteral("We run Trackly for every ticket we get."),
                                                    QStringLiteral("The renewal is due in May, for fifty seats.")});
    const recorder::OrvoMeeting meeting = recorder::OrvoMeeting::make(
        QUuid::createUuid(), meetingStart(), meetingStart().addSecs(300), 300, QStringLiteral("Zoom"), transcript);
    std::optional<recorder::OrvoSummary> result;
    summarizer.summarize(meeting, {}, nullptr, [&](const recorder::OrvoSummary &summary) { result = summary; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), kWait);
    // The extractive source, although the first call did bring a usable headline.
    QCOMPARE(result->source, QStringLiteral("on-device"));
    QCOMPARE(marks.ids(), QList<QUuid> {meeting.id});
    // Marked once, so the serial is 1.
    QCOMPARE(marks.serial(meeting.id), 1);
    // The mark is in the file.
    QCOMPARE(ResummarizeMarks(marks.path()).ids(), QList<QUuid> {meeting.id});
}

void TestLocalModelServer::damagedMarksFileReadsAsEmpty_data()
{
    const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("ids");
    // The control row: it shows that this form of the file is read, so the zeros below come from
    // depth and size alone.
    QTest::newRow("whole") << QByteArray("{\"meetings\": [\"" + id + "\"]}") << 1;
    // The brackets are balanced and the first entry is a good id, yet none is kept: a file too
    // deep is refused as a whole.
    QTest::newRow("nested a million deep") << QByteArray("{\"meetings\": [\"" + id + "\", " + QByteArray(1'000'000, '[')
                                                         + QByteArray(1'000'000, ']') + "]}")
                                           << 0;
    // The spaces are legal JSON and take 8 MiB by themselves, so the rest of the text pushes the
    // file over the bound.
    QTest::newRow("past the size bound") << QByteArray("{\"meetings\": [\"" + id + "\""
                                                       + QByteArray(8 * 1024 * 1024, ' ') + "]}")
                                         << 0;
}

// The marks file is read within the bounds of every file we read: a damaged
// one, however deep or large, reads as no marks.
void TestLocalModelServer::damagedMarksFileReadsAsEmpty()
{
    QFETCH(QByteArray, text);
    QFETCH(int, ids);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("marks.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A short write would leave a damaged file of another kind and make the row pass for the wrong
    // reason.
    QCOMPARE(file.write(text), text.size());
    file.close();
    // Has to be set before the marks are read. It also demands the warning: the test fails if the
    // message never comes, so a damaged file cannot be dropped silently.
    if (ids == 0)
        QTest::ignoreMessage(QtWarningMsg, "The list of meetings awaiting a new summary could not be read");
    QCOMPARE(ResummarizeMarks(path).ids().size(), ids);
}

// A core application without a GUI is enough: sockets and timers need its event loop, but no
// window is opened.
QTEST_GUILESS_MAIN(TestLocalModelServer)
#include "tst_localmodelserver.moc"
