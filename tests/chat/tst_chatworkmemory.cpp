// A question through the chat core with work memory on: captures holding
// secrets are stored redacted, the recall seam fills the question's input
// from the coordinator, and the ask that reaches the development backend's
// chat socket carries the captures found for the words around each secret,
// with the digest and the notes, but no secret byte; with work memory off it
// carries no work-memory block.

#include "chat/ChatContext.h"
#include "chat/ChatHistoryStore.h"
#include "chat/ChatSelectionInput.h"
#include "chat/ChatService.h"
#include "chat/ChatStreamService.h"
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
#include "workmemory/CoordinatorFixture.h"
#include "workmemory/SecretRedactor.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::chat;
using namespace ph::workmemory;

namespace {

struct Backend
{
    devserver::DevServer server;
    devserver::Backend backend {server};
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager auth {AuthManager::defaultService(), *keychain, defaults};
    QString token;

    Backend()
    {
        if (!server.listen())
            qFatal("the development backend could not listen");
        const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        token = tokens.access;
        bool done = false;
        auth.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                              [&](const APIResult<void> &) { done = true; });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qFatal("the session was not stored");
        AppConfig::setInfoDictionary({{"API_BASE_URL", server.baseUrl().toString().toStdString()}});
    }
    ~Backend() { AppConfig::resetInfoDictionary(); }

    // The ask frames the server received, as sent.
    QList<Json> asks()
    {
        QList<Json> frames;
        for (const Json &frame : backend.chat().receivedFrames())
            if (frame.is_object() && frame.value("type", std::string()) == "ask")
                frames.append(frame);
        return frames;
    }
};

struct Memory : ph::test::CoordinatorFixture
{
    Memory()
        : CoordinatorFixture(QDateTime::currentDateTimeUtc())
    {
        services.workHabits = [](const QList<WorkMemoryDigest::Visit> &visits, const QTimeZone &) {
            return QStringLiteral("Observed over %1 captures.").arg(visits.size());
        };
        start();
    }

    // A capture as the pipeline stores it: its text redacted, then its rows.
    void capture(const QString &title, const QString &text, qint64 secondsAgo)
    {
        WorkMemoryRecord r;
        r.id = QUuid::createUuid();
        r.capturedAt = clock.now().addSecs(-secondsAgo);
        r.bundleId = QStringLiteral("org.gnome.TextEditor");
        r.appName = QStringLiteral("Text Editor");
        r.windowTitle = title;
        const RedactedText redacted = redactSecrets(text);
        r.text = redacted.text;
        r.redactions = redacted.redactions;
        r.trigger = QStringLiteral("quiet");
        r.contentHash = sha256Hex(r.text);
        QVERIFY(store->write(r));
        store->appendRecordVectors(r, embedding.embedRecord(r));
    }
};

// The secrets and the words around each.
const QList<std::pair<QString, QString>> kSecrets {
    {QStringLiteral("ghp_R2d9Kq7Lm4Np8Xs1Vb6Tc3Hw5Jy0Zf2Ga4Qe"), QStringLiteral("deployment runbook for northwind")},
    {QStringLiteral("AKIAQ4NP7XS2VB6TC3HW"), QStringLiteral("billing export for fabrikam")},
    {QStringLiteral("sk_live_Xy7Kq2Lm9Np4Rs8Tv3Wz6Ab1"), QStringLiteral("checkout integration for contoso")},
};

// One question through the chat core: gathered, built and asked.
Json ask(Backend &backend, Memory &memory, const QString &question)
{
    const qsizetype before = backend.asks().size();
    std::optional<ChatSelectionInput> gathered;
    ChatSelectionInput::gatherWorkMemory(ChatSelectionInput {}, question, ChatIntent::None, std::nullopt,
                                         memory.coordinator.get(), nullptr,
                                         [&](const ChatSelectionInput &input, const auto &) { gathered = input; });
    if (!QTest::qWaitFor([&] { return gathered.has_value(); }, 30000))
        qFatal("work memory did not answer");
    const auto blocks = ContextBlocks::build(question, ChatIntent::None, *gathered, ContextBlocks::kBudget,
                                             QDateTime::currentDateTimeUtc(), QTimeZone::systemTimeZone());
    ChatStreamService stream;
    stream.start(makeChatRequest(question, ChatIntent::None, blocks, {}), backend.token);
    if (!QTest::qWaitFor([&] { return backend.asks().size() > before; }, 30000))
        qFatal("the ask did not arrive");
    return backend.asks().back();
}

} // namespace

