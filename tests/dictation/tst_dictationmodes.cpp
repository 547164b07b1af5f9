// Dictation modes: the built-in table, the user's own modes (a malformed one
// left out), spoken-trigger detection with the first-word rule, the bias
// prompt, the active mode and the mode wheel's steps.

#include "dictation/DictationMode.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

using namespace ph::dictation;
using ph::platform::UserDefaults;

namespace {

// Two of these three decode. "broken" has an empty systemPrompt and no isCustom, and the tests
// count it as the one rejected. Order matters: "haiku" must stay last for the wrap-around in
// activeMode, and the triggers standup, scrum, haiku are expected in that order at the end of the
// bias prompt.
const char *kCustomModes = R"([
  {"id":"standup","name":"Standup","icon":"list.bullet","triggers":["standup","scrum"],
   "systemPrompt":"Turn this into a standup update.","allowsExpansion":true,"isCustom":true},
  {"id":"broken","name":"Broken","icon":"x","triggers":["broken"],"systemPrompt":"","allowsExpansion":false},
  {"id":"haiku","name":"Haiku","icon":"leaf","triggers":["haiku"],"systemPrompt":"Write a haiku.",
   "allowsExpansion":true,"isCustom":true}
])";

} // namespace

// Tests that need stored settings build their own in-memory UserDefaults, so modes written by one
// slot are not seen by another and the slots can run in any order.
class TestDictationModes : public QObject
{
    Q_OBJECT

private slots:
    void builtInTable()
    {
        const QList<DictationMode> &modes = DictationMode::builtIns();
        QCOMPARE(modes.size(), 16);
        QStringList ids;
        for (const DictationMode &mode : modes)
            ids << mode.id;
        // The comparison is ordered, so moving a row fails here as well as losing one. "prompt" is
        // the fifth id, which agrees with the four core modes and the first preset checked below.
        QCOMPARE(ids,
                 QStringList({"raw", "faithful", "agent", "action", "prompt", "code", "deal", "exec", "email", "notes",
                              "diplomatic", "feedback", "risk", "meddic", "commit", "slack"}));
        QCOMPARE(DictationMode::coreModes().size(), 4);
        QCOMPARE(DictationMode::presetModes().first().id, QStringLiteral("prompt"));
        // This is the mode a transcript gets when no trigger opens it. It has no prompt, and its
        // display name differs from the id, so settings and lookups must use "faithful", not
        // "Clean".
        QVERIFY(DictationMode::faithful().systemPrompt.isEmpty());
        QCOMPARE(DictationMode::faithful().name, QStringLiteral("Clean"));
        QVERIFY(!DictationMode::builtIn(QStringLiteral("code"))->allowsExpansion);
        // The escape is the single ellipsis character; three full stops in the prompt would not
        // match.
        QVERIFY(DictationMode::builtIn(QStringLiteral("agent"))->systemPrompt.contains(u'\u2026'));
        // The JSON form has the seven keys and reads back equal.
        const DictationMode &email = *DictationMode::builtIn(QStringLiteral("email"));
        QCOMPARE(DictationMode::fromJson(email.toJson()), email);
    }

    // Entries are decoded one by one: a bad one between two good ones costs neither neighbour, and
    // the stored order is kept.
    void customModesLeaveOutWhatDoesNotDecode()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        defaults.set(QStringLiteral("modes.custom"), QByteArray(kCustomModes));
        const QList<DictationMode> custom = DictationMode::customModes(defaults);
        QCOMPARE(custom.size(), 2);
        QCOMPARE(custom.at(0).id, QStringLiteral("standup"));
        QCOMPARE(custom.at(1).id, QStringLiteral("haiku"));
        // decodeCustom works on the bytes directly and also reports how many entries it dropped: 3
        // stored, 2 decoded, 1 rejected.
        QCOMPARE(DictationMode::decodeCustom(QByteArray(kCustomModes)).rejected, 1);

