// Dictation as the user meets it, on the test services' X server and
// PulseAudio: the switch arms the application's desktop dictation (hotkey,
// display, sounds, pasting) over the hosted route of the signed-in session
// against the devserver; F5 is held with xdotool while espeak-ng speaks into
// the fake microphone, and on release the devserver's transcript lands in
// the paste fixture, a separate application. The devserver answers sound
// with the transcript and silence with nothing, and the test checks the
// uploaded recording's length and loudness, so the microphone path is the
// one under test.

#include "capture/PulseTestTools.h"
#include "core/AppConfig.h"
#include "core/SessionFixture.h"
#include "devserver/DictationCloudRoutes.h"
#include "dictation/AudioRecorder.h"
#include "dictation/DesktopDictation.h"
#include "dictation/MirelSession.h"
#include "dictation/PreferencesStore.h"
#include "dictation/TranscriptionRoutes.h"
#include "dictation/TranscriptionService.h"
#include "PasteFixture.h"
#include "platform/audio/AudioServer.h"
#include "platform/x11/ActiveWindow.h"

#include <QGuiApplication>
#include <QQmlEngineExtensionPlugin>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <cmath>

Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DictationPlugin)

using namespace ph::dictation;
using ph::devserver::DictationCloudRoutes;
using ph::platform::UserDefaults;
using ph::platform::audio::AudioServer;

namespace {

// The recorder's 0.3 s (16 kHz, 16-bit mono) after the player ends: the last
// of the speech is in by then.
constexpr qint64 kTailBytes = AudioRecorder::kTargetRate * 2 * 3 / 10;

void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

// The seconds of sound in a mono 16-bit WAV file.
double wavSeconds(const QByteArray &file)
{
    if (file.size() < 44)
        return 0;
    const quint32 rate = qFromLittleEndian<quint32>(file.constData() + 24);
    return rate == 0 ? 0 : double(file.size() - 44) / (2.0 * rate);
}

} // namespace

class TestDictationDesktop : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(ph::test::pulseAvailable(), ph::test::kServicesHint);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty(),
                 "espeak-ng is missing: install it (tools/debian-packages.txt)");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                 "xdotool is missing: install it (tools/debian-packages.txt)");
        QTRY_VERIFY_WITH_TIMEOUT(AudioServer::shared().state().connected, 10'000);
        QTRY_VERIFY_WITH_TIMEOUT(AudioServer::shared().state().source(QStringLiteral("ph_mic")), 10'000);
    }

    void heldF5DictatesIntoTheWindowUnderIt()
    {
        ph::test::SessionFixture f;
        f.signIn();
        // Every address is the devserver's, as in `make run`.
        ph::AppConfig::setInfoDictionary(
            nlohmann::json {{"DEVELOPMENT_BACKEND_URL", f.server.baseUrl().toString().toStdString()}});
        auto resetConfig = qScopeGuard([] { ph::AppConfig::resetInfoDictionary(); });
        DictationCloudRoutes &cloud = f.backend.dictationCloud();
        cloud.transcript = QStringLiteral("Book the follow-up call with the buyer.");

        PreferencesStore preferences(f.defaults);
        preferences.setApiProvider(APIProvider::Hosted);
        APIKeyStore keys(*f.keychain, f.defaults);
        ModeController modes(f.defaults);
        TranscriptionRoutes::Dependencies routeDeps;
        routeDeps.preferences = &preferences;
        routeDeps.keys = &keys;
        routeDeps.modes = &modes;
        routeDeps.session = &f.auth;
        TranscriptionRoutes routes(routeDeps);
        QVERIFY(routes.hasRoute(APIProvider::Hosted));

        DesktopDictation desktop({&preferences, &routes, nullptr, {}});
        MirelSession &session = desktop.session();
        session.followSwitch();
        QVERIFY(!session.isArmed());
        preferences.setMirelEnabled(true);
        QVERIFY(session.isArmed());
        QVERIFY(session.registrationOK());

        PasteFixture field({});
        const quint32 window = field.window();
        QVERIFY(window != 0);
        auto windows = ph::platform::x11::ActiveWindow::create();
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto active = windows->active();
                return active && active->id == window;
            },
            5000));

        const QString speech
            = ph::test::speechFile(m_dir, QStringLiteral("Please book the follow up call with the buyer."));
        QFile speechFile(speech);
        QVERIFY(speechFile.open(QIODevice::ReadOnly));
        const double spokenSeconds = wavSeconds(speechFile.readAll());
        QVERIFY(spokenSeconds > 1.0);

        xdotool({QStringLiteral("keydown"), QStringLiteral("F5")});
        auto release = qScopeGuard([] { QProcess::execute(QStringLiteral("xdotool"), {"keyup", "F5"}); });
        DictationCoordinator *coordinator = session.coordinator();
        QVERIFY(coordinator);
        QTRY_VERIFY_WITH_TIMEOUT(coordinator->isInFlight(), 10'000);
        QVERIFY(QTest::qWaitFor([&] { return coordinator->recorder().bytesRecorded() > 0; }, 5'000));
        QVERIFY(ph::test::playToTheEnd(
            speech, QStringLiteral("ph_mic_feed"), [&] { return coordinator->recorder().bytesRecorded(); },
            kTailBytes));
        release.dismiss();
        xdotool({QStringLiteral("keyup"), QStringLiteral("F5")});

        QTRY_COMPARE_WITH_TIMEOUT(field.text(), cloud.transcript, 30'000);
        QCOMPARE(cloud.speechRequests(), 1);
        // The upload holds the whole utterance, and it is loud: the
        // microphone's sound, not silence.
        const DictationCloudRoutes::Upload &upload = cloud.lastUpload();
        QVERIFY2(wavSeconds(upload.file) >= spokenSeconds,
                 qPrintable(
                     QStringLiteral("%1 s uploaded for %2 s spoken").arg(wavSeconds(upload.file)).arg(spokenSeconds)));
        QVERIFY2(upload.rms >= cloud.loudRms, qPrintable(QString::number(upload.rms)));
        // The request carried the signed-in session.
        const auto requests = f.server.requestsTo(
            DictationCloudRoutes::path(DictationCloudRoutes::Service::Hosted, DictationCloudRoutes::Endpoint::Speech));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("authorization"), "Bearer " + f.auth.accessToken().value().toUtf8());
        QVERIFY(!coordinator->isInFlight());

        // Switched off: F5 is the window's own key again.
        preferences.setMirelEnabled(false);
        QVERIFY(!session.isArmed());
        xdotool({QStringLiteral("key"), QStringLiteral("F5")});
        QTest::qWait(200);
        QCOMPARE(cloud.speechRequests(), 1);
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestDictationDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dictationdesktop.moc"
