// The harnesses that could reach a backend, in the developer application
// pointed at the devserver (a child process, offscreen, in a private home):
// the onboarding walk, which writes the account's onboarding, and the
// signed-out routes, which must send nothing.

#include "capture/PermissionService.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "harness/HarnessSession.h"
#include "HarnessChild.h"
#include "HarnessRequests.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "support/WindowPictures.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

using namespace ph;
using devserver::Backend;

namespace {

// What reached the devserver, but the pictures the real views load (company
// and calendar logos): every request to the backend itself.
struct Run
{
    int status = -1;
    bool ended = false;
    QStringList err;
};

QStringList linesOf(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
}

QStringList pngsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class HarnessDevServerTest : public QObject
{
    Q_OBJECT

    devserver::DevServer m_server;
    Backend *m_backend = nullptr;
    QTemporaryDir m_dir;

    // The developer application with `switches` ("NAME=value") in a private
    // home whose remembered permissions are `granted`, talking to the
    // devserver (REST at `api` when given), until it ends. The devserver
    // answers meanwhile.
    Run launch(const QStringList &switches, bool granted = false, const QString &api = {})
    {
        QTemporaryDir home;
        // The test services' runtime folder stays.
        QStringList all {QStringLiteral("HARNESS_TEST_BACKEND=") + m_server.baseUrl().toString()};
        if (!api.isEmpty())
            all << QStringLiteral("HARNESS_TEST_API=") + api;
        const QProcessEnvironment env
            = test::harnessEnvironment(QDir(home.path()), all + switches, test::ChildRuntime::Shared);
        if (granted) {
            // As a computer where both recordings were allowed before.
            platform::UserDefaults settings(platform::UserDefaults::fileStore(
                home.filePath(QStringLiteral("XDG_CONFIG_HOME/Parleyhound/settings.json"))));
            settings.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
            settings.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), true);
        }
        QProcess app;
        app.setProcessEnvironment(env);
        QEventLoop loop;
        connect(&app, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(300'000, &loop, &QEventLoop::quit);
        app.start(QStringLiteral(PH_HARNESS_APP), {});
        Run run;
        if (!app.waitForStarted())
            return run;
        loop.exec();
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
            qWarning("the application did not end: %s", app.readAllStandardError().constData());
            return run;
        }
        run.ended = app.exitStatus() == QProcess::NormalExit;
        run.status = app.exitCode();
        run.err = linesOf(app.readAllStandardError());
        return run;
    }

    // The demo account signed in on the harnesses' keyring service.
    void signInHarnessSession()
    {
        platform::UserDefaults settings(platform::UserDefaults::memoryStore());
        AuthManager session(harness::harnessService(), platform::Keychain::secretService(), settings);
        const Backend::Tokens tokens = m_backend->issueTokens(QString::fromLatin1(Backend::kDemoEmail));
        bool saved = false;
        session.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                                 [&saved](const APIResult<void> &result) { saved = bool(result); });
        QTRY_VERIFY_WITH_TIMEOUT(saved, 30'000);
    }

    // Forgets what signInHarnessSession saved, so a later launch is signed out.
    void signOutHarnessSession()
    {
        platform::Keychain &keychain = platform::Keychain::secretService();
        for (const QString &key : {AuthManager::kAccessToken, AuthManager::kRefreshToken}) {
            std::optional<bool> done;
            keychain.remove(harness::harnessService(), key, this,
                            [&done](const platform::Keychain::Changed &result) { done = bool(result); });
            QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 30'000);
        }
    }

    QStringList onboardingRequests() const
    {
        QStringList seen;
        for (const QString &entry : devserver::methodsAndPaths(m_server.requests())) {
            if (entry.contains(QLatin1String("/onboarding/")))
                seen << entry;
        }
        return seen;
    }

    static void keepPictures(const QString &folder, const QString &prefix)
    {
        for (const QString &name : pngsIn(folder)) {
            const QString kept = QDir(test::screenshotDir()).filePath(prefix + name);
            QFile::remove(kept);
            QFile::copy(QDir(folder).filePath(name), kept);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_server.listen());
        m_backend = new Backend(m_server, this);
    }

    void init()
    {
        m_backend->onboarding().setStatus(QString::fromLatin1(Backend::kDemoEmail), QStringLiteral("not_started"));
        m_server.clearRequests();
    }

