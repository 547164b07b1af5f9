// Dictation on the test services' X server (Xvfb with openbox), keys typed
// by xdotool: the hotkey in both modes with Num Lock on, a held key, a key
// another client holds, a bare right Alt; and pasting into the fixture
// application: the text arrives, the user's clipboard (text, HTML, picture)
// comes back, terminals, a slow window, the focus moved during the take, a
// closed window, and a keyboard whose V sits on another key.

#include "core/Clock.h"
#include "dictation/ClipboardInserter.h"
#include "dictation/HotkeyControl.h"
#include "dictation/HotkeyManager.h"
#include "dictation/HotkeyNames.h"
#include "PasteFixture.h"
#include "platform/x11/ActiveWindow.h"
#include "platform/x11/ClipboardProbe.h"
#include "platform/x11/GlobalKeyGrab.h"
#include "platform/x11/KeyInjector.h"
#include "platform/x11/RawKeyMonitor.h"
#include "platform/x11/XcbEvents.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>

using namespace ph::dictation;
using namespace ph::dictation::hotkeys;
using ph::ManualClock;
using ph::platform::x11::ActiveWindow;
using ph::platform::x11::KeyInjector;

namespace {

void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

QString actionLetters(const QList<HotkeyAction> &actions)
{
    QString letters;
    for (HotkeyAction action : actions)
        letters += action == HotkeyAction::StartRecording ? u'S' : u'T';
    return letters;
}

bool answers(QClipboard::Mode mode)
{
    return ClipboardInserter::x11OwnerAnswers(mode);
}

// The window is the active one and is shown. A window id can be the one a
// just-closed fixture's window had (the X server hands a closed client's ids
// out again), which the window manager may still name as active before the
// new window is even mapped.
bool waitUntilActive(ActiveWindow &windows, quint32 window)
{
    return QTest::qWaitFor(
        [&] {
            const auto active = windows.active();
            return active && active->id == window && windows.isShown(window);
        },
        10'000);
}

} // namespace

class TestDictationX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    // Steps: "p" press F5, "r" release, "h" hold 2 s (auto-repeat runs).
    void hotkeyModes_data()
    {
        QTest::addColumn<HotkeyMode>("mode");
        QTest::addColumn<bool>("numLock");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("actions");
        QTest::newRow("push-to-talk") << HotkeyMode::PushToTalk << false << "prpr"
                                      << "STST";
        QTest::newRow("push-to-talk, Num Lock on") << HotkeyMode::PushToTalk << true << "pr"
                                                   << "ST";
        QTest::newRow("push-to-talk held 2 s: one start") << HotkeyMode::PushToTalk << true << "phr"
                                                          << "ST";
        QTest::newRow("toggle") << HotkeyMode::Toggle << false << "prpr"
                                << "ST";
        QTest::newRow("toggle, Num Lock on, held 2 s") << HotkeyMode::Toggle << true << "phrpr"
                                                       << "ST";
    }
    void hotkeyModes()
    {
        QFETCH(HotkeyMode, mode);
        QFETCH(bool, numLock);
        QFETCH(QString, steps);
        QFETCH(QString, actions);
        std::unique_ptr<HotkeyManager> manager = HotkeyManager::create();
        QList<HotkeyAction> seen;
        QVERIFY(manager->registerHotkey(kDefaultKeyCode, 0, mode, [&seen](HotkeyAction action) {
            if (action != HotkeyAction::Nothing)
                seen << action;
        }));
        if (numLock)
            xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
        for (QChar step : steps) {
            if (step == u'p')
                xdotool({QStringLiteral("keydown"), QStringLiteral("F5")});
            else if (step == u'r')
                xdotool({QStringLiteral("keyup"), QStringLiteral("F5")});
            else
                QTest::qWait(2000);
            QTest::qWait(50);
        }
        if (numLock)
            xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
        QTRY_COMPARE(actionLetters(seen), actions);
        QTest::qWait(100);
        QCOMPARE(actionLetters(seen), actions);
    }

