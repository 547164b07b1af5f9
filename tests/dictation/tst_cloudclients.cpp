// The cloud speech and clean-up clients against the devserver's Groq, OpenAI
// and hosted routes: the WAV file and the multipart form byte for byte,
// statuses and bodies, transport failures with their pauses on a manual
// clock, the hosted route's 401 answered by one refresh of the session, the
// key test, the route table and the sentences the user sees.

#include "core/AppConfig.h"
#include "core/SessionFixture.h"
#include "devserver/DictationCloudRoutes.h"
#include "dictation/CleanupClient.h"
#include "dictation/TranscriptionService.h"

#include <QtEndian>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace ph::dictation;
using ph::ManualClock;
using ph::devserver::DictationCloudRoutes;
using ph::devserver::Reply;
using Service = DictationCloudRoutes::Service;
using Endpoint = DictationCloudRoutes::Endpoint;
using Kind = TranscriptionService::Error::Kind;

// Lets a QVariant hold the error, as the columns of the test data do. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(TranscriptionService::Error)

namespace {

// One second of a 440 Hz tone at 16 kHz, as the recorder's samples.
QByteArray tone()
{
    // 16,000 samples of two bytes each make 32,000 bytes. The loop fills all of them, so the
    // buffer can start uninitialized.
    QByteArray pcm(32000, Qt::Uninitialized);
    for (int i = 0; i < 16000; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / 16000.0)), pcm.data() + 2 * i);
    return pcm;
}

quint32 u32At(const QByteArray &bytes, int offset)
{
    // WAV numbers are little-endian whatever the host is, and this read works at any offset
    // without alignment.
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Joins the session fixture's server, account and keychain with a manual clock and the speech and
// chat routes. The clients answer through callbacks; transcribe() and cleanup() turn that into a
// plain return value by running the event loop until the callback came.
struct CloudFixture : ph::test::SessionFixture
{
    ManualClock clock;
    // A reference into the base class's `backend`, which is built before this member.
    DictationCloudRoutes &routes = backend.dictationCloud();

    CloudFixture()
    {
        // The dictionary is shared by the whole process. It has to point at this fixture's server
        // before a host is looked up, and the destructor resets it so that the next test does not
        // inherit a server that is gone.
        ph::AppConfig::setInfoDictionary(
            nlohmann::json {{"DEVELOPMENT_BACKEND_URL", server.baseUrl().toString().toStdString()}});
    }
    ~CloudFixture() { ph::AppConfig::resetInfoDictionary(); }

    CloudOptions options() { return CloudOptions {&clock, nullptr, std::chrono::milliseconds(300)}; }

    // Requests of this client show up in the server's log under
    // /groq/openai/v1/audio/transcriptions.
    TranscriptionService groq(const QString &key = QStringLiteral("gsk_test_key"))
    {
        return TranscriptionService(CloudHosts::resolved(*CloudHosts::groq(), "openai/v1/audio/transcriptions"),
                                    Credential::key(key), QStringLiteral("whisper-large-v3"), options());
    }

    // Runs the clock's pauses as they come until `done`.
    template<typename Predicate> bool runUntil(Predicate done)
    {
        // Replies arrive in real time, but the clock moves only while a timer waits on it, 250 ms
        // at each poll. Elapsed clock time is therefore a multiple of 250 ms, and a shorter pause
        // still costs a whole step.
        return ph::test::waitUntil([&] {
            if (clock.activeTimerCount() > 0)
                clock.advance(std::chrono::milliseconds(250));
            return done();
        });
    }

    TranscriptionService::Result transcribe(const TranscriptionService &service, const QByteArray &wav,
                                            const QString &prompt = {})
    {
        std::optional<TranscriptionService::Result> result;
        service.transcribe(wav, prompt, nullptr, [&](const TranscriptionService::Result &r) { result = r; });
        runUntil([&] { return result.has_value(); });
        // -1 is no HTTP status, so a request that never answered fails the caller's comparison
        // with a recognizable error instead of reading an empty optional.
        return result.value_or(TranscriptionService::Error {Kind::Http, -1});
    }

    LLMCleanupClient::Result cleanup(const OpenAICompatibleClient &client, const QString &text)
    {
        std::optional<LLMCleanupClient::Result> result;
        client.cleanup(text, QStringLiteral("Tidy."), nullptr, [&](const LLMCleanupClient::Result &r) { result = r; });
        runUntil([&] { return result.has_value(); });
        return result.value_or(CleanupError {CleanupError::Kind::Http, -1});
    }
};

} // namespace