class ChatWorkMemoryTest : public QObject
{
    Q_OBJECT

private slots:
    void questionsCarryHitsWithoutSecrets()
    {
        Backend backend;
        Memory memory;
        for (int i = 0; i < kSecrets.size(); ++i)
            memory.capture(
                QStringLiteral("Notes %1").arg(i),
                QStringLiteral("The %1 uses the key %2 until Friday.").arg(kSecrets[i].second, kSecrets[i].first),
                300 * (i + 1));
        memory.capture(QStringLiteral("Lunch"), QStringLiteral("Tomato soup and salad"), 100);

        for (const auto &[secret, words] : kSecrets) {
            const Json sent = ask(backend, memory, QStringLiteral("what was the %1 in the last hour").arg(words));
            const QString wire = QString::fromStdString(sent.dump());
            // The capture's own block: its snippet holds the words and the
            // secret's marker.
            bool found = false;
            for (const Json &block : sent["local_context"]) {
                const QString id = QString::fromStdString(block["source_id"].get<std::string>());
                const QString text = QString::fromStdString(block["text"].get<std::string>());
                if (id.startsWith(QStringLiteral("screen-")) && id != QStringLiteral("screen-digest")
                    && text.contains(words) && text.contains(QStringLiteral("[redacted: ")))
                    found = true;
            }
            QVERIFY2(found, qPrintable(wire));
            QVERIFY(wire.contains(QStringLiteral("screen-digest")));
            QVERIFY(wire.contains(QStringLiteral("Observed over")));
            for (const auto &[other, unused] : kSecrets) {
                QVERIFY2(!wire.contains(other), "a secret reached the request");
                QVERIFY(!wire.contains(other.right(12)));
            }
        }
        // Nothing of a secret on disk either: record files and index rows.
        for (const QString &file : memory.store->recordFiles()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            for (const auto &[secret, unused] : kSecrets)
                QVERIFY(!bytes.contains(secret.toUtf8()));
        }
    }

    // The same through the Ask tab's screen: the question the user types
    // carries the capture found for its words, the notes, and no secret.
    void askTabCarriesHitsWithoutSecrets()
    {
        Backend backend;
        Memory memory;
        const auto &[secret, words] = kSecrets.first();
        memory.capture(QStringLiteral("Notes"),
                       QStringLiteral("The %1 uses the key %2 until Friday.").arg(words, secret), 300);
        QTemporaryDir chats;
        ChatHistoryStore store(chats.path(), nullptr);
        ChatEnvironment &env = ChatEnvironment::current();
        env = {};
        env.session = &backend.auth;
        env.store = &store;
        env.workMemory = memory.coordinator.get();
        env.selectionInput = [] {
            return ChatSelectionInput {};
        };
        dashboard::DashboardState dash;
        {
            ChatViewModel screen;
            screen.setDashState(&dash);
            dash.setChatDraft(QStringLiteral("what was the %1 in the last hour").arg(words));
            screen.ask();
            QVERIFY(QTest::qWaitFor([&] { return !backend.asks().isEmpty(); }, 30000));
        }
        env = {};
        const QString wire = QString::fromStdString(backend.asks().back().dump());
        QVERIFY2(wire.contains(words) && wire.contains(QStringLiteral("[redacted: ")), qPrintable(wire));
        QVERIFY(wire.contains(QStringLiteral("Observed over")));
        QVERIFY(!wire.contains(secret));
        QVERIFY(!wire.contains(secret.right(12)));
    }

    void switchedOffCarriesNoWorkMemory()
    {
        Backend backend;
        Memory memory;
        memory.capture(QStringLiteral("Notes"), QStringLiteral("deployment runbook for northwind"), 600);
        memory.defaults.set(QStringLiteral("workMemoryEnabled"), false);
        const Json sent = ask(backend, memory, QStringLiteral("what was the deployment runbook in the last hour"));
        for (const Json &block : sent["local_context"])
            QVERIFY(block["source"].get<std::string>() != "screen");
    }
};

QTEST_MAIN(ChatWorkMemoryTest)
#include "tst_chatworkmemory.moc"
