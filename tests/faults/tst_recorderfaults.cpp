// The recorder under faults, on the real application as a child process over
// a private home: a process killed, or quit from its tray menu, while a
// recording is transcribed, killed while it records, or while it rewrites a
// recording's kept audio as it stores the meeting; a disk that is full,
// or nearly, when the meeting is stored, or that fills while a call is
// recorded; records among the unsaved meetings that lead outside the
// application's folders. What counts is what lies on
// disk afterwards: the recording's audio is never deleted, a meeting is
// stored whole or kept to be stored, and nothing outside is touched.
//
// The user build runs every start that needs no speech model. A user build
// loads only the published models (pinned to their digests), which these
// machines do not have; a start that must transcribe runs the developer
// build of the same application with the generated test model pinned by its
// digest ("PH_SPEECH_MODEL_SHA256").

#include "../harness/HarnessChild.h"
#include "core/Json.h"
#include "meetinglibrary/OrvoAudioPlayer.h"
#include "recorder/MeetingDate.h"
#include "recorder/OrvoMeeting.h"
#include "recorder/TranscriptLine.h"
#include "speech/AudioFiles.h"

#include <QCryptographicHash>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <csignal>

#include <sys/stat.h>
#include <tuple>

using namespace ph;
using recorder::TranscriptLine;
using Speaker = TranscriptLine::Speaker;

namespace {

constexpr int kWait = 180'000;

// What the recording's windows heard before the fault: twelve words and more.
const QStringList kSpoken {QStringLiteral("Our team compared Zenith and your offer on price for the whole rollout."),
                           QStringLiteral("I'll send the pricing sheet to your security team by Friday."),
                           QStringLiteral("Zenith quoted us less, but their onboarding took three months.")};
const QDateTime kStarted(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
constexpr qint64 kSeconds = 30;

// What interrupts the application.
enum class Fault { Kill, TrayQuit };

// How far the rewrite of a kept file as a plain one had come when a kill
// struck: its copy just created, half written, or written but not yet in
// the file's place.
enum class Rewrite { Created, HalfWritten, Written };

// Which build of the application a start runs.
enum class Build { User, WithTestModel };

// How a call recorded while the working-audio disk is full ends: room comes
// back before the call ends, or only after it ended on the full disk; the
// user quits from the tray menu while its audio waits for room, and room
// comes back while the question is open; the system ends the application
// (a session's logout, the same let-go as the user's "Quit and Lose It")
// during the call, while the quit's question is open during the call, or
// after the call ended on the full disk.
enum class DiskFullEnd {
    RoomBeforeTheEnd,
    RoomAfterTheEnd,
    QuitWhileItWaits,
    EndedByTheSystem,
    EndedWhileAsked,
    EndedAfterTheCall
};

// The generated test model's SHA-256 (hex), what the developer build pins.
QByteArray testModelDigest()
{
    static const QByteArray digest = [] {
        QFile file(qEnvironmentVariable("PH_WHISPER_TEST_MODEL"));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex() : QByteArray();
    }();
    return digest;
}

// Log lines the application writes.
const QString kResumed = QStringLiteral("Finishing a recording kept by an earlier process");
const QString kKept = QStringLiteral("kept until it can be transcribed");
// The recording stopped, its audio complete, and its length.
const QString kHandedOver = QStringLiteral("ORVO recording handed over");
// What the user is told of a recording a process ended mid-way.
const QString kInterrupted = QStringLiteral("A recording interrupted when Parleyhound last closed");
// The question a quit puts while a recording's audio waits in memory for room.
const QString kQuitQuestion = QStringLiteral(" of the recording's audio waits in memory for room there. If you quit "
                                             "now, what does not fit on the disk is lost.");
// The recorder's diagnostics: the windows the recording lacks are being
// transcribed.
const QString kTranscribing = QStringLiteral("windows given up during the recording");

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::vector<float> tone(qint64 seconds)
{
    std::vector<float> samples(size_t(seconds * 16'000));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.2f * float(std::sin(double(i) * 2 * M_PI * 220 / 16'000));
    return samples;
}

// One home of the application: its folders, what a fault left in them, and
// the application run over them.
class AppHome
{
public:
    AppHome() { QVERIFY(m_dir.isValid()); }
    ~AppHome()
    {
        stop();
        for (const QString &mount : std::as_const(m_mounts))
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mount});
    }

