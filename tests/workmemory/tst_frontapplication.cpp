// The application in front: how it is named, and the word that another
// process came to the front.

#include "core/Clock.h"
#include "platform/DesktopEntries.h"
#include "platform/x11/ActiveWindow.h"
#include "workmemory/WorkMemoryCapturePipeline.h"
#include "workmemory/WorkMemoryFrontApplication.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::workmemory;
using namespace std::chrono_literals;

namespace {

// Process ids above the kernel's largest: no /proc entry, so no Flatpak id.
constexpr qint32 kPidA = 5000001;
// A second process, so that a change of the active window can either stay within one process or
// cross to another.
constexpr qint32 kPidB = 5000002;

// The file name may hold a folder of its own, as "sub/tool.desktop" does, so the parent of the
// whole path is made first. The file closes when the helper returns, so a scan that follows reads
// the complete entry.
void writeEntry(const QString &folder, const QString &file, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(folder + u'/' + file).path());
    QFile out(folder + u'/' + file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(body);
}

} // namespace

// Windows live in a MemoryActiveWindow and desktop entries in temporary folders, so neither a
// display nor the installed applications influence the results.
class TestFrontApplication : public QObject
{
    Q_OBJECT

private slots:
    // The rows go down the order of precedence. The first fills every source to show which one
    // wins; each later row empties the sources already covered, so that the next one has to
    // decide.
    void identity_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("instanceName");
        QTest::addColumn<QString>("flatpak");
        QTest::addColumn<QString>("gtk");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");