    // Another client holds F5: the registration is refused and nothing is
    // taken from it; once it lets go the key can be had.
    void aKeyHeldByAnotherClientIsRefused()
    {
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        const QList<xcb_keycode_t> f5 = ph::platform::x11::keycodesForKeysym(other, 0xffc2); // XK_F5
        QVERIFY(!f5.isEmpty());
        xcb_generic_error_t *error = xcb_request_check(
            other, xcb_grab_key_checked(other, 1, root, 0, f5.first(), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        QVERIFY(!error);

        std::unique_ptr<HotkeyManager> manager = HotkeyManager::create();
        QVERIFY(!manager->registerHotkey(kDefaultKeyCode, 0, HotkeyMode::PushToTalk, [](HotkeyAction) {}));
        QVERIFY(!manager->isInstalled());
        // Our half-made grabs were let go: the other client's grab still works.
        xcb_disconnect(other);
        QTest::qWait(50);
        QVERIFY(manager->registerHotkey(kDefaultKeyCode, 0, HotkeyMode::PushToTalk, [](HotkeyAction) {}));
    }

    void aBareRightAlt()
    {
        std::unique_ptr<HotkeyManager> manager = HotkeyManager::create();
        QList<HotkeyAction> seen;
        QVERIFY(
            manager->registerHotkey(kModifierOnly, kRightOption, HotkeyMode::PushToTalk, [&seen](HotkeyAction action) {
                if (action != HotkeyAction::Nothing)
                    seen << action;
            }));
        xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_R")});
        xdotool({QStringLiteral("key"), QStringLiteral("shift")}); // another key while held
        QTRY_COMPARE(actionLetters(seen), QStringLiteral("S"));
        xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_R")});
        QTRY_COMPARE(actionLetters(seen), QStringLiteral("ST"));
        // Left Alt is not the hotkey.
        xdotool({QStringLiteral("key"), QStringLiteral("Alt_L")});
        QTest::qWait(150);
        QCOMPARE(actionLetters(seen), QStringLiteral("ST"));
    }

    void theSuspendedKeyReachesOtherWindows()
    {
        HotkeyControl control;
        auto manager = std::make_unique<HotkeyManager>(ph::platform::x11::GlobalKeyGrab::create(),
                                                       ph::platform::x11::RawKeyMonitor::create(), &control);
        QList<HotkeyAction> seen;
        QVERIFY(manager->registerHotkey(kDefaultKeyCode, 0, HotkeyMode::Toggle, [&seen](HotkeyAction action) {
            if (action != HotkeyAction::Nothing)
                seen << action;
        }));
        control.setSuspended(true);
        xdotool({QStringLiteral("key"), QStringLiteral("F5")});
        QTest::qWait(150);
        QVERIFY(seen.isEmpty());
        control.setSuspended(false);
        xdotool({QStringLiteral("key"), QStringLiteral("F5")});
        QTRY_COMPARE(actionLetters(seen), QStringLiteral("S"));
    }

    void pasting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("text");
        QTest::newRow("text field") << QStringList {} << QStringLiteral("Grüße, world");
        QTest::newRow("terminal") << QStringList {QStringLiteral("--terminal")} << QStringLiteral("ls -la");
        QTest::newRow("fetches 500 ms late")
            << QStringList {QStringLiteral("--delay"), QStringLiteral("500")} << QStringLiteral("slow window");
    }
    void pasting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, text);
        PasteFixture owner({QStringLiteral("--own-clipboard")});
        QVERIFY(!owner.waitFor(QStringLiteral("READY")).isNull());
        PasteFixture field(arguments);
        const quint32 window = field.window();
        QVERIFY(window != 0);
        auto windows = ActiveWindow::create();
        QVERIFY(waitUntilActive(*windows, window));
        QVERIFY(field.waitUntilFocused());

