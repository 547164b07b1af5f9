/*
 * Runs the summarizer that needs no language model on small transcripts and compares its output
 * with exact text. Most tests are table driven: a function ending in _data fills the rows, and the
 * test of the same name runs once for each row and fetches the columns by name. Sentence
 * splitting, line scoring and the silence check are also tested alone, so a wrong bullet can be
 * traced to the step that caused it. The expected values fix the scoring weights and limits, so a
 * change to those in the summarizer has to be made here too.
 */
#include "SummaryFixture.h"

#include "intelligence/ExtractiveSummarizer.h"

#include <QTest>

using namespace ph::intelligence;
using namespace ph::intelligence::test;
using ph::recorder::OrvoSummary;

class TestExtractiveSummarizer : public QObject
{
    Q_OBJECT

private slots:
    void nothingTranscribed_data();
    void nothingTranscribed();
    void headline_data();
    void headline();
    void sentences_data();
    void sentences();
    void decimalsAndPricesStayWhole();
    void lineScore_data();
    void lineScore();
    void picks_data();
    void picks();
    void longSentenceIsCut();
    void actionItemsTakeTheFirstFourCommitments();
    void silenceArtifacts_data();
    void silenceArtifacts();
    void longTranscriptGivesTheSameSummaryTwice();
};

void TestExtractiveSummarizer::nothingTranscribed_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("no lines") << QStringList();
    // Punctuation alone, spaces alone and a null string must all end up like a transcript with no
    // lines.
    QTest::newRow("marks and blanks") << QStringList {QStringLiteral("..."), QStringLiteral("   "), QString()};
}

void TestExtractiveSummarizer::nothingTranscribed()
{
    QFETCH(QStringList, texts);
    LocalExtractiveSummarizer summarizer;
    // The 300 seconds must leave no trace: with nothing transcribed, the headline carries no
    // minutes.
    const OrvoSummary summary = summarizer.summarize(lines(texts), 300);
    // The whole summary is compared, so a field filled by mistake fails the test as well as a
    // wrong headline.
    QCOMPARE(summary,
             (OrvoSummary {QStringLiteral("Nothing was transcribed"),
                           {},
                           {},
                           std::nullopt,
                           QStringLiteral("on-device"),
                           std::nullopt,
                           std::nullopt,
                           std::nullopt}));
}

void TestExtractiveSummarizer::headline_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<bool>("farEnd");
    QTest::addColumn<QString>("headline");
    // 90 / 60 is 1.5 and rounds to 2; the next row's 89 / 60 is about 1.48 and rounds to 1.
    QTest::newRow("90 s rounds up") << qint64(90) << false << QStringLiteral("2 min \u00b7 your side only");
    QTest::newRow("89 s rounds down") << qint64(89) << false << QStringLiteral("1 min \u00b7 your side only");
    // Zero would round to 0 minutes, so the result is held at 1 or more.
    QTest::newRow("0 s is one minute") << qint64(0) << false << QStringLiteral("1 min \u00b7 your side only");
    // A line from the other side counts as captured even when its text is blank; 600 s give 10
    // min.
    QTest::newRow("a blank far-end line") << qint64(600) << true << QStringLiteral("10 min \u00b7 both sides captured");
}

void TestExtractiveSummarizer::headline()
{
    QFETCH(qint64, duration);
    QFETCH(bool, farEnd);
    QFETCH(QString, headline);
    // One line with real words keeps the summary off the "Nothing was transcribed" path, which has
    // a different headline.
    QList<TranscriptLine> transcript = lines({QStringLiteral("We looked at the numbers together today")});
    if (farEnd)
        transcript.append(line(QStringLiteral("  "), Speaker::Them));
    QCOMPARE(LocalExtractiveSummarizer().summarize(transcript, duration).headline, headline);
}

void TestExtractiveSummarizer::sentences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("sentences");
    QTest::newRow("three marks") << QStringLiteral("We agreed on the budget. Send the contract by Friday! OK?")
                                 << QStringList {QStringLiteral("We agreed on the budget"),
                                                 QStringLiteral("Send the contract by Friday"), QStringLiteral("OK")};
    // A full stop with a digit on both sides does not split, so "1.5" survives; the stop after
    // "million" still does.
    QTest::newRow("price") << QStringLiteral("The quote is $1.5 million. Fine")
                           << QStringList {QStringLiteral("The quote is $1.5 million"), QStringLiteral("Fine")};
    QTest::newRow("version") << QStringLiteral("We run version 2.0 today")
                             << QStringList {QStringLiteral("We run version 2.0 today")};
    // A digit before the stop is not enough: a space follows "5.", so the sentence ends there.
    QTest::newRow("number before a stop") << QStringLiteral("We need 5. Then more")
                                          << QStringList {QStringLiteral("We need 5"), QStringLiteral("Then more")};
    // A digit after the stop is not enough either, as a letter stands before it.
    QTest::newRow("number after a stop") << QStringLiteral("Step one.2 follows")
                                         << QStringList {QStringLiteral("Step one"), QStringLiteral("2 follows")};
    // The exception for digits belongs to the full stop alone; a question mark splits even between
    // 3 and 4.
    QTest::newRow("question between digits")
        << QStringLiteral("Is it 3?4 maybe") << QStringList {QStringLiteral("Is it 3"), QStringLiteral("4 maybe")};
}

