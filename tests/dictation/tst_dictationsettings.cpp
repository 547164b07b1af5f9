// The dictation settings: how each stored value reads (defaults for absent,
// wrongly typed and out-of-range values), write-through, the vocabulary's
// stored form and the vocabulary pane's list model.

#include "dictation/PreferencesStore.h"
#include "dictation/VocabularyModel.h"
#include "platform/UserDefaults.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace ph::dictation;
using ph::platform::UserDefaults;

// Checks the preferences store from both ends. Raw values are placed in a memory-backed
// UserDefaults and read back through PreferencesStore, then setters are called and the raw values
// are inspected in the same defaults object. Each test makes its own defaults and then a store on
// top, so no test depends on what another wrote, and the defaults outlive the store that uses
// them. The last test adds VocabularyModel above the store and follows one edit through model
// signals, store and stored text.
Q_DECLARE_METATYPE(QVariant)

class TestDictationSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWithNothingStored()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        PreferencesStore store(defaults);
        // Key code 96 with no modifiers is the pair the settings page labels F5, and its Reset
        // button writes the same two numbers.
        QCOMPARE(store.hotkeyKeyCode(), 96u);
        QCOMPARE(store.hotkeyModifiers(), 0u);
        QCOMPARE(store.hotkeyMode(), HotkeyMode::PushToTalk);
        QVERIFY(store.vocabulary().isEmpty());
        QVERIFY(!store.mirelEnabled());
        QVERIFY(store.llmCleanupEnabled());
        QCOMPARE(store.llmCleanupModel(), LLMCleanupModel::GroqLlama70B);
        QCOMPARE(store.llmCleanupPrompt(), defaultCleanupPrompt());
        QCOMPARE(store.apiProvider(), APIProvider::Local);
        QVERIFY(store.soundsEnabled());
        QCOMPARE(store.soundVolume(), 0.5);
        QVERIFY(store.hudEnabled());
        QCOMPARE(store.inputDeviceUID(), QString());
        QCOMPARE(store.outputDeviceUID(), QString());
        QVERIFY(store.hotkeyRegistrationOK());
        // Reading writes nothing.
        QVERIFY(defaults.object(QStringLiteral("hotkey.keyCode")).isNull());
        // Pins the length of the default prompt in UTF-16 units, so an edit that changes the
        // length fails here until the number is changed with it.
        QCOMPARE(defaultCleanupPrompt().size(), 845);
    }

    void storedValuesRead_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");

        // Takes the values as QVariant, so bools, doubles and strings convert by themselves while
        // enumerations need QVariant::fromValue. The type put into the stored column matters as
        // much as the value, which is why integers are spelled qint64.
        const auto row = [](const char *name, const char *key, QVariant stored, const char *property,
                            QVariant expected) {
            QTest::newRow(name) << QString::fromLatin1(key) << stored << QString::fromLatin1(property) << expected;
        };
        row("key code", "hotkey.keyCode", qint64(122), "hotkeyKeyCode", quint32(122));
        // The two hotkey numbers differ in strictness: digits stored as text are refused for the
        // key code, which falls back to 96, but accepted for the modifiers, where "4352" reads as
        // 4352.
        row("key code as digits", "hotkey.keyCode", QStringLiteral("122"), "hotkeyKeyCode", quint32(96));
        row("key code negative", "hotkey.keyCode", qint64(-1), "hotkeyKeyCode", quint32(96));
        // 1 << 33 is 8589934592, above the 32-bit limit of 4294967295. Narrowed without a range
        // check it would become 0, which is the key code of A, so the check has to come before the
        // cast. The next row shows that the limit itself is accepted.
        row("key code past 32 bits", "hotkey.keyCode", qint64(1) << 33, "hotkeyKeyCode", quint32(96));
        row("key code largest", "hotkey.keyCode", qint64(4294967295LL), "hotkeyKeyCode", quint32(4294967295u));
        row("modifiers", "hotkey.modifiers", qint64(0x900), "hotkeyModifiers", quint32(0x900));
        row("modifiers as digits", "hotkey.modifiers", QStringLiteral("4352"), "hotkeyModifiers", quint32(4352));
        row("modifiers as text", "hotkey.modifiers", QStringLiteral("shift"), "hotkeyModifiers", quint32(0));
        row("modifiers out of range", "hotkey.modifiers", qint64(-5), "hotkeyModifiers", quint32(0));
        row("toggle", "hotkey.mode", QStringLiteral("toggle"), "hotkeyMode", QVariant::fromValue(HotkeyMode::Toggle));
        row("Toggle in capitals", "hotkey.mode", QStringLiteral("Toggle"), "hotkeyMode",
            QVariant::fromValue(HotkeyMode::PushToTalk));
        // The mode is matched by its text, so a number is not taken as an index into the
        // enumeration.
        row("mode as a number", "hotkey.mode", qint64(1), "hotkeyMode", QVariant::fromValue(HotkeyMode::PushToTalk));
        row("enabled", "mirelEnabled", true, "mirelEnabled", true);
        row("enabled as text", "mirelEnabled", QStringLiteral("true"), "mirelEnabled", false);
        row("clean-up off", "llm.cleanup.enabled", false, "llmCleanupEnabled", false);
        // The wrong type gives the default and not a converted value: 0 here reads as true because
        // clean-up is on by default, just as the text "true" above reads as false for
        // mirelEnabled.
        row("clean-up as a number", "llm.cleanup.enabled", qint64(0), "llmCleanupEnabled", true);
        row("openai model", "llm.cleanup.model", QStringLiteral("openai/gpt-4o-mini"), "llmCleanupModel",
            QVariant::fromValue(LLMCleanupModel::OpenAIGPT4oMini));
        row("unknown model", "llm.cleanup.model", QStringLiteral("OpenAI/gpt-4o-mini"), "llmCleanupModel",
            QVariant::fromValue(LLMCleanupModel::GroqLlama70B));
        row("hosted", "api.provider", QStringLiteral("hosted"), "apiProvider",
            QVariant::fromValue(APIProvider::Hosted));
        row("openai", "api.provider", QStringLiteral("openai"), "apiProvider",
            QVariant::fromValue(APIProvider::OpenAI));
        row("unknown provider", "api.provider", QStringLiteral("azure"), "apiProvider",
            QVariant::fromValue(APIProvider::Local));
        row("empty prompt stays", "llm.cleanup.prompt", QString(""), "llmCleanupPrompt", QString(""));
        row("prompt as a number", "llm.cleanup.prompt", qint64(3), "llmCleanupPrompt", defaultCleanupPrompt());
        row("volume 1 as an integer", "feedback.sounds.volume", qint64(1), "soundVolume", 1.0);
        row("volume", "feedback.sounds.volume", 0.25, "soundVolume", 0.25);
        // A stored volume out of range is discarded for the default 0.5, not clamped to 1.0. The
        // setter behaves differently: setSoundVolume(3) below gives 1.0.
        row("volume too loud", "feedback.sounds.volume", 7.0, "soundVolume", 0.5);
        row("volume as text", "feedback.sounds.volume", QStringLiteral("0.3"), "soundVolume", 0.5);
        row("hud off", "feedback.hud.enabled", false, "hudEnabled", false);
        row("microphone", "audio.inputDeviceUID", QStringLiteral("alsa_input.usb"), "inputDeviceUID",
            QStringLiteral("alsa_input.usb"));
        row("microphone as a number", "audio.inputDeviceUID", qint64(4), "inputDeviceUID", QString());
    }

    void storedValuesRead()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        UserDefaults defaults(UserDefaults::memoryStore());
        // The value is stored before the store is constructed, so the test covers what a store
        // finds at start-up.
        defaults.set(key, stored);
        PreferencesStore store(defaults);
        // Reads through the Qt property system, so one body serves every row. A property name the
        // store does not declare gives an invalid QVariant, and the comparison then fails.
        const QVariant actual = store.property(property.toLatin1().constData());
        QCOMPARE(actual, expected);
    }

    void settingWritesAtOnceAndNotifies()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        PreferencesStore store(defaults);
        QSignalSpy provider(&store, &PreferencesStore::apiProviderChanged);
        store.setApiProvider(APIProvider::Groq);
        QCOMPARE(provider.count(), 1);
        // Looks at the raw value right after the setter returns, with no event loop run between,
        // so a delayed write would fail here.
        QCOMPARE(defaults.object(QStringLiteral("api.provider")), QVariant(QStringLiteral("groq")));
        store.setHotkeyMode(HotkeyMode::Toggle);
        QCOMPARE(defaults.object(QStringLiteral("hotkey.mode")), QVariant(QStringLiteral("toggle")));
        store.setHotkeyKeyCode(0xFFFF);
        store.setLlmCleanupModel(LLMCleanupModel::OpenAIGPT4oMini);
        store.setSoundVolume(3);
        QCOMPARE(store.soundVolume(), 1.0);

        // A new store reads what the first wrote.
        PreferencesStore again(defaults);
        QCOMPARE(again.apiProvider(), APIProvider::Groq);
        QCOMPARE(again.hotkeyMode(), HotkeyMode::Toggle);
        QCOMPARE(again.hotkeyKeyCode(), 0xFFFFu);
        QCOMPARE(again.llmCleanupModel(), LLMCleanupModel::OpenAIGPT4oMini);

        // The registration flag is never stored.
        QSignalSpy changed(&defaults, &UserDefaults::changed);
        // The spy above was created after the earlier setters had written, so its count covers
        // this call alone. Zero means the flag changed in memory without reaching the defaults.
        store.setHotkeyRegistrationOK(false);
        QVERIFY(!store.hotkeyRegistrationOK());
        QCOMPARE(changed.count(), 0);
    }

    void enumerationsFromRawValues()
    {
        QCOMPARE(cleanupModelFromRaw(QStringLiteral("groq/llama-3.3-70b-versatile")), LLMCleanupModel::GroqLlama70B);
        QCOMPARE(cleanupModelFromRaw(QStringLiteral("GROQ/llama-3.3-70b-versatile")), std::nullopt);
        // The raw value carries a provider prefix that is not sent: "groq/llama-3.3-70b-versatile"
        // is stored, "llama-3.3-70b-versatile" goes into the request.
        QCOMPARE(modelSent(LLMCleanupModel::GroqLlama70B), QStringLiteral("llama-3.3-70b-versatile"));
        QCOMPARE(modelSent(LLMCleanupModel::OpenAIGPT4oMini), QStringLiteral("gpt-4o-mini"));
        QCOMPARE(apiProviderFromRaw(QStringLiteral("local")), APIProvider::Local);
        QCOMPARE(apiProviderFromRaw(QStringLiteral("Local")), std::nullopt);
        QVERIFY(needsKey(APIProvider::Groq) && needsKey(APIProvider::OpenAI));
        QVERIFY(!needsKey(APIProvider::Hosted) && !needsKey(APIProvider::Local));
    }

    // A stored vocabulary keeps the entries that decode; text that is no list
    // at all reads as empty, and the next change overwrites it.
    void storedVocabularyKeepsGoodEntries()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        // The second object has no "caseInsensitive" and is dropped whole, not completed with a
        // default. Three objects thus give two entries and a rejected count of 1, and the
        // Kubernetes entry moves up to index 1.
        defaults.set(QStringLiteral("vocabulary.json"),
                     QStringLiteral(R"([{"from":"ruvu","to":"Ruvu","caseInsensitive":true},
                                        {"from":"gonna","to":"going to"},
                                        {"from":"k8s","to":"Kubernetes","caseInsensitive":false}])"));
        PreferencesStore store(defaults);
        QCOMPARE(store.vocabulary().size(), 2);
        QCOMPARE(store.vocabularyRejected(), 1);
        QCOMPARE(store.vocabulary().at(0), Vocabulary::Entry::make("ruvu", "Ruvu", true));
        QCOMPARE(store.vocabulary().at(1).to, QStringLiteral("Kubernetes"));

        defaults.set(QStringLiteral("vocabulary.json"), QStringLiteral("not json"));
        PreferencesStore broken(defaults);
        QVERIFY(broken.vocabulary().isEmpty());
        broken.setVocabulary({Vocabulary::Entry::make("a", "b", false)});
        // Compares the complete text, so it fixes the stored form: two-space indentation, keys in
        // alphabetical order and no newline at the end.
        QCOMPARE(defaults.string(QStringLiteral("vocabulary.json")),
                 QStringLiteral("[\n  {\n    \"caseInsensitive\": false,\n    \"from\": \"a\",\n"
                                "    \"to\": \"b\"\n  }\n]"));
    }

    void vocabularyModelFollowsTheStore()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        PreferencesStore store(defaults);
        VocabularyModel model(store);
        // Attached before the first change, so it checks the model's signals and indexes during
        // each later step and reports an inconsistency as a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Must stay at zero to the end. A reset would make a view rebuild its rows, where single
        // inserts, changes and removals let it keep the others.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // The spaces around the heard text are trimmed before storing, as the FromRole check below
        // shows. Text that is nothing but spaces is refused, so the insert count stops at 2.
        QVERIFY(model.add(QStringLiteral(" ruvu "), QStringLiteral("Ruvu"), true));
        QVERIFY(model.add(QStringLiteral("gonna"), QStringLiteral("going to"), true));
        QVERIFY(!model.add(QStringLiteral("   "), QStringLiteral("Anything"), false));
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0), VocabularyModel::FromRole), QVariant(QStringLiteral("ruvu")));

        QVERIFY(model.update(1, QStringLiteral("gotta"), QStringLiteral("got to"), false));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.data(model.index(1), VocabularyModel::ToRole), QVariant(QStringLiteral("got to")));

        // Removing row 0 leaves the updated "gotta" entry as the only one, and the last two checks
        // find it both in the store and in the stored text.
        model.remove(0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(store.vocabulary().size(), 1);
        QVERIFY(defaults.string(QStringLiteral("vocabulary.json")).contains(QStringLiteral("gotta")));
    }
};

// A core application without a GUI is enough, since the store and the list model are exercised
// without any window.
QTEST_GUILESS_MAIN(TestDictationSettings)
#include "tst_dictationsettings.moc"
