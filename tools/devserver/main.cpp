// parleyhound-devserver: the development backend on 127.0.0.1, for running
// the application without the real backend.
//
//   parleyhound-devserver [--port N] [--demo-onboarding completed|not_started|step_three] [--calls N]
//                         [--sessions FILE] [--speech-model FILE]
//
// Prints "listening <url>" once it accepts connections, then the demo
// account's e-mail and password, which `make run` can sign in with. What the
// backend would e-mail (a reset link to open, a sign-up code) is printed as
// it happens.

#include "devserver/Backend.h"
#include "devserver/CallsRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/LiveCoachService.h"
#include "devserver/LogoRoutes.h"
#include "devserver/ModelFixtures.h"
#include "devserver/SignInRoutes.h"
#include "devserver/SpeechModelRoutes.h"
#include "devserver/TranscriptionRoutes.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("parleyhound-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Parleyhound development backend"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
    const QCommandLineOption demoOnboardingOption(
        QStringLiteral("demo-onboarding"),
        QStringLiteral("The demo account's onboarding status: completed, not_started or step_three."),
        QStringLiteral("status"), QStringLiteral("completed"));
    parser.addOption(demoOnboardingOption);
    const QCommandLineOption callsOption(
        QStringLiteral("calls"), QStringLiteral("Serve this many generated team calls (0: the fixed sample call)."),
        QStringLiteral("count"), QStringLiteral("0"));
    parser.addOption(callsOption);
    const QCommandLineOption sessionsOption(QStringLiteral("sessions"),
                                            QStringLiteral("Keep the sign-in sessions in this file across restarts."),
                                            QStringLiteral("file"));
    parser.addOption(sessionsOption);
    const QCommandLineOption speechModelOption(
        QStringLiteral("speech-model"),
        QStringLiteral("Serve this whisper model file under /models/ (in place of the model host)."),
        QStringLiteral("file"));
    parser.addOption(speechModelOption);
    const QCommandLineOption sampleLogosOption(
        QStringLiteral("sample-logos"),
        QStringLiteral("Answer company logos and favicons with sample pictures (a dot on a colour) instead of "
                       "not found, which shows the application's letter tiles."));
    parser.addOption(sampleLogosOption);
    parser.process(app);

    ph::devserver::DevServer server;
    server.route("GET", QStringLiteral("/health"), ph::devserver::Reply::json(200, R"({"status":"ok"})"));
    ph::devserver::serveModelFixtures(server);
    if (parser.isSet(speechModelOption))
        ph::devserver::serveSpeechModels(server, parser.value(speechModelOption));
    // The generated calls in front of the fixtures' one.
    std::unique_ptr<ph::devserver::CallsRoutes> calls;
    if (const int count = parser.value(callsOption).toInt(); count > 0)
        calls = std::make_unique<ph::devserver::CallsRoutes>(server, count);
    // The live-coach service next: its session routes go in front of the
    // fixtures' ones (the summary of a call that ended here is its own), and
    // its sockets take their paths before the backend's.
    ph::devserver::LiveCoachService liveCoach(server);
    ph::devserver::Backend backend(server);
    if (!parser.isSet(sampleLogosOption))
        ph::devserver::refuseLogos(server);
    if (parser.isSet(sessionsOption) && !backend.keepSessionsIn(parser.value(sessionsOption)))
        std::fprintf(stderr, "parleyhound-devserver: %s holds no sessions; starting without them\n",
                     qPrintable(parser.value(sessionsOption)));
    ph::devserver::answerDictationSessions(liveCoach, backend.transcription());
    const QString demoOnboarding = parser.value(demoOnboardingOption);
    if (!QStringList {QStringLiteral("completed"), QStringLiteral("not_started"), QStringLiteral("step_three")}
             .contains(demoOnboarding)) {
        std::fprintf(stderr, "parleyhound-devserver: --demo-onboarding takes completed, not_started or step_three\n");
        return 2;
    }
    backend.onboarding().setStatus(QString::fromLatin1(ph::devserver::Backend::kDemoEmail), demoOnboarding);
    QObject::connect(
        &backend.signIn(), &ph::devserver::SignInRoutes::resetLinkIssued, [](const QString &email, const QUrl &link) {
            std::printf("password-reset link for %s: %s\n", qPrintable(email), qPrintable(link.toString()));
            std::fflush(stdout);
        });
    QObject::connect(&backend.signIn(), &ph::devserver::SignInRoutes::codeSent,
                     [](const QString &email, const QString &code) {
                         std::printf("verification code for %s: %s\n", qPrintable(email), qPrintable(code));
                         std::fflush(stdout);
                     });
    if (!server.listen(quint16(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "parleyhound-devserver: cannot listen on port %s\n", qPrintable(parser.value(portOption)));
        return 1;
    }
    std::printf("listening %s\n", qPrintable(server.baseUrl().toString()));
    std::printf("demo account: %s / %s\n", ph::devserver::Backend::kDemoEmail, ph::devserver::Backend::kDemoPassword);
    std::fflush(stdout);
    return app.exec();
}