void TestExtractiveSummarizer::sentences()
{
    QFETCH(QString, text);
    QFETCH(QStringList, sentences);
    QCOMPARE(LocalExtractiveSummarizer::sentences(text), sentences);
}

void TestExtractiveSummarizer::decimalsAndPricesStayWhole()
{
    const QList<TranscriptLine> transcript = lines({
        QStringLiteral("The renewal price is $1.5 million per year for the whole team."),
        QStringLiteral("We need to upgrade to version 2.0 before the launch next month."),
    });
    const OrvoSummary summary = LocalExtractiveSummarizer().summarize(transcript, 120);
    // Split at the decimal point, the first line would break into "$1" and "5 million". Both
    // sentences come out whole, without their final stop and with the speaker in front.
    QCOMPARE(summary.bullets,
             (QStringList {QStringLiteral("You: The renewal price is $1.5 million per year for the whole team"),
                           QStringLiteral("You: We need to upgrade to version 2.0 before the launch next month")}));
}

void TestExtractiveSummarizer::lineScore_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("score");
    // Each keyword is worth 2 points, so four give 8.
    QTest::newRow("four keywords") << QStringLiteral("we need to fix the pricing issue before the launch") << 8;
    // Four words are too few to score: the price and the cue count for nothing, while the five
    // words of the next row do score.
    QTest::newRow("four words with price and cue") << QStringLiteral("We will pay $5") << 0;
    // Every occurrence counts, not each distinct word: 3 times 2 is 6.
    QTest::newRow("repeated keyword") << QStringLiteral("budget budget budget and more") << 6;
    // The number gives 2, as the next row shows by itself, and the dollar sign 2 more.
    QTest::newRow("number and dollar") << QStringLiteral("it came to $300 in total") << 4;
    // U+0665 is an Arabic-Indic digit, so digits are recognized by Unicode and not just as 0 to 9.
    QTest::newRow("non-ASCII number") << QStringLiteral("we saw \u0665 of them there") << 2;
    QTest::newRow("commitment") << QStringLiteral("I'll circle back with them later") << 3;
    QTest::newRow("question") << QStringLiteral("can you see my screen now?") << 1;
    QTest::newRow("nothing") << QStringLiteral("the weather was nice out there") << 0;
}

void TestExtractiveSummarizer::lineScore()
{
    QFETCH(QString, text);
    QFETCH(int, score);
    QCOMPARE(LocalExtractiveSummarizer::lineScore(text), score);
}

void TestExtractiveSummarizer::picks_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("bullets");
    const QString scored = QStringLiteral("the budget was discussed at length");
    // A single scored sentence is not enough to pick by score, so length decides. The scored one,
    // with six words, is then too short and is left out.
    QTest::newRow("one scored sentence gives way to length")
        << QStringList {scored, QStringLiteral("the weather was nice out there this morning for all of us"),
                        QStringLiteral("short one here")}
        << QStringList {QStringLiteral("You: the weather was nice out there this morning for all of us")};
    // The same fallback, but here the scored sentence has nine words and gets in by its length.
    QTest::newRow("one scored long sentence is a bullet by length")
        << QStringList {QStringLiteral("the budget was discussed at length by everyone here"),
                        QStringLiteral("short one here")}
        << QStringList {QStringLiteral("You: the budget was discussed at length by everyone here")};
    // Seven sentences compete for five places. The two whose only keyword is budget drop out, and
    // the rest keep their spoken order: the one with the most keywords comes fourth, not first.
    QTest::newRow("five best of seven in transcript order")
        << QStringList {QStringLiteral("a budget b c d"),     QStringLiteral("a budget price launch risk"),
                        QStringLiteral("a budget price b c"), QStringLiteral("a budget price launch b"),
                        QStringLiteral("a budget b c e"),     QStringLiteral("a budget price launch risk issue"),
                        QStringLiteral("a budget price c d")}
        << QStringList {QStringLiteral("You: a budget price launch risk"), QStringLiteral("You: a budget price b c"),
                        QStringLiteral("You: a budget price launch b"),
                        QStringLiteral("You: a budget price launch risk issue"),
                        QStringLiteral("You: a budget price c d")};
}

