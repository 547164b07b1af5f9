// Harness launches of the application binary on the test services' X server
// and desktop keyring, with the development backend as its backend: the
// fixture routes' windows are found by the titles the window manager reads
// (_NET_WM_NAME), no route asks the backend anything, a session saved under
// the application's own keyring service is never restored, and a harness
// launch beside a running copy of the application starts no monitoring.

#include "core/AuthManager.h"
#include "devserver/DevServer.h"
#include "platform/Keychain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

using namespace ph;

namespace {

// Passing 0 as only_if_exists makes the server create a missing atom, so XCB_ATOM_NONE comes back
// only when the request itself got no reply.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    // xcb hands replies over as malloc'd memory that the caller frees, hence the deleter. The null
    // error argument drops any error, leaving a null reply as the sole sign of failure.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                                                    &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Every window's _NET_WM_NAME on the display, frames and their clients alike.
QStringList windowTitles()
{
    QStringList titles;
    // Null arguments take the display from this process's DISPLAY, which the launched applications
    // inherit through environment().
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that object still has to be
    // disconnected. The empty list then reads as "no window yet" to a polling caller.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return titles;
    }
    const xcb_atom_t name = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    // A std::function rather than auto, because the lambda has to call itself by name to descend
    // the tree.
    std::function<void(xcb_window_t)> walk = [&](xcb_window_t window) {
        // The length is counted in 32-bit units, so 1024 reads up to 4096 bytes of title. A
        // property of another type than UTF8_STRING comes back with no value and is passed over.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> title(
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, utf8, 0, 1024), nullptr),
            &free);
        if (title && xcb_get_property_value_length(title.get()) > 0)
            titles.append(QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(title.get())),
                                            xcb_get_property_value_length(title.get())));
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &free);
        // A window can be destroyed between being listed by its parent and being queried. Its
        // reply is then null and just that subtree is skipped.
        if (!tree)
            return;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            walk(children[i]);
    };
    // Starts at the root of the display's first screen; further screens are not searched.
    walk(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
    xcb_disconnect(connection);
    return titles;
}

