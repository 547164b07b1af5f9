// A window that comes without the user's action leaves the keyboard where
// the user types, on the test services' X server and its window manager: a
// terminal holds the focus while a scheduled update check finds a newer
// release, and the main window (open behind the terminal, or closed) takes
// the alert without being raised or given the keyboard, marked as wanting
// attention; keys typed then land in the terminal. A check the user asked
// for still brings the window to the front with the keyboard.

#include "dashboard/AppFixture.h"
#include "support/QuickItems.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "app/TrayIcon.h"
#include "core/Clock.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace ph;
using namespace std::chrono_literals;
using ph::test::AppFixture;

namespace {

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

xcb_atom_t atom(const char *name)
{
    xcb_connection_t *x = connection();
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(qstrlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property (window ids, atoms, cardinals).
QList<quint32> values(xcb_window_t window, const char *property)
{
    xcb_connection_t *x = connection();
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, atom(property), XCB_ATOM_ANY, 0, 1024), nullptr),
        &std::free);
    QList<quint32> found;
    if (!reply || reply->format != 32)
        return found;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
        found.append(data[i]);
    return found;
}

xcb_window_t activeWindow()
{
    return values(rootWindow(), "_NET_ACTIVE_WINDOW").value(0, XCB_WINDOW_NONE);
}

// The window that takes the keys now, as the X server has it.
xcb_window_t inputFocus()
{
    xcb_connection_t *x = connection();
    const Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr),
                                                   &std::free);
    return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
}

// `window` or a window inside it.
bool within(xcb_window_t window, xcb_window_t top)
{
    xcb_connection_t *x = connection();
    while (window != XCB_WINDOW_NONE && window != top) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr),
                                                 &std::free);
        if (!tree || tree->parent == tree->root)
            return false;
        window = tree->parent;
    }
    return window == top;
}