void TestExtractiveSummarizer::picks()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, bullets);
    QCOMPARE(LocalExtractiveSummarizer().summarize(lines(texts), 60).bullets, bullets);
}

void TestExtractiveSummarizer::longSentenceIsCut()
{
    // The opening is 19 characters long, so 181 more make 200. The run of x is also the fifth
    // word, without which the sentence would be too short to score.
    const QString sentence = QStringLiteral("we need the budget ") + QString(181, u'x');
    QCOMPARE(sentence.size(), 200);
    const OrvoSummary summary = LocalExtractiveSummarizer().summarize(
        {line(sentence), line(QStringLiteral("the budget is one risk now"))}, 60);
    // The cut keeps 157 characters and adds an ellipsis; the speaker prefix is not counted in the
    // 157.
    QCOMPARE(summary.bullets.first(), QStringLiteral("You: ") + sentence.left(157) + QChar(0x2026));
}

void TestExtractiveSummarizer::actionItemsTakeTheFirstFourCommitments()
{
    QStringList texts;
    // All six commitments go into one line, so the limit of four has to be applied to sentences
    // and not to lines.
    for (int i = 1; i <= 6; ++i)
        texts.append(QStringLiteral("We follow up on item %1.").arg(i));
    const OrvoSummary summary = LocalExtractiveSummarizer().summarize(lines({texts.join(u' ')}, Speaker::Them), 60);
    QList<OrvoSummary::ActionItem> expected;
    // Items carry no speaker prefix, and the two optional fields stay empty although the speaker
    // is known.
    for (int i = 1; i <= 4; ++i)
        expected.append({QStringLiteral("We follow up on item %1").arg(i), std::nullopt, std::nullopt});
    QCOMPARE(summary.actionItems, expected);
}

void TestExtractiveSummarizer::silenceArtifacts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("filler");
    QTest::newRow("thank you") << QStringLiteral("Thank you.") << true;
    QTest::newRow("you with spaces") << QStringLiteral("  YOU  ") << true;
    QTest::newRow("bye bye") << QStringLiteral("Bye bye!!") << true;
    QTest::newRow("okay?") << QStringLiteral("okay?") << true;
    // Text with nothing in it counts as filler too.
    QTest::newRow("empty") << QString() << true;
    // The text is split at full stops, and every piece has to be filler.
    QTest::newRow("two filler pieces") << QStringLiteral("Thank you. Bye.") << true;
    QTest::newRow("runs of spaces") << QStringLiteral("thank    you") << true;
    // A filler phrase at the start does not condemn the rest of the sentence.
    QTest::newRow("a real follow-up") << QStringLiteral("Thank you, I'll follow up.") << false;
    // A question mark is dropped at the end, as in "okay?", but does not separate pieces, so "Bye?
    // Bye" is one unknown phrase.
    QTest::newRow("question mark does not split") << QStringLiteral("Bye? Bye.") << false;
    QTest::newRow("speech") << QStringLiteral("The pilot starts Monday.") << false;
}

void TestExtractiveSummarizer::silenceArtifacts()
{
    QFETCH(QString, text);
    QFETCH(bool, filler);
    QCOMPARE(isOnlySilenceArtifacts(text), filler);
}

void TestExtractiveSummarizer::longTranscriptGivesTheSameSummaryTwice()
{
    QList<TranscriptLine> transcript;
    for (int i = 0; i < 2000; ++i) {
        // Each seventh line is a candidate, 286 in all. The marker %2 ends before the point, so i
        // = 0 gives "$0.5k" and i = 7 gives "$7.5k".
        const QString text = i % 7 == 0
            ? QStringLiteral("We agreed the budget for phase %1 is $%2.5k and I'll send the contract.").arg(i).arg(i)
            : QStringLiteral("Line %1 talks about the weather and other small things today.").arg(i);
        transcript.append(line(text, i % 2 ? Speaker::Them : Speaker::Me, i));
    }
    LocalExtractiveSummarizer summarizer;
    const OrvoSummary first = summarizer.summarize(transcript, 7200);
    // The same object is used again, so anything it kept from the first run would show as a
    // difference.
    QCOMPARE(summarizer.summarize(transcript, 7200), first);
    QCOMPARE(first.bullets.size(), 5);
    QCOMPARE(first.actionItems.size(), 4);
    QVERIFY(first.bullets.first().contains(QStringLiteral("$0.5k")));
}

QTEST_GUILESS_MAIN(TestExtractiveSummarizer)
#include "tst_extractivesummarizer.moc"