// Each slot that talks to the server builds its own CloudFixture, so prepared failures, counters
// and keys do not carry over. A slot ending in _data supplies the rows for the slot named without
// it, which then runs once per row.
class TestCloudClients : public QObject
{
    Q_OBJECT

private slots:
    void wavHeader()
    {
        // No samples still give a complete header of 44 bytes, with a data length of 0.
        const QByteArray empty = encodeWAV({});
        QCOMPARE(empty.size(), 44);
        QCOMPARE(empty.left(4), QByteArray("RIFF"));
        // The RIFF length leaves out the first 8 bytes, its own field included: 44 - 8 = 36.
        QCOMPARE(u32At(empty, 4), 36u);
        QCOMPARE(empty.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(u32At(empty, 16), 16u);
        // Format 1 is uncompressed PCM; the next field is the channel count, one for mono.
        QCOMPARE(qFromLittleEndian<quint16>(empty.constData() + 20), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(empty.constData() + 22), quint16(1));
        QCOMPARE(u32At(empty, 24), 16000u);
        // Bytes per second: 16,000 samples x 1 channel x 2 bytes = 32,000. The alignment below is
        // one frame, 1 x 2 = 2 bytes.
        QCOMPARE(u32At(empty, 28), 32000u);
        QCOMPARE(qFromLittleEndian<quint16>(empty.constData() + 32), quint16(2));
        QCOMPARE(qFromLittleEndian<quint16>(empty.constData() + 34), quint16(16));
        QCOMPARE(empty.mid(36, 4), QByteArray("data"));
        QCOMPARE(u32At(empty, 40), 0u);

        const QByteArray pcm = tone();
        const QByteArray file = encodeWAV(pcm);
        QCOMPARE(file.size(), 32044);
        // Both lengths grow with the samples: 36 + 32,000 here and 32,000 in the data chunk, for a
        // file of 44 + 32,000 bytes.
        QCOMPARE(u32At(file, 4), 32036u);
        QCOMPARE(u32At(file, 40), 32000u);
        QCOMPARE(file.mid(44), pcm);

        // Stereo 48 kHz: the rate and alignment follow the format.
        const QByteArray stereo = encodeWAV(QByteArray(8, '\0'), 48000, 2, 16);
        // 48,000 x 2 channels x 2 bytes = 192,000 bytes a second, and 2 x 2 = 4 bytes a frame.
        QCOMPARE(u32At(stereo, 28), 192000u);
        QCOMPARE(qFromLittleEndian<quint16>(stereo.constData() + 32), quint16(4));
    }

    void multipartForm()
    {
        const QByteArray wav("RIFFxxxx");
        // A fixed boundary makes the body predictable to the byte. The empty prompt leaves its
        // part out entirely, and the closing boundary carries two more dashes.
        QCOMPARE(TranscriptionService::multipartBody("B", QStringLiteral("whisper-1"), QString(), wav),
                 QByteArray("--B\r\nContent-Disposition: form-data; name=\"model\"\r\n\r\nwhisper-1\r\n"
                            "--B\r\nContent-Disposition: form-data; name=\"response_format\"\r\n\r\njson\r\n"
                            "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\n"
                            "Content-Type: audio/wav\r\n\r\nRIFFxxxx\r\n--B--\r\n"));
        // A single blank is not an empty prompt: the part is sent, and the blank is not trimmed
        // away.
        const QByteArray withPrompt = TranscriptionService::multipartBody("B", QStringLiteral("m"), " ", wav);
        QVERIFY(withPrompt.contains("--B\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\n \r\n--B\r\n"));

        const QByteArray boundary = TranscriptionService::newBoundary();
        QVERIFY(boundary.startsWith("----Mirel-"));
        // Ten characters of prefix and 36 that follow. Comparing with toUpper() requires that no
        // lower-case letter is among the 36; digits and dashes pass unchanged.
        QCOMPARE(boundary.size(), 10 + 36);
        QCOMPARE(boundary.mid(10), boundary.mid(10).toUpper());
    }

    void speechUpload()
    {
        CloudFixture f;
        const auto result = f.transcribe(f.groq(), encodeWAV(tone()), QStringLiteral("Terms that may be used: Ruvu."));
        QVERIFY(result.ok());
        QCOMPARE(result.value(), QStringLiteral("We met at the trade fair."));
        QCOMPARE(f.routes.lastUpload().model, QStringLiteral("whisper-large-v3"));
        QCOMPARE(f.routes.lastUpload().prompt, QStringLiteral("Terms that may be used: Ruvu."));
        // Taken from the server's log and not from the route's own record, so it shows the headers
        // as sent and that one request was enough.
        const auto requests = f.server.requestsTo(QStringLiteral("/groq/openai/v1/audio/transcriptions"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("authorization"), QByteArray("Bearer gsk_test_key"));
        QVERIFY(requests.first().header("content-type").startsWith("multipart/form-data; boundary=----Mirel-"));

        // Silence comes back as empty text; no prompt leaves the part out.
        const auto silent = f.transcribe(f.groq(), encodeWAV(QByteArray(32000, '\0')));
        // error() is read only on a failure; a success is replaced by a default Error for the
        // comparison.
        QCOMPARE(silent.ok() ? TranscriptionService::Error {} : silent.error(),
                 TranscriptionService::Error {Kind::NoSpeech});
        // Separate from the prompt's text, since an empty `prompt` alone would not tell a missing
        // part from an empty one.
        QVERIFY(!f.routes.lastUpload().hasPrompt);

        // A wrong key is refused by the service.
        const auto refused = f.transcribe(f.groq(QStringLiteral("gsk_wrong")), encodeWAV(tone()));
        QCOMPARE(refused.error(), TranscriptionService::Error {Kind::MissingOrInvalidKey});
    }

    void speechReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<TranscriptionService::Error>("error");
        using E = TranscriptionService::Error;
        // Text of nothing but white space counts as silence, not as a malformed reply.
        QTest::newRow("blank text") << 200 << QByteArray(R"({"text":"  \n"})") << E {Kind::NoSpeech};
        // Valid JSON is not enough: `text` has to be a string, and the next row shows that the
        // outer value has to be an object.
        QTest::newRow("text is a number") << 200 << QByteArray(R"({"text":5})") << E {Kind::MalformedResponse};
        QTest::newRow("array") << 200 << QByteArray(R"(["text"])") << E {Kind::MalformedResponse};
        QTest::newRow("not JSON") << 200 << QByteArray("<html>Bad gateway</html>") << E {Kind::MalformedResponse};
        QTest::newRow("401") << 401 << QByteArray("{}") << E {Kind::MissingOrInvalidKey};
        QTest::newRow("403") << 403 << QByteArray("{}") << E {Kind::MissingOrInvalidKey};
        QTest::newRow("429") << 429 << QByteArray("{}") << E {Kind::RateLimited};
        // 500 and 599 are the two ends of the server-error range. They share the kind Transient
        // with an unanswered request, yet are not retried as that one is.
        QTest::newRow("500") << 500 << QByteArray("{}") << E {Kind::Transient};
        QTest::newRow("599") << 599 << QByteArray("{}") << E {Kind::Transient};
        // Any status without a kind of its own keeps its number in the error.
        QTest::newRow("404") << 404 << QByteArray("{}") << E {Kind::Http, 404};
    }

    void speechReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(TranscriptionService::Error, error);
        CloudFixture f;
        // Each call prepares one reply. If the client did retry, the second request would be
        // answered normally and the check for a failure below would catch it.
        f.routes.failNext(Service::Groq, Endpoint::Speech, status, body);
        const auto result = f.transcribe(f.groq(), encodeWAV(tone()));
        QVERIFY(!result.ok());
        QCOMPARE(result.error(), error);
        // Statuses are never retried.
        QCOMPARE(f.routes.speechRequests(), 0);
        // The two counts differ on purpose: the route does not count a request it answers with a
        // prepared failure, while the server logs it. A retry would make them 1 and 2.
        QCOMPARE(f.server.requestsTo(QStringLiteral("/groq/openai/v1/audio/transcriptions")).size(), 1);
    }

