// Post-processing of a transcript: white space, noise, the vocabulary (an
// empty entry skipped), capitalisation, the clean-up's length rule and its
// failures, the per-application prompts, and log lines that carry counts
// only — no dictated word reaches the journal or the file log.

#include "core/Log.h"
#include "dictation/PostProcessor.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ph::dictation;
using ph::platform::UserDefaults;

namespace {

// A clean-up client with a scripted answer, counting its calls.
class ScriptedCleanup final : public LLMCleanupClient
{
public:
    // The scripted result is either a text or a CleanupError, and each call gives the same one.
    explicit ScriptedCleanup(Result answer)
        : m_answer(std::move(answer))
    { }
    void cleanup(const QString &text, const QString &prompt, QObject *, Done done) const override
    {
        ++calls;
        lastText = text;
        lastPrompt = prompt;
        // Answers from the event loop after cleanup() has returned, so the processor has to cope
        // with a late answer. The result and the callback are captured by value and do not depend
        // on this object.
        QTimer::singleShot(0, [answer = m_answer, done] { done(answer); });
    }
    // Mutable because cleanup() is const in the interface, yet has to record its calls.
    mutable int calls = 0;
    mutable QString lastText;
    mutable QString lastPrompt;

private:
    Result m_answer;
};

// Turns the callback into a return value by running the event loop until the answer arrives, for
// at most five seconds. On a timeout it returns a text no test expects, so the comparison fails
// with a readable message.
QString run(const PostProcessor &processor, const QString &text)
{
    // Optional, because an empty string is a valid result and must not look like a missing one.
    std::optional<QString> result;
    processor.process(text, nullptr, [&](const QString &r) { result = r; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000))
        return QStringLiteral("<no answer>");
    return *result;
}

QStringList g_messages;
// Qt may call a message handler from whichever thread logs, so the list is guarded.
QMutex g_mutex;

// Keeps the messages for logsCarryNoDictatedWord() and passes none on, so they do not appear in
// the test's output.
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_mutex);
    g_messages << message;
}

} // namespace

