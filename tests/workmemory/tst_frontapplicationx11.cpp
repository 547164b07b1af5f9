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

namespace {
constexpr int kWaitMs = 30'000;
}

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
        DesktopFrontApplication front(*windows);
        // Made active, until the window manager says so (a window of
        // another test may take the focus meanwhile).
        const auto bringToFront = [&](const WindowFixture &fixture) {
            return QTest::qWaitFor(
                [&] {
                    const std::optional<FrontApplication> app = front.front();
                    if (app && app->pid == fixture.pid())
                        return true;
                    fixture.activate();
                    return false;
                },
                kWaitMs);
        };
        QVERIFY(bringToFront(mail));

        QSignalSpy activated(&front, &FrontApplicationSource::activated);
        front.setWatching(true);
        QVERIFY(bringToFront(notes));
        QTRY_VERIFY_WITH_TIMEOUT(activated.count() >= 1, kWaitMs);
        const qsizetype toNotes = activated.count();
        QVERIFY(bringToFront(mail));
        QTRY_VERIFY_WITH_TIMEOUT(activated.count() > toNotes, kWaitMs);

        // Not watched: no word.
        front.setWatching(false);
        const qsizetype watched = activated.count();
        QVERIFY(bringToFront(notes));
        QCoreApplication::processEvents();
        QCOMPARE(activated.count(), watched);
    }
};

QTEST_GUILESS_MAIN(TestFrontApplicationX11)

#include "tst_frontapplicationx11.moc"
