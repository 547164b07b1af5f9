// The application in front on the test services' X server: the window
// manager's changes of the active window, as the server reports them, bring
// word of another process in front; a window of the same process does not.

#include "platform/x11/ActiveWindow.h"
#include "workmemory/WorkMemoryFrontApplication.h"

#include "WindowFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace ph;
using namespace ph::workmemory;
using ph::test::WindowFixture;

class TestFrontApplicationX11 : public QObject
{
    Q_OBJECT

private slots:
    void activatedByTheWindowManager()
    {
        WindowFixture mail({QStringLiteral("text"), QStringLiteral("Mail")});
        WindowFixture notes({QStringLiteral("text"), QStringLiteral("Notes")});
        QVERIFY(mail.waitReady());
        QVERIFY(notes.waitReady());
        const std::unique_ptr<platform::x11::ActiveWindow> windows = platform::x11::ActiveWindow::create();
        const auto inFront = [&](const WindowFixture &fixture) {
            const std::optional<platform::x11::WindowInfo> active = windows->active();
            return active && active->pid == fixture.pid();
        };
        mail.activate();
        QTRY_VERIFY(inFront(mail));

        DesktopFrontApplication front(*windows);
        QSignalSpy activated(&front, &FrontApplicationSource::activated);
        front.setWatching(true);
        notes.activate();
        QVERIFY(activated.wait());
        QCOMPARE(front.front()->pid, notes.pid());
        mail.activate();
        QTRY_COMPARE(activated.count(), 2);
        QCOMPARE(front.front()->pid, mail.pid());

        // Not watched: no word.
        front.setWatching(false);
        notes.activate();
        QTRY_VERIFY(inFront(notes));
        QCoreApplication::processEvents();
        QCOMPARE(activated.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestFrontApplicationX11)

#include "tst_frontapplicationx11.moc"
