// The motion frames' shield glow drawn by the GPU scene graph (OpenGL on the
// test services' X server), where its blur runs: the glow spreads past the
// stroked circle, which the unblurred circle never does.

#include "support/QuickItems.h"
#include "support/WindowTestMain.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTest>

// The GPU scene graph, whatever the suite's default.
[[maybe_unused]] static const bool phGpuSceneGraph = qunsetenv("QT_QUICK_BACKEND");

namespace {

const QByteArray kShield = R"(
import QtQuick
import Parleyhound.Preview
Rectangle {
    width: 160
    height: 160
    color: "white"
    MorphShield {
        objectName: "shield"
        anchors.centerIn: parent
        size: 80
        ringColor: Qt.rgba(1, 0.361, 0.361, 1)
        ringWidth: 2
        glow: 1
        glowColor: Qt.rgba(1, 0.36, 0.36, 1)
    }
}
)";

} // namespace

class TestMotionGlow : public QObject
{
    Q_OBJECT

private slots:
    void blurredGlow()
    {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view.engine());
        component.setData(kShield, QUrl(QStringLiteral("file:glowhost.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        view.setContent(QUrl(), &component, component.create());
        QVERIFY(view.rootObject());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);

        QQuickItem *shield = ph::test::findItem(view.rootObject(), QStringLiteral("shield"));
        QVERIFY(shield);
        QQuickItem *blur = ph::test::findItem(shield, QStringLiteral("shieldGlowBlur"));
        QTRY_VERIFY(blur->property("active").toBool());
        QVERIFY(!ph::test::findItem(shield, QStringLiteral("shieldGlowCircle"))->isVisible());

        // The stroke's outer edge lies (80 + 9) / 2 = 44.5 from the centre
        // (44 once the badge sits on whole pixels); the two pixels right
        // past it only the blur reaches. A radius 3 blur at the glow's
        // opacity tints them faintly: their palest green channel.
        const auto beyondTheStroke = [&] {
            const QImage image = view.grabWindow();
            const qreal ratio = view.devicePixelRatio();
            QColor palest(Qt::black);
            for (const int x : {80 + 44, 80 + 45}) {
                const QColor pixel = image.pixelColor(QPoint(int(x * ratio), int(80 * ratio)));
                if (pixel.green() > palest.green())
                    palest = pixel;
            }
            return palest;
        };
        QTRY_VERIFY(beyondTheStroke().green() < 255);
        QCOMPARE(beyondTheStroke().red(), 255);

        // The circle unblurred leaves them white.
        blur->setProperty("active", false);
        QTRY_COMPARE(beyondTheStroke(), QColor(Qt::white));
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestMotionGlow)
#include "tst_motionglow.moc"
