/*
 * Checks the choice between software and OpenGL drawing, and the probes that supply its inputs.
 * The choice is tested as a table: each row fills a DrawingSupport and an environment of its own
 * for prefersSoftwareScene, so the host's graphics set-up does not enter. The probes are tested
 * apart from it, for device nodes on a temporary folder and for extensions on the X server that
 * DISPLAY names.
 */
#include "platform/SceneBackend.h"
#include "platform/x11/DirectRendering.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

using ph::platform::DrawingSupport;

class TestSceneBackend : public QObject
{
    Q_OBJECT

private slots:
    void choosesTheSoftwareRendererWhereOpenGlWouldRunOnTheCpu_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("directRendering");
        QTest::addColumn<bool>("driDevice");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("software");

        const QStringList none;
        QTest::newRow("X11 with a GPU") << "xcb" << true << true << none << false;
        QTest::newRow("X11 server without direct rendering (Xvfb, VNC)") << "xcb" << false << true << none << true;
        QTest::newRow("X11 without a device node") << "xcb" << true << false << none << true;
        // On Wayland the direct rendering column is false even with a GPU: there the device node
        // decides, while on X11 both must be true to avoid software.
        QTest::newRow("Wayland with a GPU") << "wayland" << false << true << none << false;
        QTest::newRow("Wayland without a device node") << "wayland-egl" << false << false << none << true;
        QTest::newRow("Mesa told to draw in software")
            << "xcb" << true << true << QStringList {"LIBGL_ALWAYS_SOFTWARE=true"} << true;
        QTest::newRow("Mesa's flag off") << "xcb" << true << true << QStringList {"LIBGL_ALWAYS_SOFTWARE=0"} << false;
        QTest::newRow("Mesa's llvmpipe chosen")
            << "wayland" << false << true << QStringList {"GALLIUM_DRIVER=llvmpipe"} << true;
        // Both probes are false, which on X11 would give software; a choice already made in the
        // environment outranks them.
        QTest::newRow("the user's backend stands")
            << "xcb" << false << false << QStringList {"QT_QUICK_BACKEND=opengl"} << false;
        QTest::newRow("the user's graphics API stands")
            << "xcb" << false << false << QStringList {"QSG_RHI_BACKEND=opengl"} << false;
        QTest::newRow("offscreen left to Qt") << "offscreen" << false << false << none << false;
    }

    void choosesTheSoftwareRendererWhereOpenGlWouldRunOnTheCpu()
    {
        QFETCH(QString, platform);
        QFETCH(bool, directRendering);
        QFETCH(bool, driDevice);
        QFETCH(QStringList, environment);
        QFETCH(bool, software);

        // Starts empty instead of from the system environment, so a variable set in the
        // developer's shell cannot change a row.
        QProcessEnvironment env;
        for (const QString &pair : environment)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        QCOMPARE(ph::platform::prefersSoftwareScene(DrawingSupport {platform, directRendering, driDevice}, env),
                 software);
    }

    // The folder is a parameter, so plain files can stand for devices: the name renderD128 is
    // enough, while an empty folder, a missing one and one with only by-path all give false.
    void findsADeviceNode()
    {
        QTemporaryDir dir;
        QVERIFY(!ph::platform::hasDriDevice(dir.path()));
        QVERIFY(!ph::platform::hasDriDevice(dir.filePath(QStringLiteral("missing"))));
        QFile other(dir.filePath(QStringLiteral("by-path")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QVERIFY(!ph::platform::hasDriDevice(dir.path()));
        QFile node(dir.filePath(QStringLiteral("renderD128")));
        QVERIFY(node.open(QIODevice::WriteOnly));
        node.close();
        QVERIFY(ph::platform::hasDriDevice(dir.path()));
    }

    // The test services' Xvfb draws OpenGL on the CPU only: it has no DRI.
    void asksTheXServerForItsExtensions()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test services' X server is missing");
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        QVERIFY(ph::platform::x11::serverOffersAnyOf(connection, {QByteArrayLiteral("XTEST")}));
        QVERIFY(!ph::platform::x11::serverOffersAnyOf(connection, {QByteArrayLiteral("NO-SUCH-EXTENSION")}));
        QVERIFY(!ph::platform::x11::serverOffersDirectRendering(connection));
        xcb_disconnect(connection);

        // xcb_connect returns a connection object even when it fails, never null, so this one
        // carries an error and must still be disconnected. The null pointer below is a separate
        // case.
        xcb_connection_t *nowhere = xcb_connect(":999", nullptr);
        QVERIFY(!ph::platform::x11::serverOffersAnyOf(nowhere, {QByteArrayLiteral("XTEST")}));
        xcb_disconnect(nowhere);
        QVERIFY(!ph::platform::x11::serverOffersAnyOf(nullptr, {QByteArrayLiteral("XTEST")}));
    }
};

QTEST_GUILESS_MAIN(TestSceneBackend)
#include "tst_scenebackend.moc"