    QString home(const QString &name = {}) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }
    QString data() const { return home(QStringLiteral("XDG_DATA_HOME/Parleyhound")); }
    QString state() const { return home(QStringLiteral("XDG_STATE_HOME/Parleyhound")); }
    QString meetings() const { return data() + QStringLiteral("/Meetings"); }
    QString working() const { return state() + QStringLiteral("/working-audio"); }
    QString unsaved() const { return state() + QStringLiteral("/unsaved-meetings"); }

    // The user keeps audio recordings (the kept file goes with the meeting)
    // and has the recorder's diagnostics written.
    bool keepAudio() const
    {
        return writeBytes(home(QStringLiteral("XDG_CONFIG_HOME/Parleyhound/settings.json")),
                          "{\"orvoKeepAudio\": true, \"orvoDiagnostics\": true}");
    }

    // The test model where the larger model lives (only the developer
    // build, pinned to it, loads it).
    bool installModel() const
    {
        const QString model = qEnvironmentVariable("PH_WHISPER_TEST_MODEL");
        QDir().mkpath(data() + QStringLiteral("/Models"));
        return !model.isEmpty() && QFile::copy(model, data() + QStringLiteral("/Models/ggml-base.en.bin"));
    }

    // A tmpfs of `bytes` over `folder`. Mounting needs root (CAP_SYS_ADMIN):
    // without it the test fails and says so.
    bool mountSmallDisk(const QString &folder, qint64 bytes)
    {
        QDir().mkpath(folder);
        QProcess mount;
        mount.setProcessChannelMode(QProcess::MergedChannels);
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=%1,mode=0700").arg(bytes), QStringLiteral("tmpfs"), folder});
        if (!mount.waitForFinished(30'000) || mount.exitCode() != 0) {
            qWarning().noquote() << "A small disk could not be mounted (the test needs root):" << mount.readAll();
            return false;
        }
        m_mounts << folder;
        return true;
    }
    // Fills the small disk with a file up to `leave` free bytes (0: until
    // the disk refuses a write).
    bool fillSmallDisk(qint64 leave) const
    {
        QFile file(filler());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QString disk = m_mounts.last();
        const QByteArray block(4096, 'x');
        while (QStorageInfo(disk).bytesAvailable() > leave + qint64(block.size())) {
            if (file.write(block) != block.size())
                break;
        }
        while (QStorageInfo(disk).bytesAvailable() > leave) {
            if (file.write("x", 1) != 1)
                break;
        }
        return true;
    }
    QString filler() const { return m_mounts.last() + QStringLiteral("/.filler"); }
    void freeSmallDisk() const { QFile::remove(filler()); }

    // The two audio files of a recording in the working-audio folder. A
    // recording still running has its WAV header unfinished and its kept
    // audio in the fragments written so far: both files are copied while
    // their writers are still open, as a killed process leaves them. A
    // recording stopped before its kept file was rewritten as a plain one
    // (`keptFragmented`) has its WAV finished and its kept audio still in
    // fragments.
    struct Audio
    {
        QString analysis;
        QString kept;
    };
    Audio writeAudio(bool running, bool keptFragmented = false) const
    {
        QDir().mkpath(working());
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        Audio audio {working() + QStringLiteral("/orvo-analysis-") + id + QStringLiteral(".wav"),
                     working() + QStringLiteral("/orvo-capture-") + id + QStringLiteral(".m4a")};
        const std::vector<float> samples = tone(kSeconds);
        {
            auto wav = speech::AudioFileWriter::create(audio.analysis + QStringLiteral(".open"),
                                                       speech::AudioFileWriter::Format::Wav16, 16'000);
            auto aac = speech::AudioFileWriter::create(audio.kept + QStringLiteral(".open"),
                                                       speech::AudioFileWriter::Format::Aac, 16'000);
            if (!wav || !wav->write(samples.data(), samples.size()))
                return {};
            // In 100 ms chunks, as a recording hands them over: a fragment a second.
            for (size_t at = 0; at < samples.size(); at += 1'600) {
                if (!aac->write(samples.data() + at, std::min<size_t>(1'600, samples.size() - at)))
                    return {};
            }
            if (running)
                QFile::copy(audio.analysis + QStringLiteral(".open"), audio.analysis);
            if (running || keptFragmented)
                QFile::copy(audio.kept + QStringLiteral(".open"), audio.kept);
        }
        for (const QString &path : {audio.analysis, audio.kept}) {
            if (!QFile::exists(path))
                QFile::rename(path + QStringLiteral(".open"), path);
            QFile::remove(path + QStringLiteral(".open"));
        }
        return audio;
    }

    // The record the application keeps of a recording from its first sample:
    // its lines so far and, with `pendingWindows`, two windows still with
    // the recognizer.
    QString writeJournal(const Audio &audio, bool running, bool pendingWindows = true) const
    {
        const QUuid id = QUuid::createUuid();
        Json lines = Json::array();
        for (qsizetype i = 0; i < kSpoken.size(); ++i) {
            const Speaker side = i % 2 ? Speaker::Me : Speaker::Them;
            lines.push_back(
                TranscriptLine::make(side, kSpoken.at(i), kStarted.addSecs(5 * i), 5'000 * i, 5'000 * i + 4'000)
                    .toJson());
        }
        const auto window = [](Speaker side, qint64 from) {
            return Json {{"speaker", TranscriptLine::speakerText(side).toStdString()},
                         {"startMs", from},
                         {"endMs", from + 5'000}};
        };
        const Json pending = pendingWindows ? Json::array({window(Speaker::Them, 15'000), window(Speaker::Me, 20'000)})
                                            : Json::array();
        const Json record {
            {"recording",
             {{"id", recorder::uuidText(id).toStdString()},
              {"sessionApp", "Zoom"},
              {"capturing", running},
              {"startedAt", json::formatIsoDate(kStarted).toStdString()},
              {"endedAt",
               running ? Json(nullptr) : Json(json::formatIsoDate(kStarted.addSecs(kSeconds)).toStdString())},
              {"writtenAt", json::formatIsoDate(kStarted.addSecs(kSeconds)).toStdString()},
              {"durationSeconds", running ? 0 : kSeconds},
              {"competitors", Json::array({"Zenith"})},
              {"lines", lines},
              {"untranscribed", Json::array()},
              {"pending", pending},
              {"pendingWindows", pending.size()},
              {"keptAudio", audio.kept.toStdString()},
              {"analysisAudio", audio.analysis.toStdString()}}}};
        const QString path = unsaved() + u'/' + recorder::uuidText(id) + QStringLiteral(".recording.json");
        return writeBytes(path, QByteArray::fromStdString(record.dump(2))) ? path : QString();
    }

    // Starts the application over this home, offscreen, or on the test
    // services' X server ("xcb") where its tray icon is to be seen; `under`:
    // the command line of a tool the application runs under (strace).
    void start(Build build, const QString &platform = QStringLiteral("offscreen"), QStringList switches = {},
               const QStringList &under = {})
    {
        stop();
        m_log.clear();
        if (build == Build::WithTestModel) {
            // Any download goes to a closed loopback port.
            switches << QStringLiteral("PH_SPEECH_MODEL_SHA256=") + QString::fromLatin1(testModelDigest())
                     << QStringLiteral("PH_SPEECH_MODEL_URL=http://127.0.0.1:9/ggml-base.en.bin");
        }
        m_app = std::make_unique<QProcess>();
        m_app->setProcessEnvironment(
            test::harnessEnvironment(QDir(home()), switches, test::ChildRuntime::Private, platform));
        m_app->setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(m_app.get(), &QProcess::readyRead, m_app.get(), [this] { m_log += m_app->readAll(); });
        const QString binary
            = build == Build::User ? QStringLiteral(PH_APP_BINARY) : QStringLiteral(PH_DEVELOPER_APP_BINARY);
        m_under = !under.isEmpty();
        if (m_under)
            m_app->start(under.first(), under.mid(1) << binary);
        else
            m_app->start(binary, {});
        QVERIFY2(m_app->waitForStarted(), qPrintable(m_app->errorString()));
    }
    // Whether the last start ended of its own accord, with status 0.
    bool endedCleanly() const
    {
        return m_app && m_app->state() == QProcess::NotRunning && m_app->exitStatus() == QProcess::NormalExit
            && m_app->exitCode() == 0;
    }
    bool waitForLog(const QString &line)
    {
        return QTest::qWaitFor([&] { return log().contains(line) || !running(); }, kWait) && log().contains(line);
    }
    QString log() const { return QString::fromUtf8(m_log); }
    // Waits for a line of the recorder's diagnostics file.
    bool waitForDiagnostic(const QString &line) const
    {
        const QString path = state() + QStringLiteral("/orvo-diagnostics.log");
        return QTest::qWaitFor([&] { return QString::fromUtf8(bytesOf(path)).contains(line) || !running(); }, kWait)
            && QString::fromUtf8(bytesOf(path)).contains(line);
    }
    bool running() const { return m_app && m_app->state() == QProcess::Running; }
    // The application's process: the child of the tool it runs under, if any
    // (a tool that is signalled lets its child go on alone).
    pid_t pid() const
    {
        const pid_t started = pid_t(m_app->processId());
        if (!m_under)
            return started;
        const QByteArray children
            = bytesOf(QStringLiteral("/proc/%1/task/%1/children").arg(started)).trimmed().split(' ').first();
        return children.isEmpty() ? started : pid_t(children.toInt());
    }
    void signal(int number) const
    {
        if (running())
            ::kill(pid(), number);
    }
    void stop()
    {
        if (!running())
            return;
        signal(SIGTERM);
        if (!m_app->waitForFinished(60'000)) {
            signal(SIGKILL);
            m_app->waitForFinished(10'000);
        }
    }
    void waitForEnd()
    {
        QVERIFY(QTest::qWaitFor([&] { return !running(); }, kWait));
    }

    QStringList files(const QString &folder, const QString &pattern) const
    {
        return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden);
    }
    // The stored meetings' files, none of them empty.
    QStringList storedMeetings() const
    {
        QStringList stored;
        for (const QString &name : files(meetings(), QStringLiteral("*.json"))) {
            const QByteArray bytes = bytesOf(meetings() + u'/' + name);
            if (bytes.isEmpty())
                return {QStringLiteral("empty: ") + name};
            stored << QString::fromUtf8(bytes);
        }
        return stored;
    }
    // One meeting stored, naming its audio.
    bool storedOneWithAudio() const
    {
        const QStringList stored = storedMeetings();
        return stored.size() == 1 && stored.first().contains(QStringLiteral(".m4a"));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_app;
    QByteArray m_log;
    QStringList m_mounts;
    bool m_under = false;
};

// A well-known name on the session bus, with the object that answers for
// it, held for as long as this lives.
class BusName
{
public:
    BusName() = default;
    BusName(const BusName &) = delete;
    BusName &operator=(const BusName &) = delete;
    ~BusName()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!m_service.isEmpty())
            bus.unregisterService(m_service);
        if (!m_path.isEmpty())
            bus.unregisterObject(m_path);
    }
    bool take(QObject *object, const char *service, const char *path)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()
            || !bus.registerObject(QLatin1String(path), object,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                                       | QDBusConnection::ExportAllSignals))
            return false;
        m_path = QLatin1String(path);
        if (!bus.registerService(QLatin1String(service)))
            return false;
        m_service = QLatin1String(service);
        return true;
    }

private:
    QString m_service;
    QString m_path;
};

// The desktop's tray host: a StatusNotifierWatcher on the session bus, with
// which the application's tray icon registers, and which drives the icon's
// menu (exported over com.canonical.dbusmenu) as a desktop panel does.
class TrayHost
    : public QObject
    , protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)

public:
    static constexpr char kService[] = "org.kde.StatusNotifierWatcher";
    static constexpr char kPath[] = "/StatusNotifierWatcher";

    bool listen() { return m_name.take(this, kService, kPath); }

    bool isStatusNotifierHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredStatusNotifierItems() const { return m_items; }

    // Clicks the item of the icon's menu labelled `label`; false when the
    // icon, its menu or the item is not there.
    bool click(const QString &label) const
    {
        if (m_items.isEmpty())
            return false;
        const QString service = m_items.last();
        QDBusInterface item(service, QStringLiteral("/StatusNotifierItem"),
                            QStringLiteral("org.kde.StatusNotifierItem"));
        const QString menu = qvariant_cast<QDBusObjectPath>(item.property("Menu")).path();
        if (menu.isEmpty())
            return false;
        QDBusMessage layout = QDBusMessage::createMethodCall(service, menu, QStringLiteral("com.canonical.dbusmenu"),
                                                             QStringLiteral("GetLayout"));
        layout << 0 << -1 << QStringList {QStringLiteral("label")};
        const QDBusMessage reply = QDBusConnection::sessionBus().call(layout, QDBus::Block, 30'000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return false;
        const std::optional<int> id = findItem(qvariant_cast<QDBusArgument>(reply.arguments().at(1)), label);
        if (!id)
            return false;
        QDBusMessage event = QDBusMessage::createMethodCall(service, menu, QStringLiteral("com.canonical.dbusmenu"),
                                                            QStringLiteral("Event"));
        event << *id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0))) << uint(0);
        return QDBusConnection::sessionBus().call(event, QDBus::Block, 30'000).type() == QDBusMessage::ReplyMessage;
    }

public slots:
    void RegisterStatusNotifierItem(const QString &service)
    {
        // An item may name its object path only: it is then its sender's.
        m_items << (service.startsWith(u'/') ? message().service() : service);
        emit StatusNotifierItemRegistered(m_items.last());
    }
    void RegisterStatusNotifierHost(const QString &) { }

signals:
    void StatusNotifierItemRegistered(const QString &service);

private:
    // A layout node is (id, properties, children as variants of nodes).
    static std::optional<int> findItem(const QDBusArgument &node, const QString &label)
    {
        int id = 0;
        QVariantMap properties;
        std::optional<int> found;
        node.beginStructure();
        node >> id >> properties;
        if (properties.value(QStringLiteral("label")).toString() == label)
            found = id;
        node.beginArray();
        while (!node.atEnd()) {
            QDBusVariant child;
            node >> child;
            const std::optional<int> below = findItem(qvariant_cast<QDBusArgument>(child.variant()), label);
            if (!found)
                found = below;
        }
        node.endArray();
        node.endStructure();
        return found;
    }

    BusName m_name;
    QStringList m_items;
};

// The desktop's notification server on the session bus: what the
// application's tray icon shows the user lands here.
class NotificationHost
    : public QObject
    , protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    static constexpr char kService[] = "org.freedesktop.Notifications";
    static constexpr char kPath[] = "/org/freedesktop/Notifications";

    bool listen() { return m_name.take(this, kService, kPath); }
    // "title: sentence" of each notification shown so far.
    QStringList shown() const { return m_shown; }

public slots:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        m_shown << summary + QStringLiteral(": ") + body;
        return uint(m_shown.size());
    }
    QStringList GetCapabilities() const { return {QStringLiteral("body")}; }
    void CloseNotification(uint) { }
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion) const
    {
        vendor = QStringLiteral("tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("faults");
    }

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &action);

private:
    BusName m_name;
    QStringList m_shown;
};

