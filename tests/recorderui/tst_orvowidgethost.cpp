// The recorder's widget in the live-coach widget's face, as the floating
// panel shows it: the root registered for the panel slot "recorder" takes
// the face while the recorder's widget is on, and the face (whose drawn
// rectangle the panel's shape follows) is as large as the form shown.

#include "addcontext/AddContextViewModel.h"
#include "core/Clock.h"
#include "design/Theme.h"
#include "FakeRecording.h"
#include "livecall/LiveCallState.h"
#include "livecall/PreCallState.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderUi.h"
#include "shell/ScreenRegistry.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "widget/WidgetViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Puts the WidgetView into a small QML panel, turns the recorder's face on and checks that what is
// drawn ends where the current form ends. Models owns the view models and hands its controller to
// the RecorderUi singleton; the test then steers the forms through that controller alone. The
// screen must be registered and the services installed before the face is turned on. The plugin
// imports link the static QML modules, so that the panel's import lines resolve.
Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCallPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_AddContextPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WidgetPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_RecorderUIPlugin)

using namespace ph;
using Kind = recorder::OrvoWidgetMode::Kind;

namespace {

// Milliseconds, and a ceiling rather than a delay: the QTRY macros poll and go on as soon as their
// condition holds.
constexpr int kWait = 10'000;

// The three required properties must be given at creation, or no object is made. recorderOn starts
// false, so the test itself decides when the recorder takes the face.
const QByteArray kPanel = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.AddContext
import Parleyhound.Widget

Rectangle {
    id: host
    required property WidgetViewModel model
    required property LiveCallState live
    required property AddContextViewModel context
    property bool recorderOn: false
    width: 500
    height: 516
    color: Theme.phShellDesk

    WidgetView {
        objectName: "widgetView"
        width: 500
        height: 516
        viewModel: host.model
        liveCallState: host.live
        addContext: host.context
        recorderWidgetOn: host.recorderOn
    }
}
)";

// Member order matters: clock, audio and defaults come before the models that keep their
// addresses, and so are destroyed after them.
struct Models
{
    ManualClock clock;
    platform::audio::FakeAudioServer audio;
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    livecall::PreCallState preCall;
    livecall::LiveCallState live {&clock};
    widget::WidgetViewModel widget {&clock};
    addcontext::AddContextViewModel context {{&clock, &audio, &defaults}};
    test::FakeRecording recording;
    recorderui::OrvoWidgetController controller;

    Models()
    {
        context.setPreCallState(&preCall);
        widget.setCheckingPermissions(false);
        recorderui::RecorderUi::Services services;
        services.controller = &controller;
        recorderui::RecorderUi::instance().install(services);
    }
    // This body runs before the members are destroyed, so the singleton lets go of the controller
    // while it is still alive.
    ~Models() { recorderui::RecorderUi::instance().install({}); }
};

// Where the panel's shape ends below: the bottom of what the face draws.
qreal drawnBottom(QQuickItem *face)
{
    // The union of the children's rectangles, not the face's own fixed height of 516: a child at y
    // 20 with height 100 gives 120.
    const QRectF drawn = face->childrenRect();
    return drawn.y() + drawn.height();
}

} // namespace

class TestOrvoWidgetHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(design::registerBundledFonts() > 0);
        // Filled once here and held until the test object goes, so messages are gathered
        // throughout the run.
        m_warnings.emplace();
        shell::ScreenRegistry::instance().add({QStringLiteral("recorder.widget"), shell::Placement::Panel,
                                               QStringLiteral("recorder"),
                                               QUrl(QStringLiteral("qrc:/Parleyhound/RecorderUI/OrvoWidgetRoot.qml"))});
    }

    void cleanupTestCase() { shell::ScreenRegistry::instance().clear(); }

    // Messages left from before a test must not count against it.
    void init() { test::QmlWarnings::seen().clear(); }

    // One gathered message fails the test, even if its own checks all passed.
    void cleanup() { QVERIFY2(test::QmlWarnings::seen().isEmpty(), qPrintable(test::QmlWarnings::seen().join(u'\n'))); }

    void faceFollowsTheForm()
    {
        // Declared before the view, so the models outlive the QML bound to them.
        Models m;
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view.engine());
        component.setData(kPanel, QUrl(QStringLiteral("file:panel.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QObject *root
            = component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&m.widget)},
                                                     {QStringLiteral("live"), QVariant::fromValue(&m.live)},
                                                     {QStringLiteral("context"), QVariant::fromValue(&m.context)}});
        QVERIFY(root);
        view.setContent(QUrl(), &component, root);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem *widgetView = test::findItem(view.rootObject(), QStringLiteral("widgetView"));
        QVERIFY(widgetView);

        // The mode is set before the face is turned on, so the processing bar is the first form
        // expected.
        m.controller.setMode(recorder::OrvoWidgetMode::of(Kind::Processing), false);
        view.rootObject()->setProperty("recorderOn", true);
        QQuickItem *slot = test::findItem(view.rootObject(), QStringLiteral("recorderFaceSlot"));
        QVERIFY(slot);
        QTRY_VERIFY_WITH_TIMEOUT(test::findVisibleItem(view.rootObject(), QStringLiteral("processingBar")), kWait);
        QCOMPARE(slot->property("screenId").toString(), u"recorder.widget");
        QQuickItem *bar = test::findVisibleItem(view.rootObject(), QStringLiteral("processingBar"));
        // The column starts 20 in, at the top; the face is as tall as the bar.
        QCOMPARE(bar->mapToItem(widgetView, QPointF(0, 0)), QPointF(20, 0));
        // Polled, as the slot may reach its height after the bar shows; the drawn bottom is then
        // compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(slot->height(), bar->implicitHeight(), kWait);
        QCOMPARE(drawnBottom(widgetView), bar->implicitHeight());

        // A larger form grows the face, and so the panel's shape.
        m.controller.setMode(recorder::OrvoWidgetMode::of(Kind::Expanded), false);
        QTRY_VERIFY_WITH_TIMEOUT(test::findVisibleItem(view.rootObject(), QStringLiteral("expandedCard")), kWait);
        QQuickItem *card = test::findVisibleItem(view.rootObject(), QStringLiteral("expandedCard"));
        QTRY_COMPARE_WITH_TIMEOUT(drawnBottom(widgetView), card->implicitHeight(), kWait);
        // With 20 on either side, 440 fills the panel's width of 500.
        QCOMPARE(card->implicitWidth(), 440.0);

        // A fixed pause, as there is no condition to poll before the picture is taken.
        QTest::qWait(300);
        const QImage image = view.grabWindow();
        QVERIFY(test::hasContent(image));
        QVERIFY(image.save(test::screenshotDir() + QStringLiteral("/widget-in-panel.png")));
    }

private:
    std::optional<test::QmlWarnings> m_warnings;
};

// QQuickView needs a GUI application, which this main provides.
QTEST_MAIN(TestOrvoWidgetHost)
#include "tst_orvowidgethost.moc"
