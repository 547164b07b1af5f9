// The stored hotkey's names and checks (the key table, the display text,
// which combinations may be used, the conversions to and from X keysyms and
// Qt key events), the press/release interpreter of each mode and the
// double-tap detector.

#include "dictation/HotkeyControl.h"
#include "dictation/HotkeyInterpreter.h"
#include "dictation/HotkeyNames.h"

#include <QSignalSpy>
#include <QTest>

using namespace ph::dictation;
using namespace ph::dictation::hotkeys;

// Checks the hotkey rules that need no X server, mostly as tables of rows with literal numbers.
// The first group of tests covers the key table and its translations: display text, validity, X
// keysyms, X keycodes, modifier masks and Qt keys. The second group plays scripted event strings
// through the mode interpreter and the double-tap detector and compares what comes out. Those two
// remember earlier events, so each row builds a fresh one. The Qt key test and the suspension test
// share the single HotkeyControl instance, so the suspension must be lifted again before its test
// ends.
class TestHotkeyLogic : public QObject
{
    Q_OBJECT

private slots:
    void displayNames_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("F5 alone") << 96u << 0u << "F5";
        QTest::newRow("Shift+Super+D") << 2u << (kShift | kCommand) << "Shift+Super+D";
        // The name order is fixed by the code and does not follow the bits: Ctrl, Alt, Shift,
        // Super, then the key. Key code 0 is the letter A, so zero can never stand for "no key".
        QTest::newRow("all four, fixed order") << 0u << kModifierMask << "Ctrl+Alt+Shift+Super+A";
        QTest::newRow("right Alt alone") << kModifierOnly << kRightOption << "Right Alt";
        QTest::newRow("left Ctrl alone") << kModifierOnly << kLeftControl << "Left Ctrl";
        QTest::newRow("unknown bit") << kModifierOnly << 0x80u << "Modifier(0x80)";
        // The value 0x80 has no letter digit and would pass in either case; 0xAB fails if the hex
        // turns lower-case.
        QTest::newRow("unknown bit, upper-case hex") << kModifierOnly << 0xABu << "Modifier(0xAB)";
        // An unknown code gives a bare dash. The Super bit is set here, yet no "Super+" is put in
        // front.
        QTest::newRow("code outside the table") << 200u << kCommand << "—";
        // The keypad label holds the minus sign U+2212, not the ASCII hyphen, so a plain "-" would
        // not compare equal.
        QTest::newRow("keypad minus") << 78u << kControl << "Ctrl+Keypad \u2212";
        QTest::newRow("backslash") << 42u << kOption << "Alt+\\";
        QTest::newRow("F20") << 90u << 0u << "F20";
    }
    void displayNames()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        QFETCH(QString, text);
        QCOMPARE(displayName(keyCode, modifiers), text);
    }

    void validity_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<bool>("valid");
        QTest::newRow("F5 alone") << 96u << 0u << true;
        QTest::newRow("Page Down alone") << 121u << 0u << true;
        QTest::newRow("A alone") << 0u << 0u << false;
        QTest::newRow("Space alone") << 49u << 0u << false;
        QTest::newRow("A with Super") << 0u << kCommand << true;
        QTest::newRow("outside the table, no modifier") << 200u << 0u << false;
        QTest::newRow("outside the table, with Ctrl") << 200u << kControl << false;
        // A modifier-only hotkey needs exactly one bit, and that bit must be a known one X can
        // report. No bit, two bits, Fn and 0x80 are therefore refused in the rows from here on.
        QTest::newRow("modifier-only, no bit") << kModifierOnly << 0u << false;
        QTest::newRow("right Alt alone") << kModifierOnly << kRightOption << true;
        // X11 never reports Fn, so a stored Fn hotkey could never fire.
        QTest::newRow("Fn alone") << kModifierOnly << kFn << false;
        QTest::newRow("two modifier bits") << kModifierOnly << (kLeftShift | kRightShift) << false;
        QTest::newRow("unknown modifier bit") << kModifierOnly << 0x80u << false;
        // Bits outside the four modifiers do not make a letter usable.
        QTest::newRow("A with a stray bit") << 0u << 0x1u << false;
    }
    void validity()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        QFETCH(bool, valid);
        QCOMPARE(isValid(keyCode, modifiers), valid);
    }

    // Walks the codes 0 to 255 and lets the two sets find duplicates: if two codes shared a name
    // or a keysym, that set would end up smaller than `known`. Adding or removing a key means
    // changing these counts too.
    void theTableHasEveryKeyOnceAndTwentyFiveLoneKeys()
    {
        int known = 0;
        int alone = 0;
        QSet<QString> names;
        QSet<quint32> keysyms;
        for (quint32 code = 0; code < 256; ++code) {
            if (!isKnownKeyCode(code))
                continue;
            ++known;
            names.insert(keyName(code));
            keysyms.insert(keysymForKeyCode(code));
            // The round trip must return the same code, so two keys can't share a keysym: the
            // reverse lookup could give back just one of them.
            QCOMPARE(keyCodeForKeysym(keysymForKeyCode(code)), std::optional<quint32>(code));
            if (isUsableWithoutModifier(code))
                ++alone;
        }
        QCOMPARE(known, 100);
        QCOMPARE(names.size(), 100);
        QCOMPARE(keysyms.size(), 100);
        QCOMPARE(alone, 25);
        // The modifier-only marker must stay outside the table, or a bare modifier could not be
        // told from a real key.
        QVERIFY(!isKnownKeyCode(kModifierOnly));
    }

    void keysyms()
    {
        QCOMPARE(keysymForKeyCode(96), 0xffc2u); // XK_F5
        QCOMPARE(keysymForKeyCode(9), quint32('V'));
        // Zero is the answer for "no keysym", as it is for the modifier lookups below.
        QCOMPARE(keysymForKeyCode(200), 0u);
        // Letters are stored under the upper-case keysym, but the reverse lookup takes lower case
        // as well: 'v' and 'V' both belong to code 9.
        QCOMPARE(keyCodeForKeysym('v'), std::optional<quint32>(9));
        QCOMPARE(keyCodeForKeysym(0xffb5), std::optional<quint32>(87)); // XK_KP_5
        QCOMPARE(keyCodeForKeysym(0x1234), std::nullopt);

        QCOMPARE(keysymForModifierBit(kRightOption), 0xffeau); // XK_Alt_R
        QCOMPARE(keysymForModifierBit(kLeftCommand), 0xffebu); // XK_Super_L
        QCOMPARE(keysymForModifierBit(kFn), 0u);
        QCOMPARE(modifierBitForKeysym(0xffea), kRightOption);
        // Layouts with a third level send this keysym from the right Alt key. Two keysyms thus
        // lead to one bit, while the opposite direction gives 0xffea.
        QCOMPARE(modifierBitForKeysym(0xfe03), kRightOption); // XK_ISO_Level3_Shift
        QCOMPARE(modifierBitForKeysym(0xffe4), kRightControl);
        QCOMPARE(modifierBitForKeysym('a'), 0u);
        // These are X keycodes, which number physical keys; they are unrelated to both the keysyms
        // above and the table's own key codes.
        QCOMPARE(modifierBitForXKeycode(108), kRightOption);
        QCOMPARE(modifierBitForXKeycode(62), kRightShift);
        QCOMPARE(modifierBitForXKeycode(10), 0u);

        // ShiftMask 1, ControlMask 4, Mod1 8, Mod4 64; locks (2, 16) ignored.
        QCOMPARE(xModifiersForMask(kShift | kCommand), quint16(1 | 64));
        QCOMPARE(xModifiersForMask(kControl | kOption), quint16(4 | 8));
        // The input is 83. Dropping 2 and 16 leaves 1 and 64, so a hotkey is still recognised
        // while a lock is on.
        QCOMPARE(maskForXModifiers(1 | 2 | 16 | 64), kShift | kCommand);
    }

    void qtKeyEvents_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("qtModifiers");
        // Signed, because -1 is the answer for a key the table does not have.
        QTest::addColumn<int>("keyCode");
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << 96;
        QTest::newRow("D with Ctrl") << int(Qt::Key_D) << int(Qt::ControlModifier) << 2;
        QTest::newRow("5 on the row") << int(Qt::Key_5) << 0 << 23;
        // Qt reports Key_5 for both keys, so the keypad flag alone separates code 87 from code 23.
        QTest::newRow("5 on the keypad") << int(Qt::Key_5) << int(Qt::KeypadModifier) << 87;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 76;
        // Qt uses Key_Return for the main key and Key_Enter for the keypad, so 76 is right even
        // without the flag.
        QTest::newRow("Enter without the keypad flag") << int(Qt::Key_Enter) << 0 << 76;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << 116;
        QTest::newRow("a bare Shift has no key code") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << -1;
        QTest::newRow("unknown key") << int(Qt::Key_VolumeUp) << 0 << -1;
    }
    void qtKeyEvents()
    {
        QFETCH(int, qtKey);
        QFETCH(int, qtModifiers);
        QFETCH(int, keyCode);
        QCOMPARE(HotkeyControl::instance().keyCodeForQtKey(qtKey, qtModifiers), keyCode);
    }

    void qtModifierMasks()
    {
        QCOMPARE(maskForQtModifiers(Qt::ShiftModifier | Qt::MetaModifier), kShift | kCommand);
        QCOMPARE(maskForQtModifiers(Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier), kControl | kOption);
    }

    // Events as "p" (press) and "r" (release); actions as "S" (start),
    // "T" (stop) and "-" (nothing).
    void modeInterpreter_data()
    {
        QTest::addColumn<HotkeyMode>("mode");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("actions");
        QTest::newRow("push-to-talk: press starts, release stops") << HotkeyMode::PushToTalk << "pr"
                                                                   << "ST";
        // Auto-repeat arrives as further presses. Just the first may start a recording, or holding
        // the key would restart it.
        QTest::newRow("push-to-talk: repeated presses while held") << HotkeyMode::PushToTalk << "pppr"
                                                                   << "S--T";
        QTest::newRow("push-to-talk: stray release") << HotkeyMode::PushToTalk << "rpr"
                                                     << "-ST";
        QTest::newRow("toggle: each press flips, releases never act") << HotkeyMode::Toggle << "prprpr"
                                                                      << "S-T-S-";
        QTest::newRow("toggle: stray releases") << HotkeyMode::Toggle << "rrp"
                                                << "--S";
    }
    void modeInterpreter()
    {
        QFETCH(HotkeyMode, mode);
        QFETCH(QString, events);
        QFETCH(QString, actions);
        HotkeyModeInterpreter interpreter(mode);
        QString seen;
        for (QChar event : events) {
            // The argument tells whether the event is a release, so "p" passes false and "r"
            // passes true.
            switch (interpreter.handle(event == u'r')) {
            case HotkeyAction::StartRecording: seen += u'S'; break;
            case HotkeyAction::StopRecording: seen += u'T'; break;
            case HotkeyAction::Nothing: seen += u'-'; break;
            }
        }
        QCOMPARE(seen, actions);
    }

    // Each event: "k" a key press, "a" Alt alone held, "0" all modifiers
    // up, "s" Alt with Shift held; with its time. `fires` lists the indexes
    // of the events that complete a double tap.
    void doubleTap_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<QList<int>>("fires");
        QTest::newRow("two quick taps") << "a0a0" << QList<double> {10.0, 10.2, 10.4, 10.6} << QList<int> {3};
        // The first hold lasts 0.3 s and the releases lie 0.45 s apart (10.3 to 10.75); both still
        // count.
        QTest::newRow("limits are inclusive") << "a0a0" << QList<double> {10.0, 10.3, 10.5, 10.75} << QList<int> {3};
        // The releases at 10.2 and 10.75 are 0.55 s apart, which is too long. The second tap is
        // kept as a new first one, and the release at 10.9 completes the pair.
        QTest::newRow("second tap ends too late, becomes the first")
            << "a0a0a0" << QList<double> {10.0, 10.2, 10.55, 10.75, 10.8, 10.9} << QList<int> {5};
        // The middle hold lasts 0.35 s. It neither completes the pair nor counts as a first tap,
        // so the short tap after it stands alone.
        QTest::newRow("a long hold clears the first tap")
            << "a0a0a0" << QList<double> {10.0, 10.1, 10.2, 10.55, 10.6, 10.7} << QList<int> {};
        QTest::newRow("a key press in between")
            << "a0ka0" << QList<double> {10.0, 10.1, 10.15, 10.2, 10.3} << QList<int> {};
        // The outer taps end 0.2 s apart and would pair, but the chord between them makes the
        // detector forget the first.
        QTest::newRow("Alt with Shift") << "a0s0a0" << QList<double> {10.0, 10.1, 10.15, 10.2, 10.25, 10.3}
                                        << QList<int> {};
        // Firing uses up both taps. Otherwise the releases at 10.3 and 10.5 would fire again at
        // index 5.
        QTest::newRow("three taps fire once")
            << "a0a0a0" << QList<double> {10.0, 10.1, 10.2, 10.3, 10.4, 10.5} << QList<int> {3};
        QTest::newRow("release without a press") << "0a0" << QList<double> {10.0, 10.1, 10.2} << QList<int> {};
    }
    void doubleTap()
    {
        QFETCH(QString, events);
        QFETCH(QList<double>, times);
        QFETCH(QList<int>, fires);
        DoubleTapDetector detector;
        QList<int> fired;
        for (int i = 0; i < events.size(); ++i) {
            const QChar event = events.at(i);
            // Both "k" and "0" give no held modifiers; the first argument of handle() is what
            // tells them apart.
            const quint32 held = event == u'a' ? kOption : event == u's' ? (kOption | kShift) : 0u;
            if (detector.handle(event == u'k', held, times.at(i)))
                fired << i;
        }
        QCOMPARE(fired, fires);
    }

    // The repeated true must stay silent, so two signals are expected, true and then false. This
    // relies on the shared instance not being suspended beforehand.
    void suspendingIsAnnouncedOnce()
    {
        HotkeyControl &control = HotkeyControl::instance();
        QSignalSpy spy(&control, &HotkeyControl::suspendedChanged);
        control.setSuspended(true);
        control.setSuspended(true);
        QVERIFY(control.isSuspended());
        control.setSuspended(false);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestHotkeyLogic)
#include "tst_hotkeylogic.moc"