        QTest::newRow("the Flatpak id first") << "firefox"
                                              << "Navigator"
                                              << "org.mozilla.firefox"
                                              << "ignored"
                                              << "org.mozilla.firefox"
                                              << "Firefox";
        QTest::newRow("then the GTK application id") << "Gnome-text-editor"
                                                     << "gnome-text-editor"
                                                     << ""
                                                     << "org.gnome.TextEditor"
                                                     << "org.gnome.TextEditor"
                                                     << "Text Editor";
        // The id is the name of the entry's file without its suffix, not the class:
        // "Google-chrome" finds google-chrome.desktop through its StartupWMClass.
        QTest::newRow("then the entry whose StartupWMClass is the class") << "Google-chrome"
                                                                          << "google-chrome"
                                                                          << ""
                                                                          << ""
                                                                          << "google-chrome"
                                                                          << "Google Chrome";
        // This entry has no StartupWMClass, so only its file name can match, and it does although
        // the class has a capital. The instance "Navigator" matches no entry.
        QTest::newRow("then the entry named like the class") << "Firefox-esr"
                                                             << "Navigator"
                                                             << ""
                                                             << ""
                                                             << "firefox-esr"
                                                             << "Firefox ESR";
        // No entry fits, so the id is folded to lower case while the name shown keeps the capitals
        // of the class.
        QTest::newRow("else the class in lower case") << "XTerm"
                                                      << "xterm"
                                                      << ""
                                                      << ""
                                                      << "xterm"
                                                      << "XTerm";
        QTest::newRow("a window with no class is named by its title") << ""
                                                                      << ""
                                                                      << ""
                                                                      << ""
                                                                      << ""
                                                                      << "Untitled window";
    }
    void identity()
    {
        QFETCH(QString, className);
        QFETCH(QString, instanceName);
        QFETCH(QString, flatpak);
        QFETCH(QString, gtk);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString apps = dir.filePath("applications");
        // The second group has a Name as well. Only the one under [Desktop Entry] may count, or
        // the application would be called "New Window".
        writeEntry(apps, "google-chrome.desktop",
                   "[Desktop Entry]\nName=Google Chrome\nStartupWMClass=Google-chrome\n[Desktop Action new]\nName=New "
                   "Window\n");
        writeEntry(apps, "firefox-esr.desktop", "[Desktop Entry]\nName=Firefox ESR\n");
        writeEntry(apps, "org.mozilla.firefox.desktop", "[Desktop Entry]\nName=Firefox\nStartupWMClass=firefox\n");
        writeEntry(apps, "org.gnome.TextEditor.desktop",
                   "[Desktop Entry]\nName=Text Editor\nStartupWMClass=gnome-text-editor\n");
        const platform::DesktopEntries entries = platform::DesktopEntries::scanFolders({apps});
        // The instance comes before the class here, the reverse of the column order. Both are
        // strings, so swapping them would still compile.
        platform::x11::WindowInfo window {7, QStringLiteral("Untitled window"), instanceName, className, kPidA};
        const ApplicationIdentity identity = identifyApplication(window, flatpak, gtk, &entries);
        QCOMPARE(identity.id, id);
        QCOMPARE(identity.name, name);
    }

    // Three files give two ids: "tool" is in both folders and counts once, and "sub/tool.desktop"
    // becomes "sub-tool", its folder joined on with a hyphen. The order of the folders passed to
    // the scan decides who wins.
    void firstFolderHoldingAnIdWins()
    {
        QTemporaryDir dir;
        writeEntry(dir.filePath("home"), "sub/tool.desktop", "[Desktop Entry]\nName=Mine\n");
        writeEntry(dir.filePath("home"), "tool.desktop", "[Desktop Entry]\nName=Home\nStartupWMClass=Tool\n");
        writeEntry(dir.filePath("system"), "tool.desktop", "[Desktop Entry]\nName=System\nStartupWMClass=Tool\n");
        const auto entries = platform::DesktopEntries::scanFolders({dir.filePath("home"), dir.filePath("system")});
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.forWindowClass("tool", "")->name, "Home");
        QCOMPARE(entries.forWindowClass("", "sub-tool")->id, "sub-tool");
        QVERIFY(!entries.forWindowClass("other", "other"));
    }

    // Word of another process in front comes from the window manager's
    // changes: nothing is asked of the desktop meanwhile, however long.
    void activatedWhenAnotherProcessComesToTheFront()
    {
        ManualClock clock;
        Clock::setShared(&clock);
        // The shared clock points at a local object. The guard is declared right after it and so
        // runs before the clock is destroyed, leaving no dangling pointer to later tests.
        const auto restore = qScopeGuard([] { Clock::setShared(nullptr); });
        platform::x11::MemoryActiveWindow windows;
        windows.addWindow({1, "Mail", "mail", "Mail", kPidA});
        windows.addWindow({2, "Mail draft", "mail", "Mail", kPidA});
        windows.addWindow({3, "Notes", "notes", "Notes", kPidB});
        windows.setApplicationId(3, "org.example.Notes");
        // Mail is active before the watch begins, so it is the starting point and not a change to
        // report.
        windows.setActive(1);
        DesktopFrontApplication front(windows);
        QSignalSpy activated(&front, &FrontApplicationSource::activated);
        front.setWatching(true);
        // Counted after watching has begun, so that reads made while starting the watch do not
        // matter, only those of the ten idle minutes.
        const int reads = windows.activeReads();
        clock.advance(10min);
        QCOMPARE(windows.activeReads(), reads);
        QCOMPARE(clock.activeTimerCount(), 0);

        windows.setActive(2); // the same process
        QCOMPARE(activated.count(), 0);
        // From window 2 to window 3 the process changes from kPidA to kPidB, which is what brings
        // the single signal.
        windows.setActive(3);
        QCOMPARE(activated.count(), 1);
        const FrontApplication app = *front.front();
        QCOMPARE(app.bundleId, "org.example.Notes");
        QCOMPARE(app.pid, kPidB);
        QCOMPARE(app.window, 3u);
        QCOMPARE(app.title, "Notes");

        // Not watched: no word.
        front.setWatching(false);
        windows.setActive(1);
        QCOMPARE(activated.count(), 1);
        // Window 0 stands for no active window, and the source then answers with an empty
        // optional, which callers have to test before they read it.
        windows.setActive(0);
        QVERIFY(!front.front());
    }

    void browsers()
    {
        // Flatpak ids, desktop file names and a window class with a capital all have to be
        // recognised, since identifyApplication can yield such forms.
        for (const char *id : {"org.mozilla.firefox", "firefox-esr", "Google-chrome", "com.brave.Browser", "chromium",
                               "org.chromium.Chromium", "vivaldi-stable"})
            QVERIFY2(isBrowserBundleId(QString::fromLatin1(id)), id);
        // "firefoxish" shows that beginning with a browser's name is not enough, and the empty id
        // of a window without a class is no browser.
        for (const char *id : {"org.gnome.TextEditor", "xterm", "", "firefoxish"})
            QVERIFY2(!isBrowserBundleId(QString::fromLatin1(id)), id);
    }
};

QTEST_GUILESS_MAIN(TestFrontApplication)
#include "tst_frontapplication.moc"
