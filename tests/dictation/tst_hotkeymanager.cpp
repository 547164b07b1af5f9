// The dictation hotkey over the in-memory key grab and raw key events:
// what is installed for each stored combination, the actions of presses and
// releases, refusals (invalid, held elsewhere, no raw events), a bare
// modifier, and lifting the key while the shortcut recorder captures.

#include "dictation/HotkeyControl.h"
#include "dictation/HotkeyManager.h"
#include "dictation/HotkeyNames.h"
#include "platform/x11/GlobalKeyGrab.h"
#include "platform/x11/RawKeyMonitor.h"

#include <QTest>

using namespace ph::dictation;
using namespace ph::dictation::hotkeys;
using ph::platform::x11::MemoryGlobalKeyGrab;
using ph::platform::x11::MemoryRawKeyMonitor;

namespace {

constexpr quint32 XK_F5 = 0xffc2;
constexpr quint32 XK_Alt_R = 0xffea;
constexpr quint32 XK_ISO_Level3_Shift = 0xfe03;

struct Rig
{
    HotkeyControl control;
    MemoryGlobalKeyGrab *grab = nullptr;
    MemoryRawKeyMonitor *raw = nullptr;
    std::unique_ptr<HotkeyManager> manager;
    QList<HotkeyAction> actions;

    Rig()
    {
        auto ownGrab = std::make_unique<MemoryGlobalKeyGrab>();
        auto ownRaw = std::make_unique<MemoryRawKeyMonitor>();
        grab = ownGrab.get();
        raw = ownRaw.get();
        raw->mapKey(XK_Alt_R, 108);
        raw->mapKey(XK_ISO_Level3_Shift, 92);
        manager = std::make_unique<HotkeyManager>(std::move(ownGrab), std::move(ownRaw), &control);
    }

    bool install(quint32 keyCode, quint32 modifiers, HotkeyMode mode = HotkeyMode::PushToTalk)
    {
        return manager->registerHotkey(keyCode, modifiers, mode, [this](HotkeyAction action) {
            if (action != HotkeyAction::Nothing)
                actions << action;
        });
    }
};

const HotkeyAction Start = HotkeyAction::StartRecording;
const HotkeyAction Stop = HotkeyAction::StopRecording;

} // namespace

class TestHotkeyManager : public QObject
{
    Q_OBJECT

private slots:
    void aKeyHotkeyIsGrabbedWithItsModifiers()
    {
        Rig rig;
        QVERIFY(rig.install(2, kControl | kShift)); // Ctrl+Shift+D
        QVERIFY(rig.grab->isGrabbed());
        QCOMPARE(rig.grab->keysym(), quint32('D'));
        QCOMPARE(rig.grab->modifiers(), quint16(4 | 1));
        QVERIFY(!rig.raw->isRunning());

        QVERIFY(rig.install(96, 0));
        QCOMPARE(rig.grab->keysym(), XK_F5);
        QCOMPARE(rig.grab->modifiers(), quint16(0));
        rig.manager->unregisterHotkey();
        QVERIFY(!rig.grab->isGrabbed());
    }

    void pressesAndReleasesBecomeActions()
    {
        Rig pushToTalk;
        QVERIFY(pushToTalk.install(96, 0, HotkeyMode::PushToTalk));
        pushToTalk.grab->press();
        pushToTalk.grab->press(); // auto-repeat while held
        pushToTalk.grab->release();
        QCOMPARE(pushToTalk.actions, (QList<HotkeyAction> {Start, Stop}));

        Rig toggle;
        QVERIFY(toggle.install(96, 0, HotkeyMode::Toggle));
        toggle.grab->press();
        toggle.grab->release();
        toggle.grab->press();
        toggle.grab->release();
        QCOMPARE(toggle.actions, (QList<HotkeyAction> {Start, Stop}));
    }

