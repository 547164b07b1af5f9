// The overlay on the test services' X server (openbox, the accessibility
// bus), armed as a user meets it: the desktop's accessibility is off at
// start and turned on during the run. Then xdotool taps Alt twice over a Qt
// fixture application, the panel shows naming it, a question sends the
// fixture's text as the "screen" block to the development backend; slow taps
// do nothing; an outside click hides an idle panel and leaves a busy one;
// Escape hides it.

#include "ask/AskOverlayController.h"
#include "AskRig.h"
#include "platform/x11/ActiveWindow.h"
#include "platform/x11/RawKeyMonitor.h"
#include "platform/x11/WindowStates.h"
#include "support/AccessibilityBus.h"
#include "workmemory/WorkMemoryAccessibilitySource.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickView>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The answer views of the chat module, which the overlay draws with.
Q_IMPORT_QML_PLUGIN(Parleyhound_ChatPlugin)

using namespace ph;
using namespace ph::ask;
using ph::test::setAccessibilityEnabled;
using ph::test::waitUntil;

namespace {

const QString kFixtureText = QStringLiteral("Northwind renewal: the security review is due on Friday and finance "
                                            "wants a second quote before the quarter closes.");

// xdotool's "--sync" waits for the window manager without end: bounded here,
// so a window that is not found or not activated fails the test instead of
// holding the X server until the suite's time-out.
void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    const bool finished = process.waitForFinished(15000);
    if (!finished)
        process.kill();
    QVERIFY2(finished, qPrintable(QStringLiteral("xdotool did not finish: ") + arguments.join(u' ')));
    QCOMPARE(process.exitCode(), 0);
}

// Two taps of Alt, each `hold` seconds down, `gap` seconds between them.
void doubleAlt(double hold = 0.05, double gap = 0.1)
{
    const QString h = QString::number(hold), g = QString::number(gap);
    xdotool({"keydown", "Alt_L", "sleep", h, "keyup", "Alt_L", "sleep", g, "keydown", "Alt_L", "sleep", h, "keyup",
             "Alt_L"});
}

} // namespace

class AskOverlayDesktopTest : public QObject
{
    Q_OBJECT

    ph::test::SessionFixture m_backend;
    QProcess m_fixture;
    std::unique_ptr<platform::x11::ActiveWindow> m_windows;
    std::unique_ptr<platform::x11::WindowStates> m_states;
    std::unique_ptr<workmemory::WorkMemoryAccessibilitySource> m_source;
    std::unique_ptr<AskOverlayController> m_controller;

    void activateFixture()
    {
        xdotool({"search", "--sync", "--pid", QString::number(m_fixture.processId()), "--name", "Fixture text",
                 "windowactivate", "--sync"});
        QVERIFY(waitUntil([&] {
            const auto active = m_windows->active();
            return active && active->pid == m_fixture.processId();
        }));
    }
    void summon()
    {
        activateFixture();
        doubleAlt();
        QVERIFY(waitUntil([&] { return m_controller->isVisible(); }));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing");
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under tools/test-services");
        QString error;
        QVERIFY2(setAccessibilityEnabled(false, &error), qPrintable(error));
        m_backend.signIn();
        AppConfig::setInfoDictionary(
            {{"API_BASE_URL", m_backend.server.baseUrl().toString().toStdString()}, {"USE_CHAT_STREAMING", false}});

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        m_fixture.setProcessEnvironment(environment);
        m_fixture.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_fixture.start(QStringLiteral(PH_WINDOW_FIXTURE), {QStringLiteral("text"), kFixtureText});
        QElapsedTimer started;
        started.start();
        QByteArray out;
        while (!out.contains("READY") && started.elapsed() < 20000) {
            m_fixture.waitForReadyRead(100);
            out += m_fixture.readAll();
        }
        QVERIFY(out.contains("READY"));

        m_windows = platform::x11::ActiveWindow::create();
        m_states = platform::x11::WindowStates::create();
        m_source = workmemory::WorkMemoryAccessibilitySource::create();
        AskOverlayController::Dependencies deps;
        deps.keys = platform::x11::RawKeyMonitor::create();
        deps.windows = m_windows.get();
        deps.states = m_states.get();
        deps.windowSource = m_source.get();
        deps.localInput = [] {
            return chat::ChatSelectionInput();
        };
        deps.useStreaming = [] {
            return false;
        };
        m_controller = std::make_unique<AskOverlayController>(std::move(deps));
        // Off at start: the double tap is dead.
        m_controller->arm(&m_backend.auth);
        QVERIFY(!m_controller->isArmed());
        // The desktop's switch turned on during the run arms it.
        QVERIFY2(setAccessibilityEnabled(true, &error), qPrintable(error));
        QVERIFY(waitUntil([&] { return m_controller->isArmed(); }));
    }
    void cleanupTestCase()
    {
        m_controller.reset();
        m_fixture.kill();
        m_fixture.waitForFinished(3000);
        AppConfig::resetInfoDictionary();
    }

    // Double Alt over the fixture: the panel, above and on every desktop,
    // names it; the question carries its window's text first.
    void doubleAltReadsTheFixture()
    {
        summon();
        AskOverlayState *state = m_controller->state();
        QVERIFY(state->hasFrontApp());
        QCOMPARE(state->frontApp()->pid, qint32(m_fixture.processId()));
        const quint32 panel = quint32(m_controller->panel()->winId());
        QVERIFY(waitUntil([&] {
            return m_states->states(panel).contains(QString::fromLatin1(platform::x11::WindowStates::kAbove))
                && m_states->isOnAllDesktops(panel);
        }));

        state->setQuestion(QStringLiteral("What is due on Friday?"));
        state->submit();
        QVERIFY(waitUntil([&] { return state->phase() == AskOverlayState::Phase::Answered; }));
        const QList<devserver::Request> asks = m_backend.server.requestsTo(QStringLiteral("/api/chat/"));
        QVERIFY(!asks.isEmpty());
        const Json screen = Json::parse(asks.last().body.toStdString()).at("local_context").at(0);
        QCOMPARE(screen.value("source", std::string()), "screen");
        QCOMPARE(screen.value("source_id", std::string()), "screen-now");
        QVERIFY2(QString::fromStdString(screen.value("text", std::string())).contains(kFixtureText),
                 asks.last().body.constData());

        // Escape in the panel hides it.
        QVERIFY(waitUntil([&] { return m_controller->panel()->isActive(); }));
        xdotool({"key", "Escape"});
        QVERIFY(waitUntil([&] { return !m_controller->isVisible(); }));
    }

    // Taps held too long, or too far apart, show nothing.
    void slowTapsDoNothing()
    {
        activateFixture();
        doubleAlt(0.6, 0.1);
        QTest::qWait(400);
        QVERIFY(!m_controller->isVisible());
        doubleAlt(0.05, 1.0);
        QTest::qWait(400);
        QVERIFY(!m_controller->isVisible());
    }

    // A click outside: ignored while an answer is in progress, hides after.
    void outsideClicks()
    {
        summon();
        m_controller->session()->setBusy(true);
        xdotool({"mousemove", "5", "1070", "click", "1"});
        QTest::qWait(400);
        QVERIFY(m_controller->isVisible());
        m_controller->session()->setBusy(false);
        xdotool({"mousemove", "5", "1070", "click", "1"});
        QVERIFY(waitUntil([&] { return !m_controller->isVisible(); }));
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    AskOverlayDesktopTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_askoverlaydesktop.moc"
