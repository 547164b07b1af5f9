// The floating panels as the test services' X server shows them, without a
// compositing manager (openbox composites nothing): the live-coach widget,
// the Ask overlay and the dictation pill, each shown over a desktop of a
// known colour. Inside each panel's window, what its shape leaves out shows
// the desktop (not black), and what the shape holds shows the panel.

#include "ask/AskOverlayController.h"
#include "core/AuthManager.h"
#include "dictation/PHDictationHUD.h"
#include "livecoachwindows/WindowManager.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "platform/x11/ActiveWindow.h"
#include "platform/x11/RawKeyMonitor.h"
#include "platform/x11/WindowStates.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCallPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_AddContextPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WidgetPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCoachWindowsPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DictationPlugin)

using namespace ph;

namespace {

// No panel draws this colour.
const QColor kUnder(0x20, 0xB0, 0xC8);

struct WidgetPanel
{
    platform::audio::FakeAudioServer audio;
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    std::unique_ptr<livecoachwindows::WindowManager> manager;

    explicit WidgetPanel(platform::x11::WindowStates &states)
    {
        audio.setState(platform::audio::FakeAudioServer::desktopState());
        livecoachwindows::WindowManager::Options options;
        options.audioServer = &audio;
        options.defaults = &defaults;
        options.windowStates = &states;
        manager = std::make_unique<livecoachwindows::WindowManager>(std::move(options));
        manager->showWidget();
    }
    QQuickWindow *window() const { return manager->widgetPanel(); }
};

struct AskPanel
{
    platform::MemoryKeychain keychain;
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager auth {AuthManager::defaultService(), keychain, defaults};
    platform::x11::MemoryActiveWindow windows;
    std::unique_ptr<ask::AskOverlayController> controller;

    explicit AskPanel(platform::x11::WindowStates &states)
    {
        ask::AskOverlayController::Dependencies deps;
        deps.keys = std::make_unique<platform::x11::MemoryRawKeyMonitor>();
        deps.windows = &windows;
        deps.states = &states;
        deps.ownPid = 1;
        deps.localInput = [] {
            return chat::ChatSelectionInput();
        };
        deps.pointer = [] {
            return QPoint(5000, 5000);
        };
        controller = std::make_unique<ask::AskOverlayController>(std::move(deps));
        controller->arm(&auth);
        controller->toggle();
    }
    QQuickWindow *window() const { return controller->panel(); }
};

struct DictationPill
{
    std::unique_ptr<dictation::PHDictationHUD> hud;

    explicit DictationPill(platform::x11::WindowStates &states)
    {
        dictation::PHDictationHUD::Dependencies deps;
        deps.windowStates = &states;
        deps.pointer = [] {
            return QPointF(QGuiApplication::primaryScreen()->geometry().center());
        };
        hud = std::make_unique<dictation::PHDictationHUD>(std::move(deps));
        hud->show(dictation::DictationFeedbackState::transcribing());
    }
    QQuickWindow *window() const { return hud->window(); }
};

// What the screen shows of `window`'s rectangle against its shape: empty
// when every pixel the shape leaves out is kUnder and none it holds is, else
// the first pixel that is wrong.
QString misdrawn(QQuickWindow *window)
{
    const QRect rect = window->geometry();
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    if (screen.size() != rect.size())
        return QStringLiteral("the screen's grab is %1 x %2").arg(screen.width()).arg(screen.height());
    const QRegion shape = window->mask().isEmpty() ? QRegion(QRect(QPoint(), rect.size())) : window->mask();
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const bool under = screen.pixel(x, y) == kUnder.rgb();
            const bool inShape = shape.contains(QPoint(x, y));
            if (under == inShape)
                return QStringLiteral("at %1,%2 of the window (%3 its shape): %4")
                    .arg(x)
                    .arg(y)
                    .arg(inShape ? QStringLiteral("inside") : QStringLiteral("outside"),
                         screen.pixelColor(x, y).name());
        }
    }
    return {};
}

xcb_connection_t *qtConnection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The depth of an X window's pixels (0 when it cannot be read).
int depthOf(xcb_window_t window)
{
    xcb_get_geometry_reply_t *reply
        = xcb_get_geometry_reply(qtConnection(), xcb_get_geometry(qtConnection(), window), nullptr);
    const int depth = reply ? reply->depth : 0;
    free(reply);
    return depth;
}

} // namespace

class TestFloatingPanels : public QObject
{
    Q_OBJECT

    std::unique_ptr<platform::x11::WindowStates> m_states;

    // The desktop under the panels: the root window, in one colour.
    static void paintRoot(std::optional<QColor> colour)
    {
        xcb_connection_t *x = qtConnection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        // A 24-bit true-colour root takes the colour as its pixel; no pixmap
        // gives the server's own pattern back.
        const uint32_t value = colour ? colour->rgb() & 0xFFFFFF : uint32_t(XCB_BACK_PIXMAP_NONE);
        xcb_change_window_attributes(x, root, colour ? XCB_CW_BACK_PIXEL : XCB_CW_BACK_PIXMAP, &value);
        xcb_clear_area(x, 0, root, 0, 0, 0, 0);
        xcb_flush(x);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_states = platform::x11::WindowStates::create();
        QVERIFY(!m_states->isCompositing());
        paintRoot(kUnder);
    }
    void cleanupTestCase() { paintRoot(std::nullopt); }

    void onlyTheShapeShows_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("live-coach widget") << QStringLiteral("widget");
        QTest::newRow("Ask overlay") << QStringLiteral("ask");
        QTest::newRow("dictation pill") << QStringLiteral("dictation");
    }
    void onlyTheShapeShows()
    {
        QFETCH(QString, panel);
        std::optional<WidgetPanel> widget;
        std::optional<AskPanel> ask;
        std::optional<DictationPill> dictation;
        QQuickWindow *window = nullptr;
        if (panel == QLatin1String("widget"))
            window = widget.emplace(*m_states).window();
        else if (panel == QLatin1String("ask"))
            window = ask.emplace(*m_states).window();
        else
            window = dictation.emplace(*m_states).window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window, 10'000));
        QVERIFY(!window->mask().isEmpty());
        // Some X servers show a 32-bit (translucent) window black over its
        // whole rectangle, whatever its shape, when nothing composites: the
        // panel is a window of the screen's own depth.
        QCOMPARE(depthOf(xcb_window_t(window->winId())),
                 int(xcb_setup_roots_iterator(xcb_get_setup(qtConnection())).data->root_depth));
        QString wrong;
        QTRY_VERIFY2_WITH_TIMEOUT((wrong = misdrawn(window)).isEmpty(), qPrintable(wrong), 10'000);
    }
};

int main(int argc, char **argv)
{
    // The X server's screen, not the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestFloatingPanels test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_floatingpanels.moc"