    // Both permissions remembered, the analysis done after four reads, and a
    // report whose demo cue arrives only after the proof step: every step
    // pictured, the proof step settled after one refresh.
    void walkOnTheDevServer()
    {
        signInHarnessSession();
        const QString demo = QString::fromLatin1(Backend::kDemoEmail);
        m_backend->onboarding().setReadsUntilComplete(4);
        nlohmann::json withoutCue = devserver::OnboardingRoutes::sampleReport();
        for (const char *field : {"main_competitors", "pains_solved", "icp_matrix"})
            withoutCue.erase(field);
        QMetaObject::Connection watch
            = connect(&m_server, &devserver::DevServer::requestReceived, this, [&](const devserver::Request &request) {
                  if (request.method != "PATCH" || request.path != QLatin1String("/api/onboarding/status/"))
                      return;
                  const nlohmann::json body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
                  const std::string status = body.is_object() ? body.value("status", "") : "";
                  if (status == "step_three")
                      m_backend->onboarding().setReport(demo, withoutCue);
                  else if (status == "completed")
                      m_backend->onboarding().setReport(demo, devserver::OnboardingRoutes::sampleReport());
              });
        const QString out = m_dir.filePath(QStringLiteral("walk"));
        const Run run = launch(
            {QStringLiteral("PH_ONBOARDING_WALK=harbourline.invalid"), QStringLiteral("PH_WALK_OUT=") + out}, true);
        disconnect(watch);
        QVERIFY(run.ended);
        QCOMPARE(run.status, 0);
        const QStringList lines = fileText(QDir(out).filePath(QStringLiteral("walk.log"))).split(u'\n');
        QVERIFY2(lines.size() > 10, qPrintable(lines.join(u'\n') + run.err.join(u'\n')));
        QCOMPARE(lines.at(0), QStringLiteral("resume -> urlEntry"));
        QCOMPARE(lines.at(1), QStringLiteral("permissions on this machine: mic=true systemAudio=true"));
        QCOMPARE(lines.at(2),
                 QStringLiteral("submitURL -> enrollment  (expected: enrollment (permissions auto-skip: both already "
                                "granted))"));
        QVERIFY(lines.contains(QStringLiteral("analysis -> productBuckets")));
        const auto buckets
            = devserver::OnboardingRoutes::sampleReport().value("product_buckets", nlohmann::json::array());
        QVERIFY2(lines.contains(QStringLiteral("buckets found: %1").arg(buckets.size())),
                 qPrintable(lines.join(u'\n')));
        QVERIFY(lines.contains(QStringLiteral("confirm -> prove")));
        QVERIFY(lines.contains(QStringLiteral("reached prove. cue: NONE")));
        QVERIFY(lines.contains(QStringLiteral("  => CAUSE A: backend has not delivered")));
        QVERIFY2(lines.last().startsWith(QStringLiteral("  after 5s -> cue: Gongly")), qPrintable(lines.last()));
        QCOMPARE(pngsIn(out),
                 (QStringList {QStringLiteral("00-resume.png"), QStringLiteral("01-after-url.png"),
                               QStringLiteral("02-analysis.png"), QStringLiteral("03-productBuckets.png"),
                               QStringLiteral("04-whoYouSellTo.png"), QStringLiteral("05-connect.png"),
                               QStringLiteral("06-confirm.png"), QStringLiteral("07-prove.png"),
                               QStringLiteral("08-prove.png"), QStringLiteral("09-prove-settled.png")}));
        for (const QString &name : pngsIn(out)) {
            const QImage picture(QDir(out).filePath(name));
            QCOMPARE(picture.size(), QSize(1200, 760));
            QVERIFY2(test::hasContent(picture), qPrintable(name));
        }
        keepPictures(out, QStringLiteral("walk-"));
        QCOMPARE(m_backend->onboarding().status(demo), QStringLiteral("completed"));
    }