// How long an audio file plays, in ms (FFmpeg decoding it to its end), or
// none when it cannot be opened.
std::optional<qint64> playedMs(const QString &path)
{
    auto reader = speech::AudioFileReader::open(path, 16'000);
    if (!reader)
        return std::nullopt;
    std::vector<float> chunk(1 << 16);
    qint64 samples = 0;
    for (;;) {
        const auto got = (*reader)->read(chunk.data(), chunk.size());
        if (!got || *got == 0)
            break;
        samples += qint64(*got);
    }
    return samples / 16;
}

// The application's own player reads the audio file to its decoded length.
void verifyPlayerReads(const QString &path, qint64 playedMs)
{
    meetinglibrary::OrvoAudioPlayer player;
    player.load(path);
    QVERIFY(QTest::qWaitFor([&] { return !player.isOpening(); }, kWait));
    QVERIFY(player.isLoaded());
    QVERIFY2(std::abs(player.duration() * 1000 - double(playedMs)) <= 200,
             qPrintable(QStringLiteral("the player reads %1 s of %2 ms").arg(player.duration()).arg(playedMs)));
    player.stop();
}

// The one stored meeting holds what was heard and the kept audio: byte for
// byte, or, when the kept file was cut off mid-recording (a fragmented file,
// its writer never closed), made a plain file with the same audio. Either
// way the application's own player reads its whole length.
void verifyStored(const AppHome &app, const QByteArray &keptAudio)
{
    const QStringList stored = app.storedMeetings();
    QCOMPARE(stored.size(), 1);
    for (const QString &line : kSpoken)
        QVERIFY2(stored.first().contains(line), qPrintable(stored.first()));
    const std::optional<Json> meeting = json::parse(stored.first().toUtf8());
    QVERIFY(meeting);
    const QString audio = QString::fromStdString(meeting->value("audioFileName", std::string()));
    QVERIFY(!audio.isEmpty());
    const QString path = app.meetings() + u'/' + audio;
    const std::optional<qint64> played = playedMs(path);
    QVERIFY(played && *played > 0);
    if (bytesOf(path) != keptAudio) {
        QVERIFY2(keptAudio.contains("moof"), "a kept file that was closed is stored as it was");
        QVERIFY(!bytesOf(path).contains("moof"));
        QTemporaryDir dir;
        const QString cut = dir.filePath(QStringLiteral("cut.m4a"));
        QVERIFY(writeBytes(cut, keptAudio));
        // The encoder's priming (64 ms), which the plain file trims, apart.
        QVERIFY2(std::abs(*played - *playedMs(cut)) <= 100,
                 qPrintable(QStringLiteral("%1 ms stored of %2 ms cut").arg(*played).arg(*playedMs(cut))));
    }
    verifyPlayerReads(path, *played);
}

// A process of the test's, ended by its id when this goes.
struct Child
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    ~Child()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10'000);
        }
    }
};

// A stored meeting other than the one a fault is about: its file, its audio
// and its analysis audio, byte for byte, to be found as they were.
struct StoredMeeting
{
    QUuid id = QUuid::createUuid();
    QMap<QString, QByteArray> files;

    bool write(const AppHome &app)
    {
        const auto meeting = recorder::OrvoMeeting::make(
            id, kStarted.addDays(-1), kStarted.addDays(-1).addSecs(kSeconds), kSeconds, QStringLiteral("Zoom"),
            {TranscriptLine::make(Speaker::Them, kSpoken.first(), kStarted.addDays(-1), 0, 4'000)});
        recorder::OrvoMeeting withAudio = meeting;
        withAudio.audioFileName = recorder::uuidText(id) + QStringLiteral(".m4a");
        const QString base = app.meetings() + u'/' + recorder::uuidText(id);
        files.insert(base + QStringLiteral(".json"), QByteArray::fromStdString(withAudio.toJson().dump(2)));
        files.insert(base + QStringLiteral(".m4a"), "the earlier meeting's audio");
        files.insert(base + QStringLiteral(".analysis.wav"), "the earlier meeting's analysis audio");
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!writeBytes(it.key(), it.value()))
                return false;
        }
        return true;
    }
    QString path(const QString &suffix) const
    {
        for (const QString &name : files.keys()) {
            if (name.endsWith(suffix))
                return name;
        }
        return {};
    }
    // Every file as it was, and the meeting listed.
    void verify(const AppHome &app) const
    {
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QCOMPARE(bytesOf(it.key()), it.value());
        bool listed = false;
        for (const QString &stored : app.storedMeetings())
            listed = listed || stored.contains(recorder::uuidText(id));
        QVERIFY(listed);
    }
};

// A call the application records: "zoom" (pacat under a meeting
// application's name) holds the test services' microphone, and espeak-ng
// speech plays into its feed over and over; the recording stops when the
// call ends. The developer build records it
// (a start needs no account there: no sign-in gate), with no speech model
// while it records: no window is transcribed, so the recording is kept
// whatever its length.
class RecordedCall
{
public:
    ~RecordedCall() { QObject::disconnect(m_speaker.process.get(), nullptr, nullptr, nullptr); }