bool viewable(xcb_window_t window)
{
    xcb_connection_t *x = connection();
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr), &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Once the window manager answers a request sent now, it has handled all
// that reached it before (our windows' mapping, raising and activation
// requests): it answers _NET_REQUEST_FRAME_EXTENTS for a window of ours by
// setting _NET_FRAME_EXTENTS on it. The requests go on the toolkit's own
// connection, after everything it sent.
bool windowManagerCaughtUp()
{
    xcb_connection_t *x = connection();
    const xcb_window_t probe = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, probe, rootWindow(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(x, 0, rootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(x);
    const bool answered = QTest::qWaitFor([&] { return !values(probe, "_NET_FRAME_EXTENTS").isEmpty(); }, 10'000);
    xcb_destroy_window(x, probe);
    xcb_flush(x);
    return answered;
}

// xdotool's output, none when it failed; bounded, so a window that never
// comes fails the test instead of holding the X server.
std::optional<QByteArray> xdotool(const QStringList &arguments)
{
    static const QString program = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(15'000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// Another application the user types in: an xterm whose shell line reads
// what is typed into a file, a line at a time.
class Terminal
{
public:
    Terminal()
        : m_title(QStringLiteral("Typing here %1").arg(++s_made)) // never an earlier case's window
    {
        m_process.start(QStringLiteral("xterm"),
                        {QStringLiteral("-T"), m_title, QStringLiteral("-e"), QStringLiteral("sh"),
                         QStringLiteral("-c"), QStringLiteral("exec cat > \"$0\""), typedFile()});
        const auto found
            = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"), m_title});
        if (found)
            m_window = xcb_window_t(found->trimmed().split('\n').constFirst().toULong());
    }
    ~Terminal()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    xcb_window_t window() const { return m_window; }
    // The user clicks into it: the window manager gives it the focus.
    bool activate() const
    {
        return xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(m_window)})
            && QTest::qWaitFor([this] { return holdsTheKeys(); }, 10'000);
    }
    bool holdsTheKeys() const { return activeWindow() == m_window && within(inputFocus(), m_window); }
    // What reached its shell line.
    QByteArray typed() const
    {
        QFile file(typedFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    static inline int s_made = 0;
    QString typedFile() const { return m_folder.filePath(QStringLiteral("typed")); }

    QString m_title;
    QTemporaryDir m_folder;
    QProcess m_process;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

} // namespace

class TestUnaskedWindow : public QObject
{
    Q_OBJECT

    // The clock of every timed rule, the update checks' among them: the
    // shared updater takes it when the first application is made and keeps
    // it for the rest of the run, so it is never deleted.
    ManualClock *m_clock = new ManualClock(QDateTime::currentDateTimeUtc());

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty());
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty());
        Clock::setShared(m_clock);
    }

    void aNewerReleaseWaitsForTheUser_data()
    {
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("windowClosed");
        QTest::newRow("scheduled, the window open behind the terminal") << false << false;
        QTest::newRow("scheduled, the window closed") << false << true;
        QTest::newRow("asked from the menu, the window closed") << true << true;
    }

    void aNewerReleaseWaitsForTheUser()
    {
        QFETCH(bool, asked);
        QFETCH(bool, windowClosed);
        AppFixture fixture; // its feed names a newer release
        app::Application::Options options;
        options.systemTray = true;
        app::Application app(options, &fixture.auth);
        QVERIFY(app.launch() && app.start());
        QQuickWindow *main = app.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        if (windowClosed) {
            const auto closedId = xcb_window_t(main->winId());
            main->close();
            QTRY_VERIFY(!viewable(closedId));
        }

        Terminal terminal;
        QVERIFY(terminal.window() != XCB_WINDOW_NONE);
        QVERIFY(terminal.activate());
        QTRY_VERIFY(!main->isActive()); // as the application knows it

        app::UpdateAlert *alert = app.trayIcon()->updateAlert();
        if (asked) {
            auto *check = app.trayIcon()->menu()->findChild<QAction *>(QStringLiteral("checkForUpdatesAction"));
            QVERIFY(check);
            QTRY_VERIFY(check->isEnabled());
            check->trigger();
        } else {
            // Past the first check after a start (five minutes), or the daily
            // one after an earlier case's check.
            m_clock->advance(25h);
        }
        QTRY_VERIFY_WITH_TIMEOUT(alert->isOpen(), 15'000);
        QCOMPARE(alert->text(), QStringLiteral("Parleyhound 0.2.0 is available"));
        // A closed window comes back as another X window.
        const auto mainId = xcb_window_t(main->winId());
        QTRY_VERIFY(viewable(mainId));
        QTRY_VERIFY(main->isExposed());
        QTRY_VERIFY(ph::test::findVisibleItem(main->contentItem(), QStringLiteral("updateAlertMessage")));
        QVERIFY(windowManagerCaughtUp());

        if (asked) {
            // The user's own request: the window comes forward with the keyboard.
            QVERIFY(QTest::qWaitForWindowActive(main, 10'000));
            QTRY_VERIFY(within(inputFocus(), mainId));
            return;
        }
        QVERIFY2(terminal.holdsTheKeys(), "the alert's window took the focus from the terminal");
        // Below the terminal in the stacking order (bottom first), not raised
        // over it; marked for the user to come to.
        const QList<quint32> stacking = values(rootWindow(), "_NET_CLIENT_LIST_STACKING");
        QVERIFY(stacking.contains(mainId));
        QVERIFY2(stacking.indexOf(mainId) < stacking.indexOf(terminal.window()), "the alert's window was raised");
        QTRY_VERIFY(values(mainId, "_NET_WM_STATE").contains(atom("_NET_WM_STATE_DEMANDS_ATTENTION")));

        // What the user goes on typing stays in the terminal.
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("still typing here\n")}));
        QTRY_COMPARE(terminal.typed(), QByteArray("still typing here\n"));
        QVERIFY(!main->isActive());
        QVERIFY(alert->isOpen());
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestUnaskedWindow)
#include "tst_unaskedwindow.moc"