    void transportFailuresAreRetriedAfterPauses()
    {
        CloudFixture f;
        // Two stalled requests are followed by one that is answered, so the third attempt has to
        // be the last one needed.
        f.routes.failNext(Service::Groq, Endpoint::Speech, DictationCloudRoutes::Failure::Stalled);
        f.routes.failNext(Service::Groq, Endpoint::Speech, DictationCloudRoutes::Failure::Stalled);
        const auto start = f.clock.elapsed();
        const auto result = f.transcribe(f.groq(), encodeWAV(tone()));
        QVERIFY2(result.ok(),
                 qPrintable(QStringLiteral("%1 after %2 requests, %3 ms")
                                .arg(result.ok() ? QString() : result.error().describe())
                                .arg(f.server.requests().size())
                                .arg((f.clock.elapsed() - start).count())));
        // Two pauses lie between three attempts, and each takes one 250 ms step of runUntil(): 2 x
        // 250 = 500 ms.
        QCOMPARE(f.clock.elapsed() - start, std::chrono::milliseconds(500));
        QCOMPARE(f.server.requestsTo(QStringLiteral("/groq/openai/v1/audio/transcriptions")).size(), 3);

        // Three stalls use up every attempt. A fourth would be answered and turn the expected
        // failure into a success.
        for (int i = 0; i < 3; ++i)
            f.routes.failNext(Service::Groq, Endpoint::Speech, DictationCloudRoutes::Failure::Stalled);
        const auto failed = f.transcribe(f.groq(), encodeWAV(tone()));
        QCOMPARE(failed.error(), TranscriptionService::Error {Kind::Transient});
        QCOMPARE(errorSentence(APIProvider::Groq, failed.error()),
                 QStringLiteral("Network error: Groq did not answer"));
    }