    void start(AppHome &app, const QString &platform = QStringLiteral("offscreen"))
    {
        QVERIFY(writeBytes(app.home(QStringLiteral("XDG_CONFIG_HOME/Parleyhound/settings.json")),
                           "{\"orvoKeepAudio\": true, \"orvoAutoStop\": true, \"liveCoachAutoStart\": false}"));
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QVERIFY2(QFile::exists(runtime + QStringLiteral("/pulse/native")),
                 "the test services' PulseAudio is not there");
        // The test services' sound server, and the cookie that lets a client in.
        const QString pulse = QStringLiteral("PULSE_SERVER=unix:") + runtime + QStringLiteral("/pulse/native");
        const QString cookie = QStringLiteral("PULSE_COOKIE=") + qEnvironmentVariable("XDG_CONFIG_HOME")
            + QStringLiteral("/pulse/cookie");
        const QString speech = app.home(QStringLiteral("speech.wav"));
        QCOMPARE(QProcess::execute(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), speech, kSpoken.join(u' ')}), 0);
        app.start(Build::WithTestModel, platform, {QStringLiteral("PH_ORVO_AUTOSTART=1"), pulse, cookie});

        const QString zoom = app.home(QStringLiteral("bin/zoom"));
        QDir().mkpath(QFileInfo(zoom).path());
        QVERIFY(QFile::copy(QStringLiteral("/usr/bin/pacat"), zoom));
        QFile::setPermissions(zoom, QFile::ReadOwner | QFile::ExeOwner);
        m_meetingApp.process->start(zoom,
                                    {QStringLiteral("--record"), QStringLiteral("--device=ph_mic"),
                                     QStringLiteral("--raw"), QStringLiteral("/dev/null")});
        QVERIFY(m_meetingApp.process->waitForStarted());
        const auto speak = [this, speech] {
            m_speaker.process->start(QStringLiteral("paplay"), {QStringLiteral("--device=ph_mic_feed"), speech});
        };
        QObject::connect(m_speaker.process.get(), &QProcess::finished, m_speaker.process.get(), [this, speak] {
            ++m_spoken;
            speak();
        });
        speak();
    }
    // How often the speech has played to its end so far.
    int spoken() const { return m_spoken; }
    // The call ends: the meeting application lets the microphone go.
    void end()
    {
        QObject::disconnect(m_speaker.process.get(), nullptr, nullptr, nullptr);
        m_meetingApp.process->kill();
        m_meetingApp.process->waitForFinished(10'000);
    }

private:
    Child m_meetingApp;
    Child m_speaker;
    int m_spoken = 0;
};

// The recording's two audio files in the working-audio folder, once its
// analysis audio holds `ms` of sound (or the application has ended).
AppHome::Audio recordingAudio(const AppHome &app, qint64 ms)
{
    AppHome::Audio audio;
    std::ignore = QTest::qWaitFor(
        [&] {
            const QStringList wavs = app.files(app.working(), QStringLiteral("orvo-analysis-*.wav"));
            const QStringList m4as = app.files(app.working(), QStringLiteral("orvo-capture-*.m4a"));
            if (wavs.size() == 1 && m4as.size() == 1)
                audio = {app.working() + u'/' + wavs.first(), app.working() + u'/' + m4as.first()};
            return (!audio.analysis.isEmpty() && QFileInfo(audio.analysis).size() > 44 + 32 * ms) || !app.running();
        },
        kWait);
    return audio;
}

} // namespace