        auto keys = KeyInjector::create();
        // The fetch's limit counts on a clock of the test's, which stands
        // still: a window that fetches late, however busy the machine, is
        // still within it.
        ManualClock clock;
        ClipboardInserter inserter({keys.get(), windows.get(), nullptr, &clock, answers, nullptr});
        QSignalSpy finished(&inserter, &ClipboardInserter::finished);
        inserter.insert(text, inserter.frontWindow());
        // A paste given up at once ends before insert returns.
        QVERIFY(finished.count() == 1 || finished.wait(30'000));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QTRY_COMPARE(field.text(), text);

        // The user's clipboard, every format, as another application reads it.
        const QStringList dump = PasteFixture::dumpClipboard();
        QVERIFY2(dump.contains(QStringLiteral("FORMAT text/plain the%20user%27s%20text")), qPrintable(dump.join('\n')));
        QVERIFY2(dump.contains(QStringLiteral("FORMAT text/html %3Cb%3Ethe%20user%27s%3C%2Fb%3E%20text")),
                 qPrintable(dump.join('\n')));
        QVERIFY2(dump.contains(QStringLiteral("IMAGE 5x4 #0ac81e")), qPrintable(dump.join('\n')));
    }

    // A clipboard owner that never answers is given up after 2 s: the text is
    // still pasted, and the owner's content is never read (a read waits for
    // the toolkit's longer time-out).
    void aHangingClipboardOwnerIsGivenUp()
    {
        PasteFixture owner({QStringLiteral("--own-clipboard"), QStringLiteral("--hang")});
        QVERIFY(!owner.waitFor(QStringLiteral("HANGING")).isNull());
        PasteFixture field({});
        auto windows = ActiveWindow::create();
        QVERIFY(waitUntilActive(*windows, field.window()));
        auto keys = KeyInjector::create();
        QList<bool> ownerAnswered;
        const auto probed = [&](QClipboard::Mode mode) {
            return ownerAnswered.emplaceBack(answers(mode));
        };
        ClipboardInserter inserter({keys.get(), windows.get(), nullptr, nullptr, probed, nullptr});
        QSignalSpy finished(&inserter, &ClipboardInserter::finished);
        inserter.insert(QStringLiteral("still here"), inserter.frontWindow());
        QVERIFY(finished.count() == 1 || finished.wait(30'000));
        QCOMPARE(ownerAnswered, QList<bool> {false});
        QTRY_COMPARE(field.text(), QStringLiteral("still here"));
    }

    void theFocusMovedDuringTheTake()
    {
        PasteFixture first({});
        const quint32 firstWindow = first.window();
        auto windows = ActiveWindow::create();
        QVERIFY(waitUntilActive(*windows, firstWindow));
        auto keys = KeyInjector::create();
        ClipboardInserter inserter({keys.get(), windows.get(), nullptr, nullptr, nullptr, nullptr});
        const DictationTarget target = inserter.frontWindow();

        // The second window asks to be activated once it is mapped, which
        // may reach the window manager after it already gave that window
        // the focus: wait for it, or it takes the focus back mid-paste.
        PasteFixture second({});
        QVERIFY(waitUntilActive(*windows, second.window()));
        QVERIFY(!second.waitFor(QStringLiteral("ACTIVE")).isNull());
        QSignalSpy finished(&inserter, &ClipboardInserter::finished);
        inserter.insert(QStringLiteral("for the first"), target);
        QVERIFY(finished.wait(5000));
        QTRY_COMPARE(first.text(), QStringLiteral("for the first"));
        QCOMPARE(second.text(), QString());
    }

    void aClosedWindowLeavesTheTextOnTheClipboard()
    {
        auto windows = ActiveWindow::create();
        auto keys = KeyInjector::create();
        QStringList notes;
        ClipboardInserter inserter(
            {keys.get(), windows.get(), nullptr, nullptr, nullptr, [&notes](const QString &note) {
                 notes << note;
             }});
        DictationTarget target;
        quint32 goneWindow = 0;
        {
            PasteFixture gone({});
            goneWindow = gone.window();
            QVERIFY(waitUntilActive(*windows, goneWindow));
            target = inserter.frontWindow();
        }
        QTRY_VERIFY(!windows->isShown(goneWindow));
        QSignalSpy finished(&inserter, &ClipboardInserter::finished);
        inserter.insert(QStringLiteral("kept for you"), target);
        QVERIFY(finished.count() == 1 || finished.wait(3000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(notes, QStringList {QStringLiteral("Text copied - the window was closed")});
        QVERIFY(PasteFixture::dumpClipboard().contains(QStringLiteral("FORMAT text/plain kept%20for%20you")));
    }

    // V moved to another key: the paste still types V, not the letter that
    // now sits where V was.
    void vOnAnotherKey()
    {
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(c));
        const xcb_setup_t *setup = xcb_get_setup(c);
        const xcb_keycode_t first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        xcb_get_keyboard_mapping_reply_t *mapping
            = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr);
        QVERIFY(mapping);
        const int perCode = mapping->keysyms_per_keycode;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
        int vCode = -1;
        int freeCode = -1;
        for (int i = 0; i < count; ++i) {
            if (syms[i * perCode] == 'v')
                vCode = first + i;
            bool empty = true;
            for (int j = 0; j < perCode; ++j)
                empty = empty && syms[i * perCode + j] == 0;
            if (empty && freeCode < 0 && first + i > 100)
                freeCode = first + i;
        }
        QVERIFY(vCode > 0 && freeCode > 0);
        const QList<xcb_keysym_t> oldV(syms + (vCode - first) * perCode, syms + (vCode - first + 1) * perCode);
        free(mapping);
        // Where V was now types X; V sits on a free key.
        QList<xcb_keysym_t> x(perCode, 0);
        x[0] = 'x';
        x[1] = 'X';
        xcb_change_keyboard_mapping(c, 1, xcb_keycode_t(vCode), quint8(perCode), x.data());
        xcb_change_keyboard_mapping(c, 1, xcb_keycode_t(freeCode), quint8(perCode), oldV.data());
        // A round trip: the server has made the changes once it answers.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

        {
            PasteFixture field({});
            auto windows = ActiveWindow::create();
            QVERIFY(waitUntilActive(*windows, field.window()));
            QVERIFY(field.waitUntilFocused());
            auto keys = KeyInjector::create();
            ClipboardInserter inserter({keys.get(), windows.get(), nullptr, nullptr, nullptr, nullptr});
            QSignalSpy finished(&inserter, &ClipboardInserter::finished);
            inserter.insert(QStringLiteral("layout-proof"), inserter.frontWindow());
            QVERIFY(finished.wait(5000));
            QTRY_COMPARE(field.text(), QStringLiteral("layout-proof"));
        }

        // Put the keyboard back.
        QList<xcb_keysym_t> none(perCode, 0);
        xcb_change_keyboard_mapping(c, 1, xcb_keycode_t(vCode), quint8(perCode), oldV.data());
        xcb_change_keyboard_mapping(c, 1, xcb_keycode_t(freeCode), quint8(perCode), none.data());
        xcb_flush(c);
        xcb_disconnect(c);
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestDictationX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dictationx11.moc"