        // Overwrites the good value under the same key, so the empty result also shows that modes
        // from the earlier read are not kept.
        defaults.set(QStringLiteral("modes.custom"), QStringLiteral("{not json"));
        QVERIFY(DictationMode::customModes(defaults).isEmpty());
    }

    // Each row gives the transcript, the id of the mode it should select and the text left for
    // that mode. Rows that expect "faithful" also expect the transcript back unchanged,
    // punctuation included.
    void detection_data()
    {
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");

        // The trigger, the colon and blank after it and the closing full stop all go. A full stop
        // is kept when no trigger matched, as in "trigger as the second word".
        QTest::newRow("email first") << "Email: lunch is moved to Friday."
                                     << "email"
                                     << "lunch is moved to Friday";
        // Taking the trigger away would leave nothing to insert, so the word counts as dictated
        // text.
        QTest::newRow("trigger alone") << "email"
                                       << "faithful"
                                       << "email";
        // Separators are not text: after "Email" only ": ..." remains, so this is treated like the
        // trigger alone and the dots survive.
        QTest::newRow("trigger with separators only") << "Email: ..."
                                                      << "faithful"
                                                      << "Email: ...";
        // A trigger has to end at a word boundary; "email" followed by "ing" is no match.
        QTest::newRow("word that begins with a trigger") << "emailing the team now"
                                                         << "faithful"
                                                         << "emailing the team now";
        QTest::newRow("any letter case") << "SLACK running late"
                                         << "slack"
                                         << "running late";
        QTest::newRow("leading blanks") << "  code rename the parser"
                                        << "code"
                                        << "rename the parser";
        // The rule concerns where the trigger starts, not its length: both words are matched at
        // the start and both are removed.
        QTest::newRow("multi-word trigger") << "image prompt a red fox at dawn"
                                            << "prompt"
                                            << "a red fox at dawn";
        // "code" is a trigger too, but it is not at the start, so it stays in the text.
        QTest::newRow("the first word decides") << "email the code review notes"
                                                << "email"
                                                << "the code review notes";
        // Triggers later in the sentence select nothing and drop nothing.
        QTest::newRow("trigger as the second word") << "Please email John about Friday."
                                                    << "faithful"
                                                    << "Please email John about Friday.";
        QTest::newRow("action later in the sentence") << "Take action on the ticket today."
                                                      << "faithful"
                                                      << "Take action on the ticket today.";
        // "raw" starts at character 8, so a search through the opening 16 characters would wrongly
        // pick it.
        QTest::newRow("trigger within 16 characters") << "Okay so raw data is fine"
                                                      << "faithful"
                                                      << "Okay so raw data is fine";
        QTest::newRow("custom mode") << "Standup — shipped the importer"
                                     << "standup"
                                     << "shipped the importer";
        // A rejected entry must not listen for its trigger either.
        QTest::newRow("malformed custom mode") << "broken pipes everywhere"
                                               << "faithful"
                                               << "broken pipes everywhere";
    }

    void detection()
    {
        QFETCH(QString, transcript);
        QFETCH(QString, mode);
        QFETCH(QString, text);
        UserDefaults defaults(UserDefaults::memoryStore());
        defaults.set(QStringLiteral("modes.custom"), QByteArray(kCustomModes));
        // The second argument is the mode used when nothing is spoken, which is why the rows
        // without a match expect "faithful".
        const ModeChoice choice
            = detectMode(transcript, DictationMode::faithful(), DictationMode::customModes(defaults));
        QCOMPARE(choice.mode.id, mode);
        QCOMPARE(choice.text, text);
        // No row selects faithful by voice, so the flag can be derived from the mode id. A row
        // that did would need a column of its own.
        QCOMPARE(choice.spoken, mode != QLatin1String("faithful"));
    }

    void biasPrompt_data()
    {
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<bool>("withCustom");
        QTest::addColumn<QString>("expected");

        // The expected built-in trigger words, in order. Not every built-in mode contributes:
        // "deal", "risk" and "commit", for example, are absent.
        const QString fixed = QStringLiteral(
            "raw, clean, agent, action, task, imagine, prompt, code, exec, meddic, diplomatic, email, slack");
        QTest::newRow("no vocabulary") << QStringList() << false
                                       << QStringLiteral("Terms that may be used: ") + fixed + u'.';
        // Blanks at the ends and letter case are ignored when comparing, so "ruvu " repeats "Ruvu"
        // and the first spelling wins. Empty and blank targets add no term and no stray comma.
        QTest::newRow("each term once") << QStringList({"Ruvu", "ruvu ", "", "  "}) << false
                                        << QStringLiteral("Terms that may be used: Ruvu, ") + fixed + u'.';
        // Vocabulary comes first, so its "Slack" displaces the later trigger "slack". The expected
        // text is the fixed list without its last 7 characters, ", slack".
        QTest::newRow("a target equal to a trigger") << QStringList({"Slack"}) << false
                                                     << QStringLiteral("Terms that may be used: Slack, ")
                + fixed.left(fixed.size() - QStringLiteral(", slack").size()) + u'.';
        // Both triggers of "standup" are added, then "haiku"; "broken" was rejected and adds none.
        QTest::newRow("custom triggers") << QStringList() << true
                                         << QStringLiteral("Terms that may be used: ") + fixed
                + QStringLiteral(", standup, scrum, haiku.");
    }

    void biasPrompt()
    {
        QFETCH(QStringList, targets);
        QFETCH(bool, withCustom);
        QFETCH(QString, expected);
        QList<Vocabulary::Entry> vocabulary;
        for (const QString &target : targets)
            vocabulary << Vocabulary::Entry::make(QStringLiteral("x"), target, false);
        const QList<DictationMode> custom
            = withCustom ? DictationMode::decodeCustom(QByteArray(kCustomModes)).modes : QList<DictationMode>();
        // The qualification is needed: inside this class the plain name finds the test slot, not
        // the function under test.
        QCOMPARE(ph::dictation::biasPrompt(vocabulary, custom), expected);
    }

    void biasPromptIsCutAt800Characters()
    {
        // One term of 801 characters with the trigger words after it.
        const QList<Vocabulary::Entry> vocabulary {
            Vocabulary::Entry::make(QStringLiteral("x"), QString(801, u'a'), false)};
        // Only the list of terms is limited. 800 of the 801 letters stay and the triggers fall
        // away, while the 24-character lead-in and the full stop come on top, 825 characters in
        // all.
        const QString prompt = ph::dictation::biasPrompt(vocabulary);
        QCOMPARE(prompt, QStringLiteral("Terms that may be used: ") + QString(800, u'a') + u'.');
    }

    void activeMode()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        QCOMPARE(ModeController(defaults).activeId(), QStringLiteral("faithful"));

        defaults.set(QStringLiteral("mode.active"), QStringLiteral("email")); // a preset: never active
        QCOMPARE(ModeController(defaults).activeId(), QStringLiteral("faithful"));

        // Unlike a preset, a custom mode may be active, provided its definition is stored along
        // with the id.
        defaults.set(QStringLiteral("modes.custom"), QByteArray(kCustomModes));
        defaults.set(QStringLiteral("mode.active"), QStringLiteral("haiku"));
        ModeController controller(defaults);
        QCOMPARE(controller.activeId(), QStringLiteral("haiku"));

        QSignalSpy changed(&controller, &ModeController::activeChanged);
        controller.cycle(1); // past the last custom mode: back to the first core mode
        QCOMPARE(controller.activeId(), QStringLiteral("raw"));
        // The ring closes in both directions: one step back from the first mode lands on the last
        // custom one.
        controller.cycle(-1);
        QCOMPARE(controller.activeId(), QStringLiteral("haiku"));
        controller.resetToDefault();
        QCOMPARE(controller.activeId(), QStringLiteral("faithful"));
        // One signal for each of the two steps and one for the reset.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(defaults.string(QStringLiteral("mode.active")), QStringLiteral("faithful"));
    }

    // The wheel only steps while a dictation records, one step per event
    // however far the distance went; nothing is taken from other windows.
    void modeWheelSteps()
    {
        // The sign is reversed: a negative distance steps forward (1), a positive one back (-1).
        // With false as the second argument any distance steps at once; with true distances add up
        // first.
        ModeScroller scroller;
        QSignalSpy cycles(&scroller, &ModeScroller::cycle);
        QCOMPARE(scroller.scroll(-1, false), 0); // not recording

        scroller.setActive(true);
        QCOMPARE(scroller.scroll(-1, false), 1);
        QCOMPARE(scroller.scroll(3, false), -1);
        QCOMPARE(scroller.scroll(2, true), 0);
        QCOMPARE(scroller.scroll(2, true), 0);
        // The sums are 2, 4 and 7, and only 7 is enough for a step. The whole sum is then dropped
        // rather than a remainder kept, so the next step needs the full distance again.
        QCOMPARE(scroller.scroll(3, true), -1);
        QCOMPARE(scroller.accumulated(), 0.0);
        // Only calls that return a step emit the signal; the two that merely gathered distance and
        // the one before activation do not.
        QCOMPARE(cycles.count(), 3);

        scroller.setActive(false);
        QCOMPARE(scroller.scroll(10, false), 0);
    }

    // An arrow key steps at once, whatever distance the wheel gathered (it
    // starts afresh), and only while a dictation records.
    void arrowKeysStep()
    {
        ModeScroller scroller;
        QSignalSpy cycles(&scroller, &ModeScroller::cycle);
        QVERIFY(!scroller.step(1)); // not recording
        scroller.setActive(true);
        // A distance of 4 is gathered but stays below a step, which gives the arrow key something
        // to clear.
        QCOMPARE(scroller.scroll(4, true), 0);
        QVERIFY(scroller.step(1));
        QCOMPARE(scroller.accumulated(), 0.0);
        QVERIFY(scroller.step(-1));
        // Zero is no direction: it is refused even while active and emits nothing, so the count
        // below stays at 2.
        QVERIFY(!scroller.step(0));
        QCOMPARE(cycles.count(), 2);
        QCOMPARE(cycles.at(0).at(0).toInt(), 1);
        QCOMPARE(cycles.at(1).at(0).toInt(), -1);
    }
};

QTEST_GUILESS_MAIN(TestDictationModes)
#include "tst_dictationmodes.moc"
