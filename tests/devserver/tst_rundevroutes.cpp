// The development backend as `make run` starts it: tools/run-dev itself, with
// its own arguments for the devserver, in a build folder whose application
// only waits for its input to close. Every operation of the application's
// endpoint table must be answered (a 404 there shows as an error screen, as
// "Couldn't load brief" did), At a glance's walk to a prepared meeting's
// brief must end in a ready brief, and logos are left to the application's
// letter tiles.

#include "core/AuthEndpoints.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/NetworkClient.h"
#include "core/SessionFixture.h"
#include "harness/HarnessChild.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "records/CalendarEvent.h"
#include "records/CallBrief.h"
#include "records/CallPrepEndpoints.h"
#include "records/Knowledge.h"
#include "records/KnowledgeEndpoints.h"

#include "EveryEndpoint.h"

#include <QDate>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::records;
using devserver::Backend;

Q_DECLARE_METATYPE(ph::APIEndpoint)

class TestRunDevRoutes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_runDev;
    QUrl m_base;
    std::unique_ptr<platform::MemoryKeychain> m_keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults m_defaults {platform::UserDefaults::memoryStore()};
    AuthManager m_auth {AuthManager::defaultService(), *m_keychain, m_defaults};

    APIResult<QByteArray> call(const APIEndpoint &endpoint)
    {
        std::optional<APIResult<QByteArray>> result;
        NetworkClient(m_auth, m_base).requestBody(endpoint, nullptr, [&](const auto &r) { result = r; });
        if (!test::waitUntil([&] { return result.has_value(); }))
            return APIError::networkError(QStringLiteral("no answer"));
        return *result;
    }

    template<typename T> std::optional<T> fetch(const APIEndpoint &endpoint)
    {
        const auto reply = call(endpoint);
        if (!reply)
            return std::nullopt;
        const auto decoded = NetworkClient::decode<T>(reply.value());
        return decoded ? std::optional<T>(decoded.value()) : std::nullopt;
    }

    // A knowledge file the backend holds, made as the application makes one.
    QString newKnowledgeFile(const QString &name)
    {
        const auto created
            = fetch<KnowledgeCreateResponse>(KnowledgeEndpoints::createKnowledge({QStringLiteral("ask_ai"), name}));
        return created && created->knowledge ? created->knowledge->id() : QString();
    }

    static quint16 freePort()
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A build folder: the real devserver beside an application that ends
        // when its input closes.
        const QDir build(m_dir.filePath(QStringLiteral("build")));
        QVERIFY(build.mkpath(QStringLiteral("bin")));
        QVERIFY(QFile::link(QStringLiteral(PH_DEVSERVER_BINARY),
                            build.filePath(QStringLiteral("bin/parleyhound-devserver"))));
        QFile app(build.filePath(QStringLiteral("bin/parleyhound")));
        QVERIFY(app.open(QIODevice::WriteOnly));
        app.write("#!/bin/sh\nexec cat >/dev/null\n");
        app.close();
        QVERIFY(app.setPermissions(app.permissions() | QFile::ExeOwner));

        const QDir home(m_dir.filePath(QStringLiteral("home")));
        QVERIFY(home.mkpath(QStringLiteral(".")));
        QProcessEnvironment env = test::harnessEnvironment(home, {});
        env.remove(QStringLiteral("DEV_CALLS")); // run-dev's own default
        m_runDev.setProcessEnvironment(env);
        const quint16 port = freePort();
        QVERIFY(port != 0);
        m_runDev.start(QStringLiteral("bash"),
                       {QStringLiteral(PH_RUN_DEV), build.path(), QString(), QString::number(port)});
        QVERIFY2(m_runDev.waitForStarted(), qPrintable(m_runDev.errorString()));
        QString listening;
        QVERIFY(test::waitUntil([&] {
            while (m_runDev.canReadLine() && listening.isEmpty()) {
                const QString line = QString::fromUtf8(m_runDev.readLine()).trimmed();
                if (line.startsWith(QLatin1String("listening ")))
                    listening = line;
            }
            return !listening.isEmpty() || m_runDev.state() != QProcess::Running;
        }));
        QCOMPARE(listening, QStringLiteral("listening http://127.0.0.1:%1/").arg(port));
        m_base = QUrl(listening.section(u' ', 1));

        const auto auth = fetch<AuthResponse>(AuthEndpoints::login(
            {QString::fromLatin1(Backend::kDemoEmail), QString::fromLatin1(Backend::kDemoPassword)}));
        QVERIFY(auth);
        bool saved = false;
        m_auth.saveAuthResponse(*auth, [&](auto) { saved = true; });
        QVERIFY(test::waitUntil([&] { return saved; }));
    }

    void cleanupTestCase()
    {
        // The application ends; run-dev stops the devserver on its way out.
        m_runDev.closeWriteChannel();
        QVERIFY(m_runDev.waitForFinished(10000));
        QCOMPARE(m_runDev.exitCode(), 0);
    }

    void everyEndpointIsAnswered_data()
    {
        QTest::addColumn<APIEndpoint>("endpoint");
        const QString updated = newKnowledgeFile(QStringLiteral("updated.pdf"));
        const QString deleted = newKnowledgeFile(QStringLiteral("deleted.pdf"));
        QVERIFY(!updated.isEmpty() && !deleted.isEmpty());
        for (const auto &[name, endpoint] : test::everyEndpoint(updated, deleted))
            QTest::newRow(name) << endpoint;
    }

    void everyEndpointIsAnswered()
    {
        QFETCH(APIEndpoint, endpoint);
        const auto reply = call(endpoint);
        QVERIFY2(reply, qPrintable(reply ? QString() : reply.error().description()));
    }

    // At a glance: today's meetings, a prepared one's call, its brief.
    void atAGlanceReachesABrief()
    {
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const auto events = fetch<UpcomingEventsResponse>(CallPrepEndpoints::upcomingEvents(today));
        QVERIFY(events);
        QList<CalendarEvent> prepared;
        for (const CalendarEvent &event : events->google_meetings + events->outlook_meetings) {
            if (event.parley_hound_call && event.parley_hound_call->callId > 0)
                prepared.append(event);
        }
        QVERIFY(!prepared.isEmpty());
        for (const CalendarEvent &event : std::as_const(prepared)) {
            const qint64 callId = event.parley_hound_call->callId;
            const auto brief = fetch<CallBriefResponse>(CallPrepEndpoints::callBrief(callId));
            QVERIFY2(brief, qPrintable(QString::number(callId)));
            QCOMPARE(brief->callId, callId);
            QVERIFY(brief->prospect && brief->companyOverview);
            // The brief is of the meeting listed today, not of a fixed day.
            QVERIFY(brief->meeting);
            QCOMPARE(CalendarEvent::parseDate(brief->meeting->startTime.value_or(QString())),
                     CalendarEvent::parseDate(event.start_time));
        }
    }

    // No sample pictures stand in for brand logos: the services answer not
    // found, and the application draws its letter tiles.
    void logosAreNotFound_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("favicon") << QStringLiteral("s2/favicons?domain=hubspot.com&sz=64");
        QTest::newRow("company logo") << QStringLiteral("logos/acme.example?size=64");
        QTest::newRow("calendar logo") << QStringLiteral("calendar/images/dynamiclogo_2020q4/calendar_16_2x.png");
    }
    void logosAreNotFound()
    {
        QFETCH(QString, path);
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(m_base.resolved(QUrl(path))));
        QVERIFY(test::waitUntil([&] { return reply->isFinished(); }));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        delete reply;
    }
};

QTEST_GUILESS_MAIN(TestRunDevRoutes)
#include "tst_rundevroutes.moc"
