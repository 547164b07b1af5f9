// The recorder widget's liveshot as a developer starts it: the application
// binary with "PH_ORVO_LIVESHOT", offscreen, in a private home, on the test
// services' PulseAudio (espeak-ng speaking into the fake microphone's feed),
// signed in to the development backend's demo account under the harness
// keyring service, or signed out. The backend listens where a developer
// build dials it (127.0.0.1:18080). The preview boards of the same binary
// picture themselves and ask the backend nothing.

#include "../capture/PulseTestTools.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/Clock.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "harness/HarnessSession.h"
#include "harness/Liveshot.h"
#include "HarnessChild.h"
#include "HarnessRequests.h"
#include "platform/Folders.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "support/WindowPictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;

namespace {

constexpr quint16 kDeveloperBackendPort = 18080;
// The widget panel's size, in points and pixels at scale 1.
constexpr QSize kPanel {500, 516};
const QStringList kShots {QStringLiteral("01-recording"), QStringLiteral("02-expanded"),
                          QStringLiteral("03-processing"), QStringLiteral("04-summary")};

using Run = test::HarnessRun;

} // namespace

class HarnessLiveshotTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home; // the child's home, kept across runs like a developer's
    QTemporaryDir m_dir;
    devserver::DevServer m_server;
    devserver::Backend m_backend {m_server};
    QString m_speech;

    QString configFolder() const { return m_home.filePath(QStringLiteral("XDG_CONFIG_HOME")); }

    // The harness session the child restores, over the child's settings file.
    std::unique_ptr<AuthManager> childSession()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder()));
        return std::unique_ptr<AuthManager>(harness::makeHarnessSession(nullptr));
    }

    // Starts the developer build with `switches` ("NAME=value") and waits for
    // it to end, serving the backend meanwhile; espeak-ng speaks into the
    // fake microphone the whole time.
    Run launch(const QStringList &switches)
    {
        // The test services' runtime folder stays: PulseAudio's socket lies there.
        // Downloads of the speech model go to a closed port, as in every test.
        const QProcessEnvironment env = test::harnessEnvironment(
            QDir(m_home.path()),
            QStringList {QStringLiteral("PH_SPEECH_MODEL_URL=http://127.0.0.1:9/ggml-base.en.bin")} + switches,
            test::ChildRuntime::Shared);
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(PH_APP_BINARY));
        std::unique_ptr<QProcess> voice;
        const bool ended = QTest::qWaitFor(
            [&] {
                if (!voice || voice->state() == QProcess::NotRunning)
                    voice.reset(test::play(m_speech, QStringLiteral("ph_mic_feed"), nullptr));
                return app.state() == QProcess::NotRunning;
            },
            120'000);
        if (voice) {
            voice->kill();
            voice->waitForFinished();
        }
        if (!ended) {
            app.kill();
            app.waitForFinished();
            qWarning("the harness did not end: %s", app.readAllStandardError().constData());
            return {};
        }
        return test::finishedRun(app);
    }

    static QStringList liveshotLines(const Run &run)
    {
        QStringList lines;
        for (const QString &line : run.out) {
            if (line.startsWith(QLatin1String("LIVESHOT ")))
                lines << line.mid(9);
        }
        return lines;
    }

    static QString lineOf(const QStringList &lines, const QString &shot)
    {
        for (const QString &line : lines) {
            if (line.startsWith(shot + QStringLiteral(": ")))
                return line;
        }
        return {};
    }

    void checkShots(const QString &folder, const QString &keptAs)
    {
        for (const QString &shot : kShots) {
            const QString path = QDir(folder).filePath(shot + QStringLiteral(".png"));
            const QImage image(path);
            QCOMPARE(image.size(), kPanel);
            QVERIFY2(test::hasContent(image), qPrintable(shot));
            const QString kept = QDir(test::screenshotDir()).filePath(keptAs + shot + QStringLiteral(".png"));
            QFile::remove(kept);
            QVERIFY(QFile::copy(path, kept));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(test::pulseAvailable(), test::kServicesHint);
        QVERIFY(m_home.isValid() && m_dir.isValid());
        QVERIFY2(m_server.listen(kDeveloperBackendPort), "127.0.0.1:18080 is taken: a developer build dials it");
        m_speech = test::speechFile(m_dir,
                                    QStringLiteral("Thanks for joining today. Our team reviewed the proposal "
                                                   "and the pricing for the rollout last week."));
        QVERIFY(QFile::exists(m_speech));
    }

    // The drive in this process on a manual clock, without a recorder: with
    // no panel each shot says so, a panel of no size gives its bounds; the
    // waits add up to 18.6 s and "done" comes last, into a log that already
    // held a line.
    void driveWithoutAPanel_data()
    {
        QTest::addColumn<bool>("emptyPanel");
        QTest::addColumn<QString>("shotLine");
        QTest::newRow("no panel") << false << ": NO WIDGET PANEL";
        QTest::newRow("empty panel") << true << ": empty panel bounds (0.0, 0.0, 0.0, 0.0)";
    }

    void driveWithoutAPanel()
    {
        QFETCH(bool, emptyPanel);
        QFETCH(QString, shotLine);
        const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(QDir().mkpath(folder));
        QFile earlier(QDir(folder).filePath(QStringLiteral("liveshot.log")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n");
        earlier.close();
        ManualClock clock;
        QQuickWindow window;
        bool finished = false;
        harness::Liveshot::Services services;
        services.clock = &clock;
        services.panel = [&]() -> QQuickWindow * {
            return emptyPanel ? &window : nullptr;
        };
        services.finished = [&] {
            finished = true;
        };
        harness::Liveshot::start(services, folder);
        clock.advance(std::chrono::milliseconds(18'599));
        QVERIFY(!finished);
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(QTest::qWaitFor([&] { return finished; }, 5000));
        QFile log(QDir(folder).filePath(QStringLiteral("liveshot.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QStringList expected {QStringLiteral("earlier"),
                              QStringLiteral("record refused: the recorder is not running in this launch")};
        for (const QString &shot : kShots)
            expected << shot + shotLine;
        expected << QStringLiteral("done");
        QCOMPARE(test::linesOf(log.readAll()), expected);
        for (const QString &shot : kShots)
            QVERIFY(!QFile::exists(QDir(folder).filePath(shot + QStringLiteral(".png"))));
    }

    // Signed in, twice into the same folder: four pictures of the panel, the
    // recording and its expanded card, then (12 s is under the 20 s floor)
    // the widget off and no meeting stored; the second run's lines follow
    // the first's in the log.
    void signedIn()
    {
        {
            std::unique_ptr<AuthManager> session = childSession();
            const auto tokens = m_backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
            bool stored = false;
            session->saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                                      [&](const APIResult<void> &result) { stored = result.ok(); });
            QVERIFY(QTest::qWaitFor([&] { return stored; }, 20'000));
            session->markEmailVerified();
            session->markOnboardingComplete();
            QVERIFY(session->isFullySignedIn());
        }
        const QString folder = m_dir.filePath(QStringLiteral("signed-in"));
        QVERIFY(QDir().mkpath(folder));
        QStringList logged;
        for (int pass = 0; pass < 2; ++pass) {
            const Run run = launch({QStringLiteral("PH_ORVO_LIVESHOT=") + folder});
            QVERIFY2(!run.crashed, qPrintable(run.err.join(u'\n')));
            QCOMPARE(run.status, 0);
            const QStringList lines = liveshotLines(run);
            const QString all = lines.join(u'\n') + u'\n' + run.err.join(u'\n');
            QVERIFY2(lineOf(lines, kShots[0]).startsWith(QStringLiteral("01-recording: mode=recording running=true ")),
                     qPrintable(all));
            QVERIFY2(lineOf(lines, kShots[1]).startsWith(QStringLiteral("02-expanded: mode=expanded running=true ")),
                     qPrintable(all));
            QVERIFY2(lineOf(lines, kShots[2]).startsWith(QStringLiteral("03-processing: mode=off running=false ")),
                     qPrintable(all));
            QVERIFY2(lineOf(lines, kShots[3]).startsWith(QStringLiteral("04-summary: mode=off running=false ")),
                     qPrintable(all));
            const QRegularExpression report(QStringLiteral(
                "^0\\d-[a-z]+: mode=\\w+ running=(true|false) awaitingSpeech=(true|false) elapsed=\\d+:\\d\\d "
                "lines=\\d+ youPct=\\d+ level=\\d\\.\\d{3} peakBar=\\d\\.\\d\\d micDead=(true|false) size=500x516$"));
            for (const QString &shot : kShots)
                QVERIFY2(report.match(lineOf(lines, shot)).hasMatch(), qPrintable(lineOf(lines, shot)));
            QCOMPARE(lines.size(), 5);
            QCOMPARE(lines.last(), QStringLiteral("done"));
            checkShots(folder, QStringLiteral("liveshot-"));
            logged += lines;
            QFile log(QDir(folder).filePath(QStringLiteral("liveshot.log")));
            QVERIFY(log.open(QIODevice::ReadOnly));
            QCOMPARE(test::linesOf(log.readAll()), logged);
        }
        // Both recordings were too short to keep.
        const QDir meetings(m_home.filePath(QStringLiteral("XDG_DATA_HOME/Parleyhound/Meetings")));
        QVERIFY(meetings.entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty());
    }

    // Signed out: the start is refused (the lines say why), the widget stays
    // off, and the four pictures and "done" follow all the same.
    void signedOut()
    {
        {
            std::unique_ptr<AuthManager> session = childSession();
            session->logout();
            // The keychain works in order: its removals are done once a read
            // started after them has answered.
            bool removed = false;
            session->expireSession(std::nullopt, [&] { removed = true; });
            QVERIFY(QTest::qWaitFor([&] { return removed; }, 20'000));
        }
        const QString folder = m_dir.filePath(QStringLiteral("signed-out"));
        QVERIFY(QDir().mkpath(folder));
        const Run run = launch({QStringLiteral("PH_ORVO_LIVESHOT=") + folder});
        QCOMPARE(run.status, 0);
        const QStringList lines = liveshotLines(run);
        QVERIFY2(lines.contains(QStringLiteral("record refused: Sign in to record")), qPrintable(lines.join(u'\n')));
        for (const QString &shot : kShots)
            QVERIFY2(lineOf(lines, shot).contains(QStringLiteral(": mode=off running=false ")),
                     qPrintable(lines.join(u'\n')));
        QCOMPARE(lines.last(), QStringLiteral("done"));
        checkShots(folder, QStringLiteral("liveshot-signed-out-"));
    }

    // The two boards through the preview launch: one "wrote" line with the
    // pixel size (doubled at scale 2), status 0, no request at the backend.
    void boardsThroughThePreviewLaunch_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("dictation") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=dictation")} << QSize(420, 300);
        QTest::newRow("callplayer") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=callplayer")} << QSize(760, 720);
        QTest::newRow("callplayer at scale 2")
            << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=callplayer"), QStringLiteral("QT_SCALE_FACTOR=2")}
            << QSize(1520, 1440);
        // The other boards ask the backend nothing either.
        const struct
        {
            const char *name;
            QSize pixels;
        } others[] = {{"orvo", {1120, 1620}},    {"motion", {1360, 720}}, {"paperc", {1580, 1500}},
                      {"grounds", {1140, 660}},  {"charts", {1000, 780}}, {"1", {460, 3050}},
                      {"accounts", {1180, 820}}, {"aide", {1360, 460}},   {"ask", {1980, 760}}};
        for (const auto &board : others)
            QTest::newRow(board.name) << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=") + QLatin1String(board.name)}
                                      << board.pixels;
    }

    void boardsThroughThePreviewLaunch()
    {
        QFETCH(QStringList, switches);
        QFETCH(QSize, pixels);
        const QString path
            = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + QStringLiteral(".png"));
        m_server.clearRequests();
        const Run run = launch(switches << QStringLiteral("PH_SURFACE_SHOT=") + path
                                        << QStringLiteral("PH_SURFACE_SHOT_DELAY=0.3"));
        QStringList wrote;
        for (const QString &line : run.err) {
            if (line.startsWith(QLatin1String("PH_SURFACE_SHOT: ")))
                wrote << line;
        }
        QCOMPARE(wrote,
                 QStringList {QStringLiteral("PH_SURFACE_SHOT: wrote %1 (%2x%3)")
                                  .arg(path)
                                  .arg(pixels.width())
                                  .arg(pixels.height())});
        QCOMPARE(run.status, 0);
        QCOMPARE(QImage(path).size(), pixels);
        QVERIFY(test::hasContent(QImage(path)));
        QTest::qWait(200);
        QVERIFY2(test::requestsSent(m_server).isEmpty(), qPrintable(test::requestsSent(m_server).join(u'\n')));
    }
};

QTEST_MAIN(HarnessLiveshotTest)
#include "tst_harnessliveshot.moc"