    void refusedCombinationsAreNeverReportedInstalled_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::newRow("code outside the table") << 200u << kCommand;
        QTest::newRow("a letter alone") << 0u << 0u;
        QTest::newRow("stored Fn") << kModifierOnly << kFn;
        QTest::newRow("no modifier bit") << kModifierOnly << 0u;
    }
    void refusedCombinationsAreNeverReportedInstalled()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        Rig rig;
        QVERIFY(!rig.install(keyCode, modifiers));
        QVERIFY(!rig.grab->isGrabbed());
        QVERIFY(!rig.raw->isRunning());
    }

    void aKeyHeldByAnotherApplicationIsRefused()
    {
        Rig rig;
        rig.grab->holdElsewhere(XK_F5, 0);
        QVERIFY(!rig.install(96, 0));
        QVERIFY(!rig.manager->isInstalled());
        // Another combination is still free.
        QVERIFY(rig.install(96, kShift));
    }

    void aBareModifierListensToRawKeys()
    {
        Rig rig;
        QVERIFY(rig.install(kModifierOnly, kRightOption));
        QVERIFY(rig.raw->isRunning());
        QVERIFY(!rig.grab->isGrabbed());
        rig.raw->press(108);
        rig.raw->press(50); // Shift while held: no second action
        rig.raw->release(50);
        rig.raw->press(108); // a repeat of the held key
        rig.raw->release(108);
        QCOMPARE(rig.actions, (QList<HotkeyAction> {Start, Stop}));
        // The third-level key that right Alt is on some layouts counts too;
        // left Alt does not.
        rig.raw->press(64);
        rig.raw->release(64);
        rig.raw->press(92);
        rig.raw->release(92);
        QCOMPARE(rig.actions, (QList<HotkeyAction> {Start, Stop, Start, Stop}));
    }

    // Without raw key events a bare modifier could never fire: the
    // registration is refused so the settings warn.
    void aBareModifierWithoutRawEventsIsRefused()
    {
        Rig rig;
        rig.raw->setAvailable(false);
        QVERIFY(!rig.install(kModifierOnly, kRightOption));
        QVERIFY(!rig.manager->isInstalled());
    }

    void aBareModifierNoKeyGivesIsRefused()
    {
        Rig rig;
        QVERIFY(!rig.install(kModifierOnly, kRightControl)); // not in the rig's keymap
    }

    void theRecorderLiftsTheKeyWhileItCaptures()
    {
        Rig rig;
        QVERIFY(rig.install(96, 0));
        rig.grab->press();
        rig.control.setSuspended(true);
        QVERIFY(!rig.grab->isGrabbed());
        // The take the held key started ends with the grab.
        QCOMPARE(rig.actions, (QList<HotkeyAction> {Start, Stop}));
        rig.control.setSuspended(false);
        QVERIFY(rig.grab->isGrabbed());
        QCOMPARE(rig.grab->grabCount(), 2);
        rig.grab->press();
        QCOMPARE(rig.actions.size(), 3);

        // A bare modifier stops listening the same way.
        Rig bare;
        QVERIFY(bare.install(kModifierOnly, kRightOption));
        bare.control.setSuspended(true);
        QVERIFY(!bare.raw->isRunning());
        bare.control.setSuspended(false);
        QVERIFY(bare.raw->isRunning());
    }

    void registeringWhileSuspendedInstallsAfterwards()
    {
        Rig rig;
        rig.control.setSuspended(true);
        QVERIFY(rig.install(96, 0));
        QVERIFY(!rig.grab->isGrabbed());
        rig.control.setSuspended(false);
        QVERIFY(rig.grab->isGrabbed());
    }

    void unregisteringEndsNothingByItself()
    {
        Rig rig;
        QVERIFY(rig.install(96, 0));
        rig.grab->press();
        rig.manager->unregisterHotkey();
        QCOMPARE(rig.actions, (QList<HotkeyAction> {Start}));
    }
};

QTEST_GUILESS_MAIN(TestHotkeyManager)
#include "tst_hotkeymanager.moc"
