// Meetings in a browser, read from the X server's window list: a window that
// looks like a browser showing a Google Meet call is found by its title.

#include "meetings/BrowserMeetings.h"
#include "platform/x11/WindowList.h"

#include <QTest>

#include <xcb/xcb.h>

#include <cstring>

using namespace ph::meetings;

class TestBrowserMeetings : public QObject
{
    Q_OBJECT

    xcb_connection_t *m_connection = nullptr;

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply
            = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, strlen(name), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    }

    // A top-level window with a browser's class and a page title.
    xcb_window_t openWindow(const QByteArray &wmClass, const QByteArray &title)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            wmClass.size(), wmClass.constData());
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                            title.size(), title.constData());
        xcb_map_window(m_connection, window);
        xcb_flush(m_connection);
        return window;
    }

private slots:
    void initTestCase()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        QVERIFY2(m_connection && !xcb_connection_has_error(m_connection),
                 "no X server: run the tests through tools/test-services (make test)");
    }

    void cleanupTestCase()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    void aMeetingTabInABrowserWindowIsFound()
    {
        // WM_CLASS holds the instance and the class, each ending in a zero.
        const QByteArray chrome("google-chrome\0Google-chrome\0", 28);
        openWindow(chrome, "Meet - abc-defg-hij - Google Chrome");
        openWindow(QByteArray("gedit\0Gedit\0", 12), "Zoom Meeting notes.txt - gedit");

        WindowTitleMeetingSource source(ph::platform::x11::WindowList::create());
        const QList<DetectedMeetingApp> expected {{"Google Chrome", "Google Chrome", MeetingType::GoogleMeet}};
        // The window manager lists the windows once it has managed them,
        // which takes a while on a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(source.browserMeetings(), expected, 30000);

        const auto windows = ph::platform::x11::WindowList::create()->windows();
        const auto it = std::find_if(windows.begin(), windows.end(),
                                     [](const auto &w) { return w.className == QStringLiteral("Google-chrome"); });
        QVERIFY(it != windows.end());
        QCOMPARE(it->instanceName, QStringLiteral("google-chrome"));
        QCOMPARE(it->title, QStringLiteral("Meet - abc-defg-hij - Google Chrome"));
    }
};

QTEST_GUILESS_MAIN(TestBrowserMeetings)
#include "tst_browsermeetings.moc"