    // The hosted route carries the session's access token; an expired one is
    // refreshed once and the upload sent again. No token is built in.
    void hostedRouteRefreshesTheSessionOnce()
    {
        CloudFixture f;
        f.signIn();
        // The client still holds the token from signing in, but the server no longer accepts it.
        // The client learns this only from the 401.
        f.backend.expireAccessTokens();
        RouteInputs inputs;
        inputs.session = Credential::session(f.auth);
        const CloudRoute route = cloudRoute(APIProvider::Hosted, LLMCleanupModel::GroqLlama70B, inputs);
        QCOMPARE(route.speechEndpoint.path(), QStringLiteral("/api/dictation/groq/audio/transcriptions"));
        const TranscriptionService service(route.speechEndpoint, route.speechCredential, route.speechModel,
                                           f.options());
        const auto result = f.transcribe(service, encodeWAV(tone()));
        QVERIFY(result.ok());
        // The order is upload, 401, refresh, upload: two uploads around a single refresh.
        QCOMPARE(f.backend.refreshCount(), 1);
        const auto requests = f.server.requestsTo(route.speechEndpoint.path());
        QCOMPARE(requests.size(), 2);
        // Different headers show that the second upload did not repeat the old token; the next
        // line shows that it carries the one the session holds now.
        QVERIFY(requests.at(0).header("authorization") != requests.at(1).header("authorization"));
        QCOMPARE(requests.at(1).header("authorization"), "Bearer " + f.auth.accessToken().value().toUtf8());

        // The clean-up beside it uses the same session.
        const OpenAICompatibleClient chat(route.chatBase, route.chatCredential, route.chatModel, f.options());
        QCOMPARE(f.cleanup(chat, QStringLiteral("keep this")).value(), QStringLiteral("keep this"));
        // One request is enough because the token refreshed for the speech upload is already in
        // the session.
        QCOMPARE(f.server.requestsTo(QStringLiteral("/api/dictation/groq/chat/completions")).size(), 1);

        // A refused refresh ends as a 401: the user is asked to sign in again.
        f.backend.expireAccessTokens();
        // Now the refresh itself is refused, so there is no new token to send the upload with.
        f.backend.setRefreshStatus(401);
        const auto refused = f.transcribe(service, encodeWAV(tone()));
        QCOMPARE(refused.error(), TranscriptionService::Error {Kind::MissingOrInvalidKey});
        QCOMPARE(errorSentence(APIProvider::Hosted, refused.error()), QStringLiteral("Sign in again to dictate"));
        // The refused refresh is counted too: one from before and one now. A client that kept
        // trying would push the count higher.
        QCOMPARE(f.backend.refreshCount(), 2);
    }

