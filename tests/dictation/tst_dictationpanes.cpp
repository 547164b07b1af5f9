// The rules behind the dictation settings panes, without a window: what the
// shortcut field takes from a sequence of key events, the capture handler's
// refusals, the stored hotkeys this computer cannot use, the vocabulary's
// pasted lines and blank rows, and the device pickers' entries, each list
// under QAbstractItemModelTester.

#include "dictation/DictationSettingsModels.h"
#include "dictation/PreferencesStore.h"
#include "dictation/ShortcutCapture.h"
#include "dictation/VocabularyModel.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ph::dictation;
using ph::platform::UserDefaults;

namespace {

// One step of a key sequence: a modifier bit going down ('d') or up ('u'),
// or a key ('k') with its stored code and mask.
struct Step
{
    char kind;
    quint32 value;
    quint32 mask = 0;
};

std::optional<ShortcutCapture::Capture> run(ShortcutCapture &capture, const QList<Step> &steps)
{
    std::optional<ShortcutCapture::Capture> result;
    for (const Step &step : steps) {
        if (step.kind == 'd')
            capture.modifierDown(step.value);
        else if (step.kind == 'u')
            result = capture.modifierUp(step.value);
        else
            result = capture.keyDown(step.value, step.mask);
        if (result)
            break;
    }
    return result;
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(std::optional<ShortcutCapture::Capture>)

class TestDictationPanes : public QObject
{
    Q_OBJECT

private slots:
    // A bare modifier is taken when it is released with no key in between,
    // so a combination whose modifier goes down after the click is recorded
    // whole (taking the modifier as it went down recorded a bare Ctrl here).
    void captureSequences_data()
    {
        using Capture = ShortcutCapture::Capture;
        QTest::addColumn<int>("held"); // Qt modifiers at the click
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<std::optional<Capture>>("expected");
        QTest::newRow("Ctrl pressed after the click, then D")
            << 0 << QList<Step> {{'d', 0x1}, {'k', 2, 0x1000}} << std::optional(Capture {2, 0x1000});
        QTest::newRow("Ctrl down alone goes on") << 0 << QList<Step> {{'d', 0x1}} << std::optional<Capture>();
        QTest::newRow("right Alt pressed and released")
            << 0 << QList<Step> {{'d', 0x40}, {'u', 0x40}} << std::optional(Capture {0xFFFF, 0x40});
        QTest::newRow("left Alt before right Super")
            << 0 << QList<Step> {{'d', 0x10}, {'d', 0x20}, {'u', 0x10}} << std::optional(Capture {0xFFFF, 0x20});
        QTest::newRow("Shift held at the click, released: goes on")
            << int(Qt::ShiftModifier) << QList<Step> {{'u', 0x2}} << std::optional<Capture>();
        QTest::newRow("Shift held at the click, with F6")
            << int(Qt::ShiftModifier) << QList<Step> {{'k', 97, 0x200}} << std::optional(Capture {97, 0x200});
        QTest::newRow("F5 alone") << 0 << QList<Step> {{'k', 96, 0}} << std::optional(Capture {96, 0});
    }
    void captureSequences()
    {
        QFETCH(int, held);
        QFETCH(QList<Step>, steps);
        QFETCH(std::optional<ShortcutCapture::Capture>, expected);
        ShortcutCapture capture;
        QSignalSpy captured(&capture, &ShortcutCapture::captured);
        QVERIFY(!run(capture, steps)); // not listening before the click
        capture.begin(held);
        QCOMPARE(run(capture, steps), expected);
        QCOMPARE(capture.capturing(), !expected.has_value());
        QCOMPARE(captured.count(), expected ? 1 : 0);
    }

    // Key events as the field receives them: the X keycode tells right Alt
    // from left; a key without a stored code ends the capture unusable.
    void captureFromQtEvents()
    {
        ShortcutCapture capture;
        QSignalSpy captured(&capture, &ShortcutCapture::captured);
        QVERIFY(!capture.keyPressed(Qt::Key_F5, 0, 71, false));
        capture.begin(0);
        QVERIFY(capture.keyPressed(Qt::Key_Alt, Qt::AltModifier, 108, false));
        QVERIFY(capture.keyPressed(Qt::Key_Alt, Qt::AltModifier, 108, true));
        QVERIFY(capture.keyReleased(Qt::Key_Alt, 0, 108, false));
        QCOMPARE(captured.takeFirst(), (QVariantList {0xFFFFu, 0x40u}));

        capture.begin(0);
        capture.keyPressed(Qt::Key_Shift, Qt::ShiftModifier, 0, false);
        capture.keyPressed(Qt::Key_D, Qt::ShiftModifier | Qt::MetaModifier, 40, false);
        QCOMPARE(captured.takeFirst(), (QVariantList {2u, 0x300u}));

        capture.begin(0);
        capture.keyPressed(Qt::Key_Launch0, 0, 0, false);
        QCOMPARE(captured.takeFirst(), (QVariantList {ShortcutCapture::kUnknownKeyCode, 0u}));
    }

    // The capture handler stores what the check accepts and names the reason
    // of a refusal; the stored hotkey this computer cannot use is told.
    void captureHandler()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        PreferencesStore store(defaults);
        DictationSettingsServices services;
        services.preferences = &store;
        DictationSettingsServices::install(services);
        {
            HotkeyPaneModel pane;
            pane.accept(0, 0);
            QVERIFY(pane.rejected().startsWith(QStringLiteral("A needs a modifier (Ctrl, Alt, Shift or Super)")));
            QCOMPARE(store.hotkeyKeyCode(), 96u);
            pane.accept(ShortcutCapture::kUnknownKeyCode, 0x100);
            QCOMPARE(pane.rejected(), QStringLiteral("That key can't be used as a shortcut."));
            pane.accept(0xFFFF, 0x800000);
            QVERIFY(!pane.rejected().isEmpty());
            pane.accept(0, 0x1000);
            QCOMPARE(pane.rejected(), QString());
            QCOMPARE(defaults.integer(QStringLiteral("hotkey.keyCode")), 0);
            QCOMPARE(defaults.integer(QStringLiteral("hotkey.modifiers")), 0x1000);
            pane.accept(0, 0);
            pane.resetToF5();
            QCOMPARE(pane.rejected(), QString());
            QCOMPARE(pane.shortcutName(), QStringLiteral("F5"));
        }
        QVERIFY(HotkeyPaneModel::storedWarning(96, 0).isEmpty());
        QVERIFY(HotkeyPaneModel::storedWarning(0xFFFF, 0x800000).contains(QLatin1String("Fn")));
        QVERIFY(!HotkeyPaneModel::storedWarning(200, 0x100).isEmpty());
        QVERIFY(!HotkeyPaneModel::storedWarning(0xFFFF, 0).isEmpty());
        DictationSettingsServices::install({});
    }

    // Blank rows are the pane's new rows and are stored; pasted lines need
    // both sides; several pasted rows are one insert.
    void vocabularyEditing()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        PreferencesStore store(defaults);
        VocabularyModel model(store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        QCOMPARE(model.addBlank(), 0);
        QCOMPARE(store.vocabulary().at(0), Vocabulary::Entry::make({}, {}, true));
        model.setFrom(0, QStringLiteral("p"));
        model.setFrom(0, QString()); // what the field shows is stored, even empty
        model.setTo(0, QStringLiteral("Parleyhound "));
        model.setCaseInsensitive(0, false);
        QCOMPARE(store.vocabulary().at(0), Vocabulary::Entry::make({}, QStringLiteral("Parleyhound "), false));

        const int added = model.paste(QStringLiteral("a\tA\n\tonly replaced\nonly heard ->\n   \nno separator\n"
                                                     "b -> B\r\nc \u2192 C"));
        QCOMPARE(added, 3);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(store.vocabulary().at(1), Vocabulary::Entry::make("a", "A", true));
        QCOMPARE(store.vocabulary().at(2), Vocabulary::Entry::make("b", "B", true));
        QCOMPARE(store.vocabulary().at(3), Vocabulary::Entry::make("c", "C", true));
        QCOMPARE(model.paste(QStringLiteral("\tx\ny\t")), 0);
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(reset.count(), 0);
    }

    // The input picker: "System default", the devices, and the pinned
    // microphone that is gone as its own last entry while it is pinned.
    void devicePickers()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        PreferencesStore store(defaults);
        ph::platform::audio::FakeAudioServer server;
        auto state = ph::platform::audio::FakeAudioServer::desktopState();
        state.sinks[0].description = QStringLiteral("Speakers");
        server.setState(state);
        DictationSettingsServices services;
        services.preferences = &store;
        services.audio = &server;
        DictationSettingsServices::install(services);
        store.setInputDeviceUID(QStringLiteral("gone"));
        store.setOutputDeviceUID(QStringLiteral("gone-too"));

        AudioPaneModel pane;
        QAbstractItemModelTester inputs(pane.inputs(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester outputs(pane.outputs(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        pane.load();
        QVERIFY(pane.micMissing());
        QCOMPARE(pane.inputs()->count(), 3);
        QCOMPARE(pane.inputs()->chosenName(), QStringLiteral("Previously selected device (unavailable)"));
        QCOMPARE(pane.outputs()->count(), 2);
        QCOMPARE(pane.outputs()->chosenRow(), -1); // a gone output matches nothing

        QSignalSpy removed(pane.inputs(), &QAbstractItemModel::rowsRemoved);
        pane.chooseInput(1);
        QCOMPARE(store.inputDeviceUID(), QStringLiteral("mic"));
        QVERIFY(!pane.micMissing());
        QCOMPARE(removed.count(), 1);
        QCOMPARE(pane.inputs()->chosenRow(), 1);
        pane.chooseOutput(0);
        QCOMPARE(store.outputDeviceUID(), QString());
        QCOMPARE(pane.outputs()->chosenName(), QStringLiteral("System default"));
        DictationSettingsServices::install({});
    }
};

QTEST_MAIN(TestDictationPanes)
#include "tst_dictationpanes.moc"