class TestPostProcessor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The file log goes to a folder of this test's own.
        QVERIFY(m_state.isValid());
        // Set before the tests log, so that their lines do not end up in the user's own state
        // folder.
        qputenv("XDG_STATE_HOME", m_state.path().toUtf8());
        qInstallMessageHandler(capture);
    }

    void textWithoutCleanup_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks") << "  hello \t\n  world  "
                                << "Hello world";
        QTest::newRow("empty") << "   "
                               << "";
        // Text without a single letter counts as noise and becomes empty, as do the full stops and
        // digits below. "[Music]" contains letters and is kept.
        QTest::newRow("music notes") << " \u266A \u266A "
                                     << "";
        QTest::newRow("full stops") << "..."
                                    << "";
        QTest::newRow("digits") << "1 2 3"
                                << "";
        QTest::newRow("bracketed tag") << "[Music]"
                                       << "[Music]";
        // The first letter is raised by Unicode rules, not just for a to z.
        QTest::newRow("non-latin letter first") << "\u00e9t\u00e9 chaud"
                                                << "\u00c9t\u00e9 chaud";
    }

    void textWithoutCleanup()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(run(PostProcessor {}, input), expected);
    }

    void vocabulary_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The replacement is lower-case and the expected text is not: capitalisation runs after
        // the vocabulary.
        QTest::newRow("case-insensitive") << "gonna"
                                          << "going to" << true << "Gonna go"
                                          << "Going to go";
        QTest::newRow("whole words only") << "gonna"
                                          << "going to" << true << "gonnabe"
                                          << "Gonnabe";
        QTest::newRow("case-sensitive") << "ruvu"
                                        << "Ruvu" << false << "RUVU and ruvu"
                                        << "RUVU and Ruvu";
        // As a pattern, the dot would also match the "X" in "eXg"; the entry has to be taken
        // literally.
        QTest::newRow("full stops literal") << "e.g"
                                            << "for example" << false << "e.g and eXg"
                                            << "For example and eXg";
        // The replacement is literal as well: "$1" and "\1" must not be read as references to a
        // captured group.
        QTest::newRow("dollar literal") << "price"
                                        << "$1 \\1" << false << "the price"
                                        << "The $1 \\1";
        // An empty pattern would match at every word boundary: skipped.
        QTest::newRow("empty from") << ""
                                    << "Ruvu" << false << "send the draft"
                                    << "Send the draft";
        QTest::newRow("blank from") << "  "
                                    << "Ruvu" << false << "send the draft"
                                    << "Send the draft";
    }

    void vocabulary()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, caseInsensitive);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        PostProcessor processor;
        processor.vocabulary = {Vocabulary::Entry::make(from, to, caseInsensitive)};
        QCOMPARE(run(processor, input), expected);
    }

    void vocabularyInListOrder()
    {
        PostProcessor processor;
        // Each entry works on the result of the one before: "a" becomes "b", then "c", and is
        // capitalised last. In the opposite order the result would be "B".
        processor.vocabulary = {Vocabulary::Entry::make("a", "b", false), Vocabulary::Entry::make("b", "c", false)};
        QCOMPARE(run(processor, QStringLiteral("a")), QStringLiteral("C"));
    }

    void cleanupLengthRule_data()
    {
        QTest::addColumn<int>("answerLength");
        QTest::addColumn<bool>("allowsExpansion");
        QTest::addColumn<bool>("accepted");
        // The ratio is the answer's length divided by the 10 characters of the text. Both limits
        // are inclusive: 15 and 5 pass, 16 and 4 do not.
        QTest::newRow("ratio 1.6") << 16 << false << false;
        QTest::newRow("ratio 1.5") << 15 << false << true;
        QTest::newRow("ratio 0.5") << 5 << false << true;
        QTest::newRow("ratio 0.4") << 4 << false << false;
        QTest::newRow("empty answer") << 0 << false << false;
        // Allowing expansion switches the whole rule off, not just its upper limit: a ratio of 4.0
        // passes, and so does the empty answer in the next row.
        QTest::newRow("expansion allowed") << 40 << true << true;
        QTest::newRow("empty answer, expansion allowed") << 0 << true << true;
    }

    void cleanupLengthRule()
    {
        QFETCH(int, answerLength);
        QFETCH(bool, allowsExpansion);
        QFETCH(bool, accepted);
        const QString answer(answerLength, u'x');
        auto client = std::make_shared<ScriptedCleanup>(answer);
        PostProcessor processor;
        processor.llmClient = client;
        processor.cleanupEnabled = true;
        processor.cleanupPrompt = QStringLiteral("Tidy it.");
        processor.allowsExpansion = allowsExpansion;
        const QString text = QStringLiteral("abcde fghi"); // 10 characters
        // An accepted answer is returned as it came, with its small "x" in front. A rejected one
        // gives back the capitalised text.
        QCOMPARE(run(processor, text), accepted ? answer : QStringLiteral("Abcde fghi"));
        // A rejected answer is not asked for again.
        QCOMPARE(client->calls, 1);
        QCOMPARE(client->lastPrompt, QStringLiteral("Tidy it."));
        // The client receives the text after capitalisation, not the raw input.
        QCOMPARE(client->lastText, QStringLiteral("Abcde fghi"));
    }

    void cleanupFailureKeepsTheText()
    {
        // An HTTP error must not cost the user the dictation: the text goes on without the
        // clean-up.
        auto client = std::make_shared<ScriptedCleanup>(CleanupError {CleanupError::Kind::Http, 429});
        PostProcessor processor;
        processor.llmClient = client;
        processor.cleanupEnabled = true;
        QCOMPARE(run(processor, QStringLiteral("keep me")), QStringLiteral("Keep me"));

        // Off: no call at all.
        processor.cleanupEnabled = false;
        QCOMPARE(run(processor, QStringLiteral("keep me")), QStringLiteral("Keep me"));
        // Still one call, from the first run; a client alone is not enough when the clean-up is
        // off.
        QCOMPARE(client->calls, 1);
    }

    void perApplicationPrompts()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        QCOMPARE(PerAppPrompts::prompt(defaults, QStringLiteral("org.gnome.Evolution")), std::nullopt);
        defaults.set(QStringLiteral("cleanup.perAppRules"), QByteArray(R"([
            {"id":"7C1D3A4E-1B2C-4D5E-8F90-A1B2C3D4E5F6","bundleIdentifier":"org.gnome.Evolution",
             "displayName":"Evolution","prompt":"Formal."},
            {"id":"not a uuid","bundleIdentifier":"com.slack.Slack","displayName":"Slack","prompt":"Bad."},
            {"id":"8C1D3A4E-1B2C-4D5E-8F90-A1B2C3D4E5F6","bundleIdentifier":"org.gnome.Evolution",
             "displayName":"Evolution","prompt":"Second."},
            {"id":"9C1D3A4E-1B2C-4D5E-8F90-A1B2C3D4E5F6","bundleIdentifier":"org.kde.kate",
             "displayName":"Kate","prompt":""}
        ])"));
        // Four entries are stored and three are read: the one whose id is not a UUID is dropped
        // without losing the others.
        QCOMPARE(PerAppPrompts::rules(defaults).size(), 3);
        // Two rules name this application, and the first in the list wins.
        QCOMPARE(PerAppPrompts::prompt(defaults, QStringLiteral("org.gnome.Evolution")), QStringLiteral("Formal."));
        QCOMPARE(PerAppPrompts::prompt(defaults, QStringLiteral("org.gnome.evolution")), std::nullopt);
        // A rule with an empty prompt is still a rule, so the answer is an empty string and not
        // nullopt, which means that no rule was found.
        QCOMPARE(PerAppPrompts::prompt(defaults, QStringLiteral("org.kde.kate")), QString());
        QCOMPARE(PerAppPrompts::prompt(defaults, QStringLiteral("com.slack.Slack")), std::nullopt);
        QCOMPARE(PerAppPrompts::prompt(defaults, std::nullopt), std::nullopt);
    }

    // Every log line of a dictation gives counts: neither the transcript, the
    // vocabulary nor the clean-up answer appears in the journal or the file.
    void logsCarryNoDictatedWord()
    {
        {
            // The inner block releases the lock before run() logs. Otherwise capture() would wait
            // for the mutex this same thread holds.
            QMutexLocker lock(&g_mutex);
            g_messages.clear();
        }
        auto client = std::make_shared<ScriptedCleanup>(QStringLiteral("Zebulonwick sends the Quarvex draft."));
        PostProcessor processor;
        processor.llmClient = client;
        processor.cleanupEnabled = true;
        processor.vocabulary = {Vocabulary::Entry::make("quarvecks", "Quarvex", true)};
        // The answer has 36 characters against 35 after the vocabulary step, a ratio near 1.03, so
        // it is accepted.
        QCOMPARE(run(processor, QStringLiteral("zebulonwick sends the quarvecks draft")),
                 QStringLiteral("Zebulonwick sends the Quarvex draft."));
        // Rejected by the length rule: the text goes on as it was.
        QCOMPARE(run(processor, QStringLiteral("\u266A zebulonwick")), QStringLiteral("\u266A zebulonwick"));
        QCOMPARE(run(PostProcessor {}, QStringLiteral("12 34")), QString());
        auto failing = std::make_shared<ScriptedCleanup>(CleanupError {CleanupError::Kind::NotJSON});
        processor.llmClient = failing;
        QCOMPARE(run(processor, QStringLiteral("zebulonwick again")), QStringLiteral("Zebulonwick again"));

        // Lines may still be waiting to be written, so they are flushed before the file is read.
        ph::FileLog::shared().flush();
        QFile file(ph::FileLog::shared().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString fileText = QString::fromUtf8(file.readAll());
        // The spoken sentence has 37 characters, counted before the vocabulary shortens it.
        QVERIFY(fileText.contains(QStringLiteral("Raw transcription: 37 chars")));
        QVERIFY(fileText.contains(QStringLiteral("LLM cleanup failed (kept raw text): notJSON")));
        QVERIFY(fileText.contains(QStringLiteral("Cleanup rejected (length ratio 2.77)")));
        // Held to the end of the test, so nothing below may log through Qt: capture() would block
        // on the same mutex.
        QMutexLocker lock(&g_mutex);
        const QString journal = g_messages.join(u'\n');
        QVERIFY(journal.contains(QStringLiteral("Vocabulary fired: 1 of 1 entries")));
        // Fragments find more than whole words: "uarve" is in both "quarvecks" and "Quarvex". The
        // file was not cleared beforehand, so the lines of the earlier tests are searched too.
        for (const QString &word : {QStringLiteral("ebulonwick"), QStringLiteral("uarve"), QStringLiteral("draft")}) {
            QVERIFY2(!journal.contains(word, Qt::CaseInsensitive), qPrintable(word));
            QVERIFY2(!fileText.contains(word, Qt::CaseInsensitive), qPrintable(word));
        }
    }

private:
    // A member, so the folder lasts as long as the test object and is removed with it.
    QTemporaryDir m_state;
};

QTEST_GUILESS_MAIN(TestPostProcessor)
#include "tst_postprocessor.moc"