    void cleanupReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected"); // the text, or the error's description
        QTest::newRow("trimmed content") << 200 << QByteArray(R"({"choices":[{"message":{"content":" Hi. \n"}}]})")
                                         << true << "Hi.";
        // Blank content is a success with empty text here, whereas a blank speech reply is the
        // error NoSpeech.
        QTest::newRow("blank content") << 200 << QByteArray(R"({"choices":[{"message":{"content":"  "}}]})") << true
                                       << "";
        // JSON without a usable text is malformedResponse; a body that does not parse at all is
        // notJSON, as in the page below.
        QTest::newRow("no choices") << 200 << QByteArray(R"({"choices":[]})") << false << "malformedResponse";
        QTest::newRow("null content") << 200 << QByteArray(R"({"choices":[{"message":{"content":null}}]})") << false
                                      << "malformedResponse";
        QTest::newRow("html page") << 200 << QByteArray("<html></html>") << false << "notJSON";
        QTest::newRow("404") << 404 << QByteArray("{}") << false << "http(404)";
        // The clean-up has no kind for rate limiting, so 429 stays a plain status, unlike in the
        // speech replies.
        QTest::newRow("429") << 429 << QByteArray("{}") << false << "http(429)";
    }

    void cleanupReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        CloudFixture f;
        f.routes.failNext(Service::OpenAI, Endpoint::Chat, status, body);
        // The base ends in a slash and the client adds chat/completions to it; the path looked up
        // below is the result.
        const OpenAICompatibleClient client(CloudHosts::resolved(*CloudHosts::openAI(), "v1/"),
                                            Credential::key(f.routes.openAIKey), "gpt-4o-mini", f.options());
        const auto result = f.cleanup(client, QStringLiteral("hello there"));
        QCOMPARE(result.ok(), ok);
        // Reads value() or error() according to the row, so `expected` holds the text in one case
        // and the description in the other.
        QCOMPARE(ok ? result.value() : result.error().describe(), expected);

        const auto request = f.server.requestsTo(QStringLiteral("/openai/v1/chat/completions")).first();
        const auto sent = nlohmann::json::parse(request.body.toStdString());
        // Exactly model, temperature and messages. A further field in the request fails here, even
        // if the server would ignore it.
        QCOMPARE(sent.size(), 3u);
        QCOMPARE(sent["model"], "gpt-4o-mini");
        QCOMPARE(sent["temperature"], 0.2);
        // The instruction goes first as the system message, and the dictated text follows as a
        // message of its own.
        QCOMPARE(sent["messages"][0]["role"], "system");
        QCOMPARE(sent["messages"][1]["content"], "hello there");
    }

    void cleanupTransportFailure()
    {
        CloudFixture f;
        // As many stalls as the client makes attempts, so none is answered.
        for (int i = 0; i < 3; ++i)
            f.routes.failNext(Service::Groq, Endpoint::Chat, DictationCloudRoutes::Failure::Stalled);
        const OpenAICompatibleClient client(CloudHosts::resolved(*CloudHosts::groq(), "openai/v1/"),
                                            Credential::key(f.routes.groqKey), "llama-3.3-70b-versatile", f.options());
        const auto start = f.clock.elapsed();
        const auto result = f.cleanup(client, QStringLiteral("x"));
        QVERIFY(!result.ok());
        // The clean-up calls an unanswered request Transport where the speech client calls it
        // Transient. The pauses are the same: two steps of 250 ms.
        QCOMPARE(result.error(), CleanupError {CleanupError::Kind::Transport});
        QCOMPARE(f.clock.elapsed() - start, std::chrono::milliseconds(500));
    }

    void keyTest()
    {
        CloudFixture f;
        // Reads the fixture's keychain, so a key written there later in this test is found without
        // building the store again.
        APIKeyStore keys(*f.keychain, f.defaults);
        // Waits for the outcome as the fixture's helpers do. The text for a missing answer matches
        // none of the sentences expected below.
        const auto test = [&](APIProvider provider) {
            std::optional<ProviderTester::Outcome> outcome;
            ProviderTester::test(
                provider, keys, nullptr, [&](const ProviderTester::Outcome &o) { outcome = o; }, f.options());
            f.runUntil([&] { return outcome.has_value(); });
            return outcome.value_or(ProviderTester::Outcome::failure(QStringLiteral("<no answer>")));
        };
        using ProviderTester::Outcome;
        QCOMPARE(test(APIProvider::Hosted), Outcome::success());
        QCOMPARE(test(APIProvider::Local), Outcome::success());
        QCOMPARE(test(APIProvider::OpenAI), Outcome::failure(QStringLiteral("Enter a key first.")));
        // Covers the three calls above: the hosted and local providers pass without a request, and
        // a missing key is reported before anything is sent.
        QVERIFY(f.server.requests().isEmpty());

        f.keychain->setValue(APIKeyStore::kService, APIKeyStore::kOpenAIAccount, f.routes.openAIKey.toUtf8());
        QCOMPARE(test(APIProvider::OpenAI), Outcome::success());
        const auto sent = nlohmann::json::parse(f.server.requests().last().body.toStdString());
        // The test request asks for a single token, enough to learn whether the key is accepted.
        QCOMPARE(sent["max_tokens"], 1);
        QCOMPARE(sent["messages"][0]["content"], "hi");

        const Outcome rejected = Outcome::failure(QStringLiteral("Key rejected - check it's a valid OpenAI key."));
        // The stored key is right at this point, so the rejection comes from the status alone. The
        // wrong key stored next has to lead to the same sentence.
        f.routes.failNext(Service::OpenAI, Endpoint::Chat, 403);
        QCOMPARE(test(APIProvider::OpenAI), rejected);
        f.keychain->setValue(APIKeyStore::kService, APIKeyStore::kOpenAIAccount, "sk-wrong");
        QCOMPARE(test(APIProvider::OpenAI), rejected);

        const QByteArray body(300, 'z');
        // The wrong key is still stored, yet the result is the 429: the route gives a prepared
        // reply before it looks at the key. Of the 300 characters in the body, the message keeps
        // 140.
        f.routes.failNext(Service::OpenAI, Endpoint::Chat, 429, body);
        QCOMPARE(test(APIProvider::OpenAI),
                 Outcome::failure(QStringLiteral("OpenAI error 429. ") + QString(140, u'z')));

        // No retry: one unanswered request is a network error.
        f.keychain->setValue(APIKeyStore::kService, APIKeyStore::kGroqAccount, f.routes.groqKey.toUtf8());
        // Just one stall. A retry would be answered and hide the network error; the last check of
        // this test succeeds because the stall is used up.
        f.routes.failNext(Service::Groq, Endpoint::Chat, DictationCloudRoutes::Failure::Stalled);
        const Outcome network = test(APIProvider::Groq);
        QVERIFY(!network.ok);
        QVERIFY2(network.message.startsWith(QStringLiteral("Network error: ")), qPrintable(network.message));
        QCOMPARE(test(APIProvider::Groq), Outcome::success());
    }

    void routeTable()
    {
        // cloudRoute() works from these inputs alone, so the table needs no server. Every host and
        // key differs, which shows where each address came from.
        RouteInputs inputs;
        inputs.groqKey = QStringLiteral("g");
        inputs.openAIKey = QStringLiteral("o");
        inputs.groqHost = QUrl(QStringLiteral("https://groq.example/"));
        inputs.openAIHost = QUrl(QStringLiteral("https://openai.example/"));
        inputs.hostedBase = QUrl(QStringLiteral("https://api.example/api/dictation/"));

        // The clean-up model asked for belongs to Groq, but a user's own OpenAI account serves
        // both speech and chat, so the chat model becomes OpenAI's. The Groq case below is the
        // mirror image.
        CloudRoute openai = cloudRoute(APIProvider::OpenAI, LLMCleanupModel::GroqLlama70B, inputs);
        QCOMPARE(openai.speechEndpoint.toString(), QStringLiteral("https://openai.example/v1/audio/transcriptions"));
        QCOMPARE(openai.speechModel, QStringLiteral("whisper-1"));
        QCOMPARE(openai.chatBase.toString(), QStringLiteral("https://openai.example/v1/"));
        QCOMPARE(openai.chatModel, QStringLiteral("gpt-4o-mini"));

        CloudRoute groq = cloudRoute(APIProvider::Groq, LLMCleanupModel::OpenAIGPT4oMini, inputs);
        QCOMPARE(groq.speechEndpoint.toString(), QStringLiteral("https://groq.example/openai/v1/audio/transcriptions"));
        QCOMPARE(groq.chatModel, QStringLiteral("llama-3.3-70b-versatile"));

        // Signed out, the hosted provider falls back to the user's Groq key.
        CloudRoute signedOut = cloudRoute(APIProvider::Hosted, LLMCleanupModel::OpenAIGPT4oMini, inputs);
        QVERIFY(!signedOut.speechCredential.isSession());
        QCOMPARE(signedOut.speechEndpoint.host(), QStringLiteral("groq.example"));
        // Under the hosted provider the clean-up model picks the chat host, so this chat goes to
        // OpenAI while the speech goes to Groq.
        QCOMPARE(signedOut.chatBase.toString(), QStringLiteral("https://openai.example/v1/"));

        // A session credential can also be made from two functions, so no account has to be signed
        // in here.
        inputs.session = Credential::session([](Credential::TokenDone done) { done(QStringLiteral("t")); },
                                             [](Credential::TokenDone done) { done(std::nullopt); });
        CloudRoute hosted = cloudRoute(APIProvider::Hosted, LLMCleanupModel::OpenAIGPT4oMini, inputs);
        QCOMPARE(hosted.speechEndpoint.toString(),
                 QStringLiteral("https://api.example/api/dictation/groq/audio/transcriptions"));
        QVERIFY(hosted.speechCredential.isSession());
        // Signing in moves the speech to the hosted address, but a clean-up with an OpenAI model
        // still goes to OpenAI with the user's own key.
        QCOMPARE(hosted.chatBase.toString(), QStringLiteral("https://openai.example/v1/"));
        QVERIFY(!hosted.chatCredential.isSession());
        // With a Groq model the clean-up moves to the hosted address too and uses the session.
        hosted = cloudRoute(APIProvider::Hosted, LLMCleanupModel::GroqLlama70B, inputs);
        QCOMPARE(hosted.chatBase.toString(), QStringLiteral("https://api.example/api/dictation/groq/"));
        QVERIFY(hosted.chatCredential.isSession());

        // The local provider has no cloud address for speech, even with every key and a session at
        // hand.
        QVERIFY(!cloudRoute(APIProvider::Local, LLMCleanupModel::GroqLlama70B, inputs).hasSpeech());
    }

    void hostsOfThisBuild()
    {
        QVERIFY(CloudHosts::allowed(QUrl(QStringLiteral("https://api.groq.com/"))));
        // Tests are developer builds: the devserver's loopback HTTP is allowed.
        QVERIFY(CloudHosts::allowed(QUrl(QStringLiteral("http://127.0.0.1:8080/"))));
        // A host alone is not enough, the scheme counts as well. The next address is relative,
        // with neither scheme nor host, and is refused too.
        QVERIFY(!CloudHosts::allowed(QUrl(QStringLiteral("ftp://example.com/"))));
        QVERIFY(!CloudHosts::allowed(QUrl(QStringLiteral("groq/"))));
    }

    void sentencesNameTheProvider_data()
    {
        QTest::addColumn<APIProvider>("provider");
        QTest::addColumn<TranscriptionService::Error>("error");
        QTest::addColumn<QString>("sentence");
        using E = TranscriptionService::Error;
        // The first three rows hold the same error; only the provider decides whether the user is
        // sent to a key or to signing in.
        QTest::newRow("groq key") << APIProvider::Groq << E {Kind::MissingOrInvalidKey} << "Invalid Groq API key";
        QTest::newRow("openai key") << APIProvider::OpenAI << E {Kind::MissingOrInvalidKey} << "Invalid OpenAI API key";
        QTest::newRow("hosted") << APIProvider::Hosted << E {Kind::MissingOrInvalidKey} << "Sign in again to dictate";
        QTest::newRow("rate") << APIProvider::OpenAI << E {Kind::RateLimited} << "OpenAI is rate limiting, try again";
        // A malformed reply and an unexpected status share one sentence, so the 404 below is not
        // shown to the user.
        QTest::newRow("not json") << APIProvider::Groq << E {Kind::MalformedResponse} << "Groq transcription failed";
        QTest::newRow("status") << APIProvider::Groq << E {Kind::Http, 404} << "Groq transcription failed";
        // Silence is not the provider's failure, and its sentence names none.
        QTest::newRow("silence") << APIProvider::Groq << E {Kind::NoSpeech} << "No speech detected";
    }

    void sentencesNameTheProvider()
    {
        QFETCH(APIProvider, provider);
        QFETCH(TranscriptionService::Error, error);
        QFETCH(QString, sentence);
        QCOMPARE(errorSentence(provider, error), sentence);
    }
};

// Starts a QCoreApplication, which gives the network and the timers an event loop without needing
// a display.
QTEST_GUILESS_MAIN(TestCloudClients)
#include "tst_cloudclients.moc"