class TestRecorderFaults : public QObject
{
    Q_OBJECT

private slots:
    // A recording interrupted while its windows were transcribed, or while
    // it was still recording, by a kill or by Quit from the tray menu: the
    // next start finishes and stores it when a speech model is there, and
    // keeps it waiting, whole, when none is; a model that comes later
    // finishes it. Its audio is never deleted.
    void interruptedRecordingIsFinishedOrKept_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("model");
        QTest::newRow("stopped, killed during transcription, model") << false << Fault::Kill << true;
        QTest::newRow("stopped, killed during transcription, no model") << false << Fault::Kill << false;
        QTest::newRow("stopped, tray Quit during transcription, model") << false << Fault::TrayQuit << true;
        QTest::newRow("stopped, tray Quit while waiting, no model") << false << Fault::TrayQuit << false;
        QTest::newRow("killed while recording, model") << true << Fault::Kill << true;
        QTest::newRow("killed while recording, no model") << true << Fault::Kill << false;
    }
    void interruptedRecordingIsFinishedOrKept()
    {
        QFETCH(bool, running);
        QFETCH(Fault, fault);
        QFETCH(bool, model);
        AppHome app;
        QVERIFY(app.keepAudio());
        const AppHome::Audio audio = app.writeAudio(running);
        QVERIFY(!audio.kept.isEmpty());
        const QByteArray keptBytes = bytesOf(audio.kept);
        const QByteArray analysisBytes = bytesOf(audio.analysis);
        const QString journal = app.writeJournal(audio, running);
        QVERIFY(!journal.isEmpty());
        if (model)
            QVERIFY(app.installModel());
        const Build build = model ? Build::WithTestModel : Build::User;

        // The first start takes the recording up, and the fault strikes
        // while it transcribes what the recording lacks.
        std::unique_ptr<TrayHost> tray;
        if (fault == Fault::TrayQuit) {
            tray = std::make_unique<TrayHost>();
            QVERIFY2(tray->listen(), "the tray host could not take its name on the session bus");
            app.start(build, QStringLiteral("xcb"));
            QTRY_VERIFY_WITH_TIMEOUT(!tray->registeredStatusNotifierItems().isEmpty() || !app.running(), kWait);
            QVERIFY2(app.running(), qPrintable(app.log()));
        } else {
            app.start(build);
        }
        QVERIFY2(app.waitForLog(kResumed), qPrintable(app.log()));
        if (model) {
            QVERIFY2(app.waitForDiagnostic(kTranscribing), qPrintable(app.log()));
        } else {
            QVERIFY2(app.waitForLog(kKept), qPrintable(app.log()));
            // Its record says it waits before the fault strikes.
            QVERIFY(QTest::qWaitFor([&] { return bytesOf(journal).contains("\"waiting\": \""); }, kWait));
        }
        if (fault == Fault::TrayQuit)
            QVERIFY(tray->click(QStringLiteral("Quit Parleyhound")));
        else
            app.signal(SIGKILL);
        app.waitForEnd();
        tray.reset();
        if (fault == Fault::TrayQuit)
            QVERIFY2(app.endedCleanly(), qPrintable(app.log()));
        // Nothing is lost: the audio lies where it was, or beside its meeting.
        QVERIFY(QFile::exists(journal) || app.storedMeetings().size() == 1);
        if (QFile::exists(journal)) {
            QCOMPARE(bytesOf(audio.kept), keptBytes);
            QCOMPARE(bytesOf(audio.analysis), analysisBytes);
        }

        if (!model) {
            // Started again without a model: still waiting, still whole, and
            // not told again as a recording interrupted (it waited whole).
            app.start(Build::User);
            QVERIFY2(app.waitForLog(kKept), qPrintable(app.log()));
            app.stop();
            QVERIFY2(!app.log().contains(kInterrupted), qPrintable(app.log()));
            QVERIFY(QFile::exists(journal));
            QVERIFY(app.storedMeetings().isEmpty());
            QCOMPARE(bytesOf(audio.kept), keptBytes);
            QCOMPARE(bytesOf(audio.analysis), analysisBytes);
            QVERIFY(app.installModel());
        }
        // The next start with a model stores it.
        app.start(Build::WithTestModel);
        QVERIFY2(QTest::qWaitFor([&] { return app.storedMeetings().size() == 1; }, kWait), qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(journal), kWait);
        app.stop();
        verifyStored(app, keptBytes);
        QVERIFY(!app.log().contains(QStringLiteral("too little speech")));
        if (!model)
            QVERIFY2(app.log().contains(QStringLiteral("A kept recording has been finished and saved")),
                     qPrintable(app.log()));
    }

    // The user's call ends while no speech model is there, and the recording
    // stops; its windows wait for the model. The user quits (the tray menu's
    // Quit, what Ctrl+Q does) and starts the application again, a new
    // process as always: the recording is told as the one the user stopped,
    // kept and waiting for the model, never as interrupted. Once a model is
    // there it is finished and told as the kept recording it was.
    void aStoppedRecordingKeptForTheModelIsNotToldAsInterrupted()
    {
        const QString kStoppedAndKept
            = QStringLiteral("Recording kept: A recording you stopped before Parleyhound last closed is kept and "
                             "waits for the speech model");
        AppHome app;
        TrayHost tray;
        QVERIFY2(tray.listen(), "the tray host could not take its name on the session bus");
        NotificationHost notifications;
        QVERIFY2(notifications.listen(), "the notification server could not take its name on the session bus");
        const auto told = [&] {
            return notifications.shown().join(u'\n') + u'\n' + app.log();
        };
        RecordedCall call;
        call.start(app, QStringLiteral("xcb"));
        if (QTest::currentTestFailed())
            return;
        // Long enough to be kept as a meeting once transcribed.
        const AppHome::Audio audio = recordingAudio(app, 22'000);
        QVERIFY2(!audio.analysis.isEmpty() && app.running(), qPrintable(app.log()));
        call.end();
        QVERIFY2(app.waitForLog(kHandedOver), qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(!tray.registeredStatusNotifierItems().isEmpty() || !app.running(), kWait);
        QVERIFY(tray.click(QStringLiteral("Quit Parleyhound")));
        app.waitForEnd();
        QVERIFY2(app.endedCleanly(), qPrintable(app.log()));
        QCOMPARE(app.files(app.unsaved(), QStringLiteral("*.recording.json")).size(), 1);

        // Started again, still without a model: told as the recording the
        // user stopped, kept and waiting; nothing calls it interrupted.
        app.start(Build::User, QStringLiteral("xcb"));
        QVERIFY2(app.waitForLog(kKept), qPrintable(app.log()));
        QVERIFY2(QTest::qWaitFor([&] { return told().contains(kStoppedAndKept) || !app.running(); }, kWait),
                 qPrintable(told()));
        app.stop();
        QVERIFY2(!told().contains(kInterrupted), qPrintable(told()));
        QCOMPARE(app.files(app.unsaved(), QStringLiteral("*.recording.json")).size(), 1);

        // With a model it is finished, and told as a kept recording.
        QVERIFY(app.installModel());
        app.start(Build::WithTestModel, QStringLiteral("xcb"));
        QVERIFY2(QTest::qWaitFor([&] { return told().contains(QStringLiteral("A kept recording ")) || !app.running(); },
                                 kWait),
                 qPrintable(told()));
        app.stop();
        QVERIFY2(told().contains(QStringLiteral("A kept recording ")), qPrintable(told()));
        QVERIFY2(!told().contains(kInterrupted), qPrintable(told()));
    }

    // The user quits (SIGTERM, as the session's end sends it) while the
    // speech model is read from a file that does not answer (a stalled disk;
    // here a pipe nobody writes to, so the read never ends): the recording
    // is handed over and kept, and the process ends at once with status 0
    // (it once ended only when the model's read did).
    void aQuitDoesNotWaitForAModelLoad()
    {
        AppHome app;
        const QString models = app.data() + QStringLiteral("/Models");
        QVERIFY(QDir().mkpath(models));
        QCOMPARE(::mkfifo(QFile::encodeName(models + QStringLiteral("/ggml-base.en.bin")).constData(), 0600), 0);
        RecordedCall call;
        call.start(app);
        if (QTest::currentTestFailed())
            return;
        // Long enough to be kept as a meeting once transcribed.
        const AppHome::Audio audio = recordingAudio(app, 22'000);
        QVERIFY2(!audio.analysis.isEmpty() && app.running(), qPrintable(app.log()));
        QVERIFY2(app.log().contains(QStringLiteral("ORVO loading model at")), qPrintable(app.log()));
        app.signal(SIGTERM);
        app.waitForEnd();
        call.end();
        QVERIFY2(app.endedCleanly(), qPrintable(app.log()));
        QVERIFY2(app.log().contains(kHandedOver), qPrintable(app.log()));
        QCOMPARE(app.files(app.unsaved(), QStringLiteral("*.recording.json")).size(), 1);
        QVERIFY(QFileInfo(audio.analysis).size() > 44 + 32 * 22'000);
        QVERIFY(QFileInfo(audio.kept).size() > 0);
    }

    // The disk that holds the meetings is full, or has 64 KB left: no
    // meeting file is stored empty, the audio stays where it was (kept
    // apart with its meeting), the user is told, and once there is room the
    // next start stores the meeting with its audio.
    void fullDiskKeepsTheMeeting_data()
    {
        QTest::addColumn<qint64>("left");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full") << qint64(0) << QStringLiteral("Couldn't save the meeting: the disk is full")
                              << QStringLiteral("Recording not saved yet: A recording interrupted when Parleyhound "
                                                "last closed could not be saved: the disk is full. It is kept with "
                                                "its audio in ");
        QTest::newRow("64 KB left") << qint64(64 * 1024)
                                    << QStringLiteral("the meeting is stored without it for now and its audio stays at")
                                    << QStringLiteral("Recording recovered: A recording interrupted when Parleyhound "
                                                      "last closed has been finished and saved with your meetings, "
                                                      "without its audio for now: the audio could not be moved in.");
    }
    void fullDiskKeepsTheMeeting()
    {
        QFETCH(qint64, left);
        QFETCH(QString, logged);
        QFETCH(QString, shown);
        AppHome app;
        QVERIFY(app.keepAudio());
        const AppHome::Audio audio = app.writeAudio(false);
        QVERIFY(QFileInfo(audio.kept).size() > 2 * 64 * 1024);
        const QByteArray keptBytes = bytesOf(audio.kept);
        // Every window landed before the process ended: the meeting is
        // stored with no transcription left to do.
        const QString journal = app.writeJournal(audio, false, false);
        QVERIFY(app.mountSmallDisk(app.meetings(), 4 * 1024 * 1024));
        QVERIFY(app.fillSmallDisk(left));

        // On the desktop, where the tray icon tells the user.
        TrayHost tray;
        QVERIFY2(tray.listen(), "the tray host could not take its name on the session bus");
        NotificationHost notifications;
        QVERIFY2(notifications.listen(), "the notification server could not take its name on the session bus");
        app.start(Build::User, QStringLiteral("xcb"));
        QVERIFY2(app.waitForLog(logged), qPrintable(app.log()));
        QTRY_VERIFY2_WITH_TIMEOUT(notifications.shown().join(u'\n').contains(shown),
                                  qPrintable(notifications.shown().join(u'\n') + app.log()), kWait);
        app.stop();
        for (const QString &name : app.files(app.meetings(), QStringLiteral("*")))
            QVERIFY2(QFileInfo(app.meetings() + u'/' + name).size() > 0, qPrintable(name));
        QCOMPARE(bytesOf(audio.kept), keptBytes);
        QVERIFY(!app.files(app.unsaved(), QStringLiteral("*.json")).isEmpty());

        for (const QString &name : app.files(app.unsaved(), QStringLiteral("*")))
            QVERIFY2(QFileInfo(app.unsaved() + u'/' + name).size() > 0, qPrintable(name));

        app.freeSmallDisk();
        app.start(Build::User);
        QVERIFY2(QTest::qWaitFor([&] { return app.storedOneWithAudio(); }, kWait), qPrintable(app.log()));
        app.stop();
        verifyStored(app, keptBytes);
        QVERIFY(!QFile::exists(journal));
    }

    // A process killed while it rewrites a stopped recording's kept file as
    // a plain one, as it stores the meeting (a recording stopped before its
    // close's rewrite was done keeps its audio in fragments): the kill
    // strikes as the copy is just created, half written, or written and on
    // the disk but not yet put in the file's place. The file itself is
    // untouched; the next start removes the copy and stores the meeting once
    // (not beside the one the killed process had begun to store), with the
    // kept audio made plain and playing its whole length.
    void killedWhileTheKeptFileWasRewritten_data()
    {
        QTest::addColumn<Rewrite>("moment");
        QTest::newRow("copy just created") << Rewrite::Created;
        QTest::newRow("copy half written") << Rewrite::HalfWritten;
        QTest::newRow("copy written, not yet in place") << Rewrite::Written;
    }
    void killedWhileTheKeptFileWasRewritten()
    {
        QFETCH(Rewrite, moment);
        AppHome app;
        QVERIFY(app.keepAudio());
        const AppHome::Audio audio = app.writeAudio(false, true);
        QVERIFY(!audio.kept.isEmpty());
        const QByteArray keptBytes = bytesOf(audio.kept);
        QVERIFY(keptBytes.contains("moof"));
        const QString copy = audio.kept + QLatin1String(speech::AudioFileWriter::kRewriteSuffix);
        const QString journal = app.writeJournal(audio, false, false);
        QVERIFY(!journal.isEmpty());

        // strace kills the application as it makes the system call of the
        // moment on the copy (before the call does anything): its first
        // write, a write half way through (FFmpeg writes 32 KB at a time),
        // or the rename that puts it in place.
        const QString calls = moment == Rewrite::Written ? QStringLiteral("rename,renameat,renameat2")
                                                         : QStringLiteral("write,writev,pwrite64");
        const qint64 when = moment == Rewrite::HalfWritten ? std::max<qint64>(2, keptBytes.size() / (64 * 1024)) : 1;
        const QStringList strace = QStringLiteral("strace -f -qq -o /dev/null -P").split(u' ')
            << copy << QStringLiteral("-e") << QStringLiteral("trace=") + calls << QStringLiteral("-e")
            << QStringLiteral("inject=%1:signal=KILL:when=%2").arg(calls).arg(when);
        app.start(Build::User, QStringLiteral("offscreen"), {}, strace);
        app.waitForEnd();
        // Killed at the moment: the copy is still there, as far as it got,
        // and the recording lies where it was.
        QVERIFY2(QFileInfo::exists(copy), qPrintable(app.log()));
        const qint64 copied = QFileInfo(copy).size();
        switch (moment) {
        case Rewrite::Created: QCOMPARE(copied, 0); break;
        case Rewrite::HalfWritten:
            QVERIFY2(copied > 0 && copied < keptBytes.size(), qPrintable(QString::number(copied)));
            break;
        case Rewrite::Written: QVERIFY(copied > 0); break;
        }
        QCOMPARE(bytesOf(audio.kept), keptBytes);
        QVERIFY(QFile::exists(journal));

        app.start(Build::User);
        QVERIFY2(QTest::qWaitFor([&] { return app.storedOneWithAudio(); }, kWait), qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(journal), kWait);
        app.stop();
        verifyStored(app, keptBytes);
        const QString rewrites = QStringLiteral("*") + QLatin1String(speech::AudioFileWriter::kRewriteSuffix);
        QVERIFY2(app.files(app.working(), rewrites).isEmpty(),
                 qPrintable(app.files(app.working(), QStringLiteral("*")).join(u' ')));
        QVERIFY2(app.files(app.meetings(), rewrites).isEmpty(),
                 qPrintable(app.files(app.meetings(), QStringLiteral("*")).join(u' ')));
    }

    // The application records a call (a program named like a meeting
    // application holds the microphone, espeak-ng speaks into it) and is
    // killed while it records. What it captured up to a second or two before
    // the kill plays after the next start: the kept audio decodes to within
    // two seconds of the analysis audio written until the kill, and the
    // recording is kept, listed, with both.
    void killedWhileRecordingKeepsPlayableAudio()
    {
        AppHome app;
        RecordedCall call;
        call.start(app);
        if (QTest::currentTestFailed())
            return;

        // Recording: its audio files grow; it is killed some seconds in.
        const AppHome::Audio audio = recordingAudio(app, 9'000);
        QVERIFY2(!audio.analysis.isEmpty(), qPrintable(app.log()));
        const QString &analysis = audio.analysis;
        const QString &kept = audio.kept;
        QVERIFY2(app.running(), qPrintable(app.log()));
        app.signal(SIGKILL);
        app.waitForEnd();
        const qint64 capturedMs = (QFileInfo(analysis).size() - 44) / 32;
        QVERIFY(capturedMs >= 9'000);
        call.end();

        // The next start: the recording is kept,
        // whole, waiting; its kept audio plays to within two seconds of the kill.
        app.start(Build::User);
        QVERIFY2(app.waitForLog(kKept), qPrintable(app.log()));
        app.stop();
        QVERIFY(app.log().contains(QStringLiteral("It holds ")));
        QCOMPARE(app.files(app.unsaved(), QStringLiteral("*.recording.json")).size(), 1);
        QVERIFY(QFile::exists(analysis));
        const std::optional<qint64> played = playedMs(kept);
        QVERIFY2(played, "the kept audio cannot be opened");
        qInfo("killed %lld ms into the recording; the kept audio plays %lld ms", capturedMs, *played);

        QVERIFY2(
            *played >= capturedMs - 2'000,
            qPrintable(QStringLiteral("the kept audio plays %1 ms of %2 ms captured").arg(*played).arg(capturedMs)));
        QVERIFY(app.storedMeetings().isEmpty());
    }

    // The disk of the working audio fills while a call is recorded, and room
    // comes back before the call ends, or only after it ended (the audio
    // held in memory was once dropped at the end). The user is told the
    // audio waits in memory (and, at the end, that it still waits), then
    // that it was written in full; the recording is kept with audio that
    // plays its whole length, the part heard while the disk was full
    // included (a whole utterance of it). A quit while the audio waits asks
    // first, and goes on by itself once room has let the audio be written;
    // the system's end of the application keeps what the disk takes. Either
    // way the next start tells the length its files hold.
    //
    // What the system's end lets go is told: at the close, and at the next
    // start, how much of how much the files keep, that the rest could not
    // be kept (the disk was full), and which part of the call has no
    // transcript; a window past the written audio's end is never counted
    // as transcribed, and nothing is said to be whole or transcribed in
    // full. While the quit's question is open during the call, it says
    // what waits as the call goes on.
    void diskFullWhileRecordingLosesNothing_data()
    {
        QTest::addColumn<DiskFullEnd>("end");
        QTest::addColumn<bool>("model");
        QTest::newRow("room before the call ends") << DiskFullEnd::RoomBeforeTheEnd << false;
        QTest::newRow("still full when the call ends") << DiskFullEnd::RoomAfterTheEnd << false;
        QTest::newRow("tray Quit while the audio waits, then room") << DiskFullEnd::QuitWhileItWaits << false;
        QTest::newRow("ended by the system during the call") << DiskFullEnd::EndedByTheSystem << false;
        QTest::newRow("ended by the system during the call, model") << DiskFullEnd::EndedByTheSystem << true;
        QTest::newRow("tray Quit during the call, then ended by the system") << DiskFullEnd::EndedWhileAsked << false;
        QTest::newRow("ended by the system after the call") << DiskFullEnd::EndedAfterTheCall << false;
    }
    void diskFullWhileRecordingLosesNothing()
    {
        QFETCH(DiskFullEnd, end);
        QFETCH(bool, model);
        const bool endedBySystem = end == DiskFullEnd::EndedByTheSystem || end == DiskFullEnd::EndedWhileAsked
            || end == DiskFullEnd::EndedAfterTheCall;
        AppHome app;
        if (model)
            QVERIFY(app.installModel());
        QVERIFY(app.mountSmallDisk(app.working(), 16 * 1024 * 1024));
        TrayHost tray;
        QVERIFY2(tray.listen(), "the tray host could not take its name on the session bus");
        NotificationHost notifications;
        QVERIFY2(notifications.listen(), "the notification server could not take its name on the session bus");
        const auto told = [&](const QString &text) {
            return QTest::qWaitFor([&] { return notifications.shown().join(u'\n').contains(text) || !app.running(); },
                                   kWait)
                && notifications.shown().join(u'\n').contains(text);
        };
        RecordedCall call;
        call.start(app, QStringLiteral("xcb"));
        if (QTest::currentTestFailed())
            return;
        const AppHome::Audio audio = recordingAudio(app, 2'000);
        QVERIFY2(!audio.analysis.isEmpty() && app.running(), qPrintable(app.log()));

        // Another program fills the disk to its last byte.
        QVERIFY(app.fillSmallDisk(0));
        QVERIFY2(told(QStringLiteral("Disk full: The disk is full: the recording goes on, and its audio waits in "
                                     "memory (up to 5 minutes) until there is room.")),
                 qPrintable(notifications.shown().join(u'\n') + app.log()));
        // A whole utterance is heard while nothing can be written.
        const qint64 heldFrom = QFileInfo(audio.analysis).size();
        const int spoken = call.spoken();
        QVERIFY2(QTest::qWaitFor([&] { return call.spoken() >= spoken + 2 || !app.running(); }, kWait),
                 qPrintable(app.log()));
        QCOMPARE(QFileInfo(audio.analysis).size(), heldFrom);

        const QString roomAgain
            = QStringLiteral("Disk space: There is room again: the recording's audio was written in full.");
        if (end == DiskFullEnd::RoomBeforeTheEnd) {
            app.freeSmallDisk();
            QVERIFY2(told(roomAgain), qPrintable(notifications.shown().join(u'\n') + app.log()));
            call.end();
            QVERIFY2(app.waitForLog(kHandedOver), qPrintable(app.log()));
        } else if (end == DiskFullEnd::EndedByTheSystem) {
            // Two utterances more: long enough to be kept as a meeting.
            QVERIFY2(QTest::qWaitFor([&] { return call.spoken() >= spoken + 4 || !app.running(); }, kWait),
                     qPrintable(app.log()));
            app.signal(SIGTERM);
            app.waitForEnd();
            call.end();
        } else if (end == DiskFullEnd::EndedWhileAsked) {
            // Quit asks during the call; the call goes on, and so does what
            // the question says (it once kept its first figure).
            QVERIFY(tray.click(QStringLiteral("Quit Parleyhound")));
            QVERIFY2(app.waitForLog(kQuitQuestion), qPrintable(app.log()));
            const QRegularExpression figure(QStringLiteral("ORVO a quit would lose (\\d+) s of audio"));
            const auto lastFigure = [&] {
                qint64 last = -1;
                for (auto it = figure.globalMatch(app.log()); it.hasNext();)
                    last = it.next().captured(1).toLongLong();
                return last;
            };
            const qint64 asked = lastFigure();
            QVERIFY2(asked > 0, qPrintable(app.log()));
            QVERIFY2(QTest::qWaitFor([&] { return lastFigure() >= asked + 5 || !app.running(); }, kWait),
                     qPrintable(app.log()));
            QVERIFY(app.running());
            qInfo("the question said %lld s, then %lld s as the call went on", asked, lastFigure());
            app.signal(SIGTERM);
            app.waitForEnd();
            call.end();
        } else {
            // The call ends on the full disk: the recording stops, its audio
            // still waits, and the user is told so.
            call.end();
            QVERIFY2(app.waitForLog(kHandedOver), qPrintable(app.log()));
            QVERIFY2(told(QStringLiteral("Disk full: The disk is full: the recording has stopped, and its audio "
                                         "waits in memory until there is room.")),
                     qPrintable(notifications.shown().join(u'\n') + app.log()));
            QCOMPARE(QFileInfo(audio.analysis).size(), heldFrom);
            QVERIFY(!notifications.shown().join(u'\n').contains(roomAgain));
            if (end == DiskFullEnd::QuitWhileItWaits) {
                // Quit asks first, and the application stays.
                QVERIFY(tray.click(QStringLiteral("Quit Parleyhound")));
                QVERIFY2(app.waitForLog(kQuitQuestion), qPrintable(app.log()));
                QVERIFY(app.running());
                QVERIFY2(
                    QRegularExpression(QStringLiteral("is full: \\d+ s") + QRegularExpression::escape(kQuitQuestion))
                        .match(app.log())
                        .hasMatch(),
                    qPrintable(app.log()));
                // Room while it is open: the audio is written, and the quit
                // goes on by itself.
                app.freeSmallDisk();
                app.waitForEnd();
                QVERIFY2(app.endedCleanly(), qPrintable(app.log()));
            } else if (end == DiskFullEnd::EndedAfterTheCall) {
                app.signal(SIGTERM);
                app.waitForEnd();
            } else {
                app.freeSmallDisk();
                QVERIFY2(told(roomAgain), qPrintable(notifications.shown().join(u'\n') + app.log()));
            }
        }
        app.stop();
        const QString shown = notifications.shown().join(u'\n');
        QVERIFY2(!shown.contains(QStringLiteral("silence stands in its place")), qPrintable(shown));
        if (!endedBySystem)
            QVERIFY2(!shown.contains(QStringLiteral("could not be kept")), qPrintable(shown));

        // The recording is kept with both files; each plays as long as the
        // recording lasted, or, ended by the system on the full disk, as
        // long as what was written before the disk was full.
        QCOMPARE(app.files(app.unsaved(), QStringLiteral("*.recording.json")).size(), 1);
        const QRegularExpressionMatch lasted
            = QRegularExpression(kHandedOver + QStringLiteral(" — .* (\\d+) s\n")).match(app.log());
        QVERIFY2(lasted.hasMatch(), qPrintable(app.log()));
        const qint64 lastedMs = lasted.captured(1).toLongLong() * 1000;
        const std::optional<qint64> analysed = playedMs(audio.analysis);
        const std::optional<qint64> kept = playedMs(audio.kept);
        QVERIFY(analysed && kept);
        const qint64 writtenMs = (heldFrom - 44) / 32;
        qInfo("the recording lasted %lld ms, %lld ms written before the disk was full; the analysis audio plays "
              "%lld ms, the kept audio %lld ms",
              lastedMs, writtenMs, *analysed, *kept);
        if (endedBySystem) {
            QVERIFY2(*kept <= writtenMs + 2'000 && lastedMs > writtenMs + 5'000,
                     qPrintable(QStringLiteral("%1 ms of %2 ms").arg(*kept).arg(lastedMs)));
        } else {
            QVERIFY2(*analysed >= lastedMs - 2'000 && *kept >= lastedMs - 2'000,
                     qPrintable(QStringLiteral("%1 ms and %2 ms of %3 ms").arg(*analysed).arg(*kept).arg(lastedMs)));
            verifyPlayerReads(audio.kept, *kept);
        }
        if (end == DiskFullEnd::RoomBeforeTheEnd || end == DiskFullEnd::RoomAfterTheEnd)
            return;

        // The next start tells the recording as kept, with the length its
        // kept audio plays, not the length it was recorded for, and, when
        // the system's end let the rest go, of how much, and which part of
        // the call has no transcript.
        app.freeSmallDisk();
        const qsizetype before = notifications.shown().size();
        app.start(model ? Build::WithTestModel : Build::User, QStringLiteral("xcb"));
        const QString lengths = QStringLiteral("(?:(\\d+) min )?(\\d+) s");
        const QRegularExpression holds(
            endedBySystem
                ? QStringLiteral("It (?:holds|held) only the first %1 of the recording's %1 of audio(?:, kept with "
                                 "it)?: the disk was full when Parleyhound closed, and the rest could not be kept\\. "
                                 "(?:The call from %1 "
                                 "on has no transcript\\.|(What was said after that is in the transcript, made "
                                 "while the call went on\\.))")
                      .arg(lengths)
                : QStringLiteral("It holds %1 of audio, kept with it").arg(lengths));
        const auto toldAtStart = [&] {
            return notifications.shown().mid(before).join(u'\n');
        };
        QVERIFY2(QTest::qWaitFor([&] { return holds.match(toldAtStart()).hasMatch() || !app.running(); }, kWait),
                 qPrintable(notifications.shown().join(u'\n') + app.log()));
        app.stop();
        const QRegularExpressionMatch length = holds.match(toldAtStart());
        QVERIFY(length.hasMatch());
        qInfo().noquote() << "told at the next start:" << length.captured(0);
        const auto ms = [&](int at) {
            return (length.captured(at).toLongLong() * 60 + length.captured(at + 1).toLongLong()) * 1000;
        };
        const qint64 toldMs = ms(1);
        qInfo("the next start tells %lld ms of audio; the kept audio plays %lld ms", toldMs, *kept);
        QVERIFY2(std::abs(toldMs - *kept) <= 2'000,
                 qPrintable(QStringLiteral("told %1 ms for %2 ms").arg(toldMs).arg(*kept)));
        if (!endedBySystem)
            return;
        // Of how much, and from where the call has no transcript: without
        // a model no window was transcribed, so all after the audio kept.
        const qint64 recordedMs = ms(3);
        QVERIFY2(std::abs(recordedMs - lastedMs) <= 2'000,
                 qPrintable(QStringLiteral("told %1 ms recorded for %2 ms").arg(recordedMs).arg(lastedMs)));
        const bool transcribedPast = !length.captured(7).isEmpty();
        if (!model) {
            QVERIFY2(!transcribedPast && ms(5) == toldMs, qPrintable(toldAtStart()));
        } else if (!transcribedPast) {
            QVERIFY2(ms(5) >= toldMs, qPrintable(toldAtStart()));
        }
        // Said at the close too.
        qInfo().noquote() << "told at the close:" << shown.split(u'\n').filter(QStringLiteral("closed")).join(u'\n');
        QVERIFY2(
            shown.contains(QStringLiteral("Disk full: The disk was full when Parleyhound closed: only the first ")),
            qPrintable(shown));
        for (const QString &untrue : {QStringLiteral("whole"), QStringLiteral("in full")})
            QVERIFY2(!notifications.shown().join(u'\n').contains(untrue),
                     qPrintable(notifications.shown().join(u'\n')));
        if (model || end != DiskFullEnd::EndedByTheSystem)
            return;

        // With a model at the next start, what the audio holds is
        // transcribed and the rest is told as lost, never as transcribed.
        QVERIFY(app.installModel());
        const qsizetype beforeModel = notifications.shown().size();
        app.start(Build::WithTestModel, QStringLiteral("xcb"));
        const auto finished = [&] {
            return notifications.shown().mid(beforeModel).join(u'\n');
        };
        QVERIFY2(QTest::qWaitFor(
                     [&] { return finished().contains(QStringLiteral("A kept recording ")) || !app.running(); }, kWait),
                 qPrintable(notifications.shown().join(u'\n') + app.log()));
        app.stop();
        qInfo().noquote() << "told with a model:" << finished();
        QVERIFY2(finished().contains(QStringLiteral("The call from %1 s on has no transcript.").arg(toldMs / 1000)),
                 qPrintable(finished()));
        QVERIFY2(!finished().contains(QStringLiteral("in full")), qPrintable(finished()));
    }

    // Records are data, never paths: a recording's record that is a link
    // out of the folder, or that names another meeting's files, is refused
    // and set aside, and the user told; the file it leads to and the other
    // meeting stay as they were. A record whose times have no milliseconds
    // is read, and its meeting stored, with the other meeting untouched.
    void recordsAreDataNotPaths_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("a journal that is a link") << QStringLiteral("link");
        QTest::newRow("a journal naming another meeting's files") << QStringLiteral("other");
        QTest::newRow("a journal with times in whole seconds") << QStringLiteral("seconds");
        QTest::newRow("a journal whose id is not its name's") << QStringLiteral("id");
    }
    void recordsAreDataNotPaths()
    {
        QFETCH(QString, record);
        AppHome app;
        QVERIFY(app.keepAudio());
        StoredMeeting other;
        QVERIFY(other.write(app));
        const QString outside = app.home(QStringLiteral("Documents/victim.recording.json"));
        const AppHome::Audio audio = app.writeAudio(false);
        QVERIFY(!audio.kept.isEmpty());
        const QByteArray keptBytes = bytesOf(audio.kept);
        QString journal;
        if (record == u"other") {
            journal = app.writeJournal(
                {other.path(QStringLiteral(".analysis.wav")), other.path(QStringLiteral(".json"))}, false, false);
        } else {
            journal = app.writeJournal(audio, false, false);
        }
        QVERIFY(!journal.isEmpty());
        if (record == u"link") {
            QVERIFY(writeBytes(outside, bytesOf(journal)));
            QVERIFY(QFile::remove(journal));
            QVERIFY(QFile::link(outside, journal));
        } else if (record == u"id") {
            // Named after its recording's audio, another id inside.
            const QString named = app.unsaved() + u'/'
                + QFileInfo(audio.kept).completeBaseName().mid(int(qstrlen("orvo-capture-")))
                + QStringLiteral(".recording.json");
            QVERIFY(QFile::rename(journal, named));
            journal = named;
        } else if (record == u"seconds") {
            // Every time as "2026-03-02T09:00:05Z".
            QString text = QString::fromUtf8(bytesOf(journal));
            text.replace(QRegularExpression(QStringLiteral("(T\\d\\d:\\d\\d:\\d\\d)\\.\\d+Z")), QStringLiteral("\\1Z"));
            QVERIFY(!text.contains(QStringLiteral(".000Z")));
            QVERIFY(writeBytes(journal, text.toUtf8()));
        }
        const QByteArray outsideBytes = bytesOf(outside);

        app.start(Build::User);
        if (record == u"seconds") {
            QVERIFY2(QTest::qWaitFor([&] { return app.storedMeetings().size() == 2; }, kWait), qPrintable(app.log()));
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(journal), kWait);
        } else if (record == u"id") {
            // Set aside, and its recording taken up from its own audio: kept,
            // listed, waiting for a speech model to transcribe it whole.
            QVERIFY2(app.waitForLog(QStringLiteral("the recording is transcribed again from its audio")),
                     qPrintable(app.log()));
            QVERIFY2(app.waitForLog(kKept), qPrintable(app.log()));
        } else {
            QVERIFY2(app.waitForLog(QStringLiteral("set aside, untouched")), qPrintable(app.log()));
        }
        app.stop();
        other.verify(app);
        QCOMPARE(bytesOf(outside), outsideBytes);
        if (record == u"seconds") {
            QStringList stored = app.storedMeetings();
            stored.removeIf([&](const QString &text) { return text.contains(recorder::uuidText(other.id)); });
            QCOMPARE(stored.size(), 1);
            for (const QString &line : kSpoken)
                QVERIFY2(stored.first().contains(line), qPrintable(stored.first()));
            QVERIFY(!app.log().contains(QStringLiteral("too little speech")));
            return;
        }
        QCOMPARE(app.storedMeetings().size(), 1);
        QCOMPARE(app.files(app.unsaved(), QStringLiteral("*.unreadable-*")).size(), 1);
        // Only the record of a recording taken up again from its audio.
        QCOMPARE(app.files(app.unsaved(), QStringLiteral("*.json")),
                 record == u"id" ? QStringList {QFileInfo(journal).fileName()} : QStringList());
        if (record == u"link")
            QVERIFY(QFileInfo(app.unsaved() + u'/' + app.files(app.unsaved(), QStringLiteral("*.unreadable-*")).first())
                        .isSymLink());
        // The recording's own audio is where it was.
        QCOMPARE(bytesOf(audio.kept), keptBytes);
    }

    // Records among the unsaved meetings that name files outside the
    // application's folders, or cannot be read at all: refused and set
    // aside; the files they name are neither moved, changed nor removed.
    void hostileRecordsAreRefused()
    {
        AppHome app;
        QVERIFY(app.keepAudio());
        const QString outside = app.home(QStringLiteral("Documents"));
        const QStringList canaries {outside + QStringLiteral("/interview.m4a"), outside + QStringLiteral("/notes.wav"),
                                    outside + QStringLiteral("/thesis.m4a")};
        for (const QString &canary : canaries)
            QVERIFY(writeBytes(canary, "the user's own " + canary.toUtf8()));
        // A working-audio name that is a link out of the folder.
        QDir().mkpath(app.working());
        const QString link = app.working() + QStringLiteral("/orvo-capture-LINK.m4a");
        QVERIFY(QFile::link(canaries.at(2), link));

        const auto meeting = recorder::OrvoMeeting::make(
            QUuid::createUuid(), kStarted, kStarted.addSecs(kSeconds), kSeconds, QStringLiteral("Zoom"),
            {TranscriptLine::make(Speaker::Them, kSpoken.first(), kStarted, 0, 4'000)});
        const Json unsaved {{"meeting", meeting.toJson()},
                            {"keptAudio", canaries.at(0).toStdString()},
                            {"analysisAudio", canaries.at(1).toStdString()}};
        QVERIFY(writeBytes(app.unsaved() + u'/' + recorder::uuidText(meeting.id) + QStringLiteral(".json"),
                           QByteArray::fromStdString(unsaved.dump())));
        const AppHome::Audio audio {canaries.at(1), link};
        QVERIFY(!app.writeJournal(audio, false).isEmpty());
        QVERIFY(writeBytes(app.unsaved() + QStringLiteral("/truncated.recording.json"), "{\"recording\": {\"id\": \""));
        QVERIFY(writeBytes(app.unsaved() + QStringLiteral("/nested.json"), "{\"recording\": [[[[[]]]]]}"));

        app.start(Build::User);
        QVERIFY2(QTest::qWaitFor([&] { return app.files(app.unsaved(), QStringLiteral("*.json")).isEmpty(); }, kWait),
                 qPrintable(app.log() + app.files(app.unsaved(), QStringLiteral("*")).join(u' ')));
        app.stop();
        QCOMPARE(app.files(app.unsaved(), QStringLiteral("*.unreadable-*")).size(), 4);
        for (const QString &canary : canaries)
            QCOMPARE(bytesOf(canary), "the user's own " + canary.toUtf8());
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(app.storedMeetings().isEmpty());
        QVERIFY(app.files(app.meetings(), QStringLiteral("*.m4a")).isEmpty());
        QVERIFY(app.log().contains(QStringLiteral("Refused a path outside the application's folders")));
    }
};

QTEST_GUILESS_MAIN(TestRecorderFaults)
#include "tst_recorderfaults.moc"