    // The backend the walk may write: this computer's by address, any other
    // only with "PH_WALK_ALLOW_REMOTE" = "1". The machine's own name is not
    // a loopback address; where it resolves to the devserver's, a walk that
    // is not refused reaches the devserver through it. Without a remembered
    // microphone grant a walk stops at the permissions step.
    void walkRefusedOffThisComputer_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("walks");
        const QString name = QHostInfo::localHostName();
        QTest::newRow("loopback address") << QStringLiteral("127.0.0.1") << QStringList() << true;
        QTest::newRow("another name") << name << QStringList() << false;
        QTest::newRow("another name, allowed")
            << name << QStringList {QStringLiteral("PH_WALK_ALLOW_REMOTE=1")} << true;
        QTest::newRow("allowed with a space")
            << name << QStringList {QStringLiteral("PH_WALK_ALLOW_REMOTE=1 ")} << false;
    }

    void walkRefusedOffThisComputer()
    {
        QFETCH(QString, host);
        QFETCH(QStringList, switches);
        QFETCH(bool, walks);
        signInHarnessSession();
        const QString out = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        switches << QStringLiteral("PH_ONBOARDING_WALK=harbourline.invalid") << QStringLiteral("PH_WALK_OUT=") + out;
        const QString api = QStringLiteral("http://%1:%2/").arg(host).arg(m_server.port());
        const Run run = launch(switches, false, api);
        QVERIFY(run.ended);
        QCOMPARE(run.status, 0);
        const QString log = fileText(QDir(out).filePath(QStringLiteral("walk.log")));
        if (!walks) {
            QCOMPARE(log, QStringLiteral("refused: not a development backend"));
            QCOMPARE(pngsIn(out), QStringList());
            QCOMPARE(onboardingRequests(), QStringList());
            return;
        }
        if (host != QLatin1String("127.0.0.1")
            && !QHostInfo::fromName(host).addresses().contains(QHostAddress(QHostAddress::LocalHost))) {
            // This computer's name leads elsewhere than the devserver's
            // address (127.0.1.1 on many installs, nowhere in a bare root):
            // the walk is let through and stops at the first request.
            QVERIFY2(log.startsWith(QStringLiteral("resume -> ")), qPrintable(log));
            QVERIFY2(!log.contains(QStringLiteral("refused")), qPrintable(log));
            return;
        }
        QVERIFY2(log.endsWith(QStringLiteral("STOP at permissions: needs a human grant")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("permissions on this machine: mic=false systemAudio=false")));
        QCOMPARE(pngsIn(out),
                 (QStringList {QStringLiteral("00-resume.png"), QStringLiteral("01-after-url.png"),
                               QStringLiteral("02-permissions-BLOCKED.png")}));
        QVERIFY(onboardingRequests().contains(QStringLiteral("POST /api/onboarding/reports/")));
        if (host == QLatin1String("127.0.0.1"))
            keepPictures(out, QStringLiteral("walk-blocked-"));
    }

    // The signed-out routes over the devserver: one picture at the window's
    // size, status 0, and not one request.
    void signedOutRoutesSendNothing_data()
    {
        QTest::addColumn<QString>("route");
        for (const char *route : {"surfaces", "onboarding-analysis", "onboarding-3-filled", "onboarding-prove-ended",
                                  "onboarding-PROVE-fired", "onboarding-permissions-ungranted", "onboarding-connect",
                                  "onboarding-1", "onboarding-enrollment"})
            QTest::newRow(route) << QString::fromLatin1(route);
    }

    void signedOutRoutesSendNothing()
    {
        QFETCH(QString, route);
        signOutHarnessSession();
        m_server.clearRequests();
        const QString path = m_dir.filePath(route + QStringLiteral(".png"));
        const Run run
            = launch({QStringLiteral("PH_SURFACE_PREVIEW=1"), QStringLiteral("PH_SURFACE_PREVIEW_FIXTURE=") + route,
                      QStringLiteral("PH_SURFACE_SHOT=") + path, QStringLiteral("PH_SURFACE_SHOT_DELAY=1")});
        QVERIFY(run.ended);
        QCOMPARE(run.status, 0);
        QStringList shots;
        for (const QString &line : run.err) {
            if (line.startsWith(QLatin1String("PH_SURFACE_SHOT: ")))
                shots << line;
        }
        QCOMPARE(shots, QStringList {QStringLiteral("PH_SURFACE_SHOT: wrote %1 (1200x760)").arg(path)});
        const QImage picture(path);
        QCOMPARE(picture.size(), QSize(1200, 760));
        QVERIFY(test::hasContent(picture));
        QVERIFY2(test::requestsSent(m_server).isEmpty(), qPrintable(test::requestsSent(m_server).join(u'\n')));
        const QString kept
            = QDir(test::screenshotDir()).filePath(QStringLiteral("route-") + route + QStringLiteral(".png"));
        QFile::remove(kept);
        QVERIFY(QFile::copy(path, kept));
    }
};

QTEST_GUILESS_MAIN(HarnessDevServerTest)
#include "tst_harnessdevserver.moc"