// A token that decodes as a signed-in session for years to come; the
// signature is obviously not one.
QByteArray userToken()
{
    // JWT segments are base64url without padding, so both options are needed for the token to
    // decode.
    const auto part = [](const QByteArray &json) {
        return json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // The text is fixed, so each call gives identical bytes and routeTitles can compare the stored
    // item with a fresh call. The exp claim counts seconds since the epoch: 4102444800 is the
    // start of 2100 in UTC.
    return part(R"({"alg":"HS256","typ":"JWT"})") + '.'
        + part(R"({"sub":"7","email":"seller@example.invalid","exp":4102444800,"user_info":{"email_verified":true}})")
        + ".FAKE";
}

// Turns the keychain's callback style into a plain result by running the event loop until the
// callback arrives. A reported failure and ten seconds without an answer both give false.
bool keychainDone(const std::function<void(platform::Keychain::ChangeDone)> &operation)
{
    std::optional<bool> done;
    operation([&](const platform::Keychain::Changed &result) { done = bool(result); });
    (void)QTest::qWaitFor([&] { return done.has_value(); }, 10'000);
    return done.value_or(false);
}

} // namespace

// The launches share one temporary home, one backend and one keyring item. initTestCase must save
// that item first: with no session to restore, a route that sends nothing would prove nothing.
class HarnessWindowsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Its request log grows over the whole run, so a test has to look only at what was added since
    // its own start.
    devserver::DevServer m_server;

    QProcessEnvironment environment(const QStringList &switches) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // keys() returns a separate list, so removing entries does not disturb the loop. Dropping
        // inherited PH_ variables leaves the switches passed in as the only ones the application
        // sees.
        for (const QString &name : env.keys()) {
            if (name.startsWith(QLatin1String("PH_")))
                env.remove(name);
        }
        for (const char *name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
            env.insert(QString::fromLatin1(name), m_home.filePath(QString::fromLatin1(name)));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        // All three base URLs lead to the one recording server, so a request to any of them shows
        // up in its log.
        const QString backend = m_server.baseUrl().toString();
        for (const char *name : {"API_BASE_URL", "LIVE_COACH_BASE_URL", "LEGACY_SOCKET_BASE_URL"})
            env.insert(QString::fromLatin1(name), backend);
        for (const QString &entry : switches) {
            // Splits at the first equals sign only: "QT_LOGGING_RULES=a.debug=true" gives the name
            // QT_LOGGING_RULES and the value "a.debug=true". Each entry needs an equals sign.
            // These come last, so they override the values set above.
            const qsizetype equals = entry.indexOf(u'=');
            env.insert(entry.left(equals), entry.mid(equals + 1));
        }
        return env;
    }

    static void stop(QProcess &app)
    {
        app.terminate();
        if (!app.waitForFinished(10'000)) {
            app.kill();
            app.waitForFinished();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_server.listen());
        // The user's own sign-in, saved where the application keeps it.
        QVERIFY(keychainDone([](platform::Keychain::ChangeDone done) {
            platform::Keychain::secretService().save(AuthManager::defaultService(), AuthManager::kAccessToken,
                                                     userToken(), nullptr, std::move(done));
        }));
    }

    void cleanupTestCase()
    {
        // The result is ignored, since no later test depends on the item being gone.
        keychainDone([](platform::Keychain::ChangeDone done) {
            platform::Keychain::secretService().remove(AuthManager::defaultService(), AuthManager::kAccessToken,
                                                       nullptr, std::move(done));
        });
    }

    void routeTitles_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::newRow("auth") << "auth"
                              << "Signed-out auth";
        QTest::newRow("contentview-restored") << "contentview-restored"
                                              << "ContentView (routed) 1200x760";
        QTest::newRow("chat") << "chat"
                              << "Chat (chat)";
        QTest::newRow("chat-empty") << "chat-empty"
                                    << "Chat (chat-empty)";
        QTest::newRow("chat-streaming-status") << "chat-streaming-status"
                                               << "Chat (chat-streaming-status)";
        QTest::newRow("orvo-detail") << "orvo-detail"
                                     << "Chat (orvo-detail)";
        QTest::newRow("dashboard-regular") << "dashboard-regular"
                                           << "Full Shell 1200x760";
        QTest::newRow("dashboard-compact-nocal") << "dashboard-compact-nocal"
                                                 << "Full Shell 900x620";
    }

    // With the user signed in under the application's keyring service, a
    // route's launch restores no session (the routed root would otherwise
    // ask the backend for the account) and sends nothing.
    void routeTitles()
    {
        QFETCH(QString, route);
        QFETCH(QString, title);
        // Marks where this route's requests begin; mid(before) below leaves out those of earlier
        // rows.
        const qsizetype before = m_server.requests().size();
        QProcess app;
        app.setProcessEnvironment(environment(
            {QStringLiteral("PH_SURFACE_PREVIEW=1"), QStringLiteral("PH_SURFACE_PREVIEW_FIXTURE=") + route}));
        app.start(QStringLiteral(PH_APP_BINARY), {QStringLiteral("--report-first-frame")});
        QVERIFY(app.waitForStarted());
        QByteArray out;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         // Output is accumulated because "first-frame" may arrive split over two
                         // reads. The title is polled as well, since the frame report and the
                         // window's name reach the test by separate ways. The list's contains()
                         // matches the whole title, not a part.
                         out += app.readAllStandardOutput();
                         return out.contains("first-frame") && windowTitles().contains(title);
                     },
                     60'000),
                 qPrintable(windowTitles().join(QStringLiteral(" | ")) + u'\n'
                            + QString::fromUtf8(app.readAllStandardError())));
        // Time for a restored session's first requests, had there been one.
        QTest::qWait(1500);
        // An application that had exited would also send nothing, so it must still be running for
        // the empty log to count.
        QCOMPARE(app.state(), QProcess::Running);
        stop(app);
        QStringList paths;
        for (const devserver::Request &request : m_server.requests().mid(before))
            paths << QString::fromLatin1(request.method) + u' ' + request.path;
        QVERIFY2(paths.isEmpty(), qPrintable(paths.join(u'\n')));
        // The user's item is still there, untouched.
        std::optional<QByteArray> kept;
        // An unset value means no answer yet. A failed load becomes an empty array, which ends the
        // wait at once and then fails the comparison.
        platform::Keychain::secretService().load(
            AuthManager::defaultService(), AuthManager::kAccessToken, nullptr,
            [&](const platform::Keychain::Loaded &loaded) { kept = loaded ? *loaded : QByteArray(); });
        QVERIFY(QTest::qWaitFor([&] { return kept.has_value(); }, 10'000));
        QCOMPARE(*kept, userToken());
    }

    // The user's copy runs (and arms the recorder's auto-start); a menu-bar
    // probe launched beside it runs, is not handed over, and leaves out
    // everything that watches meetings or writes the user's stores.
    void harnessBesideARunningCopyStartsNoMonitoring()
    {
        // Turns on the debug category so that the launch steps looked for below are written to
        // standard error.
        const QString steps = QStringLiteral("QT_LOGGING_RULES=com.Tarnwick.Mirel.shell.Sequences.debug=true");
        QProcess user;
        user.setProcessEnvironment(environment({steps}));
        user.start(QStringLiteral(PH_APP_BINARY), {QStringLiteral("--report-first-frame")});
        QVERIFY(user.waitForStarted());
        QByteArray userOut;
        QVERIFY(QTest::qWaitFor(
            [&] {
                userOut += user.readAllStandardOutput();
                return userOut.contains("first-frame");
            },
            60'000));
        // Read once, after the first frame, so the checks on the user's copy cover only what it
        // had logged by then.
        const QString userErr = QString::fromUtf8(user.readAllStandardError());

        QProcess probe;
        probe.setProcessEnvironment(environment({steps, QStringLiteral("PH_MENUBAR_PROBE=1")}));
        probe.start(QStringLiteral(PH_APP_BINARY), {});
        // The probe has to end by itself; nothing here stops it.
        QVERIFY(probe.waitForFinished(60'000));
        const QString probeOut = QString::fromUtf8(probe.readAllStandardOutput());
        const QString probeErr = QString::fromUtf8(probe.readAllStandardError());
        // Had the user's copy exited meanwhile, the probe would not have run beside it. The copy
        // is stopped before the log checks, so a failed check does not return with it still
        // running.
        QCOMPARE(user.state(), QProcess::Running);
        stop(user);

        // These two lines must appear here for their absence from the probe's log to mean
        // anything: the same logging rule is set for both launches.
        QVERIFY2(userErr.contains(QLatin1String("OrvoAutoStart armed")), qPrintable(userErr));
        QVERIFY2(userErr.contains(QLatin1String("Launch step meeting-sync")), qPrintable(userErr));

        QCOMPARE(probe.exitCode(), 0);
        QVERIFY2(probeOut.contains(QLatin1String("PROBE total windows=")), qPrintable(probeOut + probeErr));
        QVERIFY(probeErr.contains(QLatin1String("Developer harness launch: running beside any other copy")));
        // The step itself is still logged in the probe; what must be missing is the "OrvoAutoStart
        // armed" line.
        QVERIFY(probeErr.contains(QLatin1String("Launch step recorder-auto-start")));
        for (const char *absent :
             {"already runs", "OrvoAutoStart armed", "Launch step meeting-sync", "Launch step dictation"})
            QVERIFY2(!probeErr.contains(QLatin1String(absent)), absent);
    }
};

// No GUI application is needed here: the windows belong to the child processes, and their titles
// are read over a separate xcb connection.
QTEST_GUILESS_MAIN(HarnessWindowsTest)
#include "tst_harnesswindows.moc"
