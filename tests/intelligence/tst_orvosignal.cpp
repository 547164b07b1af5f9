// Competitor and price chips: the pure detection over transcript texts, the
// mention counts, and the live list that follows a recording's lines.

#include "intelligence/OrvoSignal.h"
#include "intelligence/OrvoSignalsModel.h"
#include "recorder/TranscriptLinesModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ph::intelligence;
using ph::recorder::TranscriptLine;
using ph::recorder::TranscriptLinesModel;

namespace {

using Signals = QList<OrvoSignal>;
using Counts = QList<std::pair<QString, int>>;

// Every line has the same speaker and the current time, so the expected results here depend on the
// texts and their order alone.
QList<TranscriptLine> linesOf(const QStringList &texts)
{
    QList<TranscriptLine> lines;
    for (const QString &text : texts)
        lines.append(TranscriptLine::make(TranscriptLine::Speaker::Them, text, QDateTime::currentDateTimeUtc()));
    return lines;
}

// The chip shows the name as it is configured, not as it was spoken: "northstar" in a transcript
// still expects "North Star" here.
OrvoSignal competitorChip(const QString &name)
{
    return {OrvoSignal::Kind::Competitor, QStringLiteral("Competitor \u00b7 ") + name};
}

// The amount, by contrast, is expected just as the transcript has it, with its own spacing, comma
// and letter case.
OrvoSignal priceChip(const QString &amount)
{
    return {OrvoSignal::Kind::Pricing, QStringLiteral("Pricing \u00b7 ") + amount};
}

} // namespace

class TestOrvoSignal : public QObject
{
    Q_OBJECT

private slots:
    void detect_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("competitors");
        QTest::addColumn<Signals>("expected");
        const QStringList northStar {QStringLiteral("North Star")};

        QTest::newRow("no lines") << QStringList() << northStar << Signals();
        QTest::newRow("only empty texts") << QStringList {"", ""} << northStar << Signals();
        // An amount counts as a price only with a dollar sign before it, so "1,500 dollars" gives
        // no chip.
        QTest::newRow("nothing named, no placeholder")
            << QStringList {"We talked about onboarding.", "1,500 dollars a seat"} << northStar << Signals();
        // Names are matched without regard to case or spaces: "North Star" and "northstar" come to
        // the same letters.
        QTest::newRow("name run together")
            << QStringList {"They use northstar today"} << northStar << Signals {competitorChip("North Star")};
        QTest::newRow("name with two spaces")
            << QStringList {"Versus North  Star"} << northStar << Signals {competitorChip("North Star")};
        // Detection runs over the texts joined together, not line by line, so a name broken
        // between two lines is still found.
        QTest::newRow("name split over two lines") << QStringList {"we looked at North", "Star last year"} << northStar
                                                   << Signals {competitorChip("North Star")};
        QTest::newRow("inside a longer word")
            << QStringList {"the NorthStarter plan"} << northStar << Signals {competitorChip("North Star")};
        // At most one competitor chip is shown, and the order of the configured list picks it.
        // Zenith is spoken first, but Acme is listed first.
        QTest::newRow("first listed wins, not first named")
            << QStringList {"Zenith came up before Acme"} << QStringList {"Acme", "Zenith"}
            << Signals {competitorChip("Acme")};
        // A blank name has no letters left once spaces are ignored, and an empty string is found
        // in any text, so it has to be skipped. "B C" then matches as "bc" within "abc".
        QTest::newRow("blank name ignored")
            << QStringList {"a b c"} << QStringList {"   ", "B C"} << Signals {competitorChip("B C")};
        QTest::newRow("price with comma")
            << QStringList {"the plan is $1,500 a seat"} << QStringList() << Signals {priceChip("$1,500")};
        QTest::newRow("k suffix") << QStringList {"about $3K per month"} << QStringList() << Signals {priceChip("$3K")};
        // Spaces after the dollar sign and before the suffix belong to the match and stay in the
        // chip.
        QTest::newRow("spaced million") << QStringList {"budget is $ 5 million"} << QStringList()
                                        << Signals {priceChip("$ 5 million")};
        QTest::newRow("thousand") << QStringList {"$2 thousand"} << QStringList() << Signals {priceChip("$2 thousand")};
        // The suffix does not have to end at a word boundary: after "$10 " the "m" of "milestone"
        // is taken, which gives "$10 m".
        QTest::newRow("suffix letter by letter")
            << QStringList {"the $10 milestone"} << QStringList() << Signals {priceChip("$10 m")};
        // The "p" of "per" is no suffix, so the match ends at the number, and the space after it
        // must not reach the chip.
        QTest::newRow("trailing space trimmed")
            << QStringList {"$20 per seat"} << QStringList() << Signals {priceChip("$20")};
        QTest::newRow("only the first price")
            << QStringList {"$100 now", "then $2,000 and $9M"} << QStringList() << Signals {priceChip("$100")};
        // A line break between two texts reads as a single space, so "$" and "400" become "$ 400".
        QTest::newRow("price over a line break")
            << QStringList {"it is $", "400 flat"} << QStringList() << Signals {priceChip("$ 400")};
        // The order of the chips is fixed by kind: the price is spoken first but still comes
        // second.
        QTest::newRow("both, competitor first") << QStringList {"$5k cheaper than Acme"} << QStringList {"Acme"}
                                                << Signals {competitorChip("Acme"), priceChip("$5k")};
    }

    void detect()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, competitors);
        QFETCH(Signals, expected);
        QCOMPARE(OrvoSignal::detect(linesOf(texts), competitors), expected);
    }

    // The id is built from the kind and the whole chip text, so a chip whose text changes also
    // changes its id.
    void identity()
    {
        QCOMPARE(priceChip("$1,500").id(), QStringLiteral("pricing-Pricing \u00b7 $1,500"));
        QCOMPARE(competitorChip("Acme").id(), QStringLiteral("competitor-Competitor \u00b7 Acme"));
    }

    void counts_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("competitors");
        QTest::addColumn<Counts>("expected");
        QTest::addColumn<int>("total");

        QTest::newRow("no lines") << QStringList() << QStringList {"Acme"} << Counts() << 0;
        // Counting goes on after the end of a match: "aa" is found at positions 0 and 2 of "aaaa",
        // not at 1, which gives 2 rather than 3.
        QTest::newRow("occurrences do not overlap")
            << QStringList {"aaaa"} << QStringList {"aa"} << Counts {{"aa", 2}} << 2;
        // Acme and Zenith have two mentions each and keep their listed order. Beta is listed first
        // but has one, so it goes last, and Gamma with none is left out. The total is 2 + 2 + 1 =
        // 5.
        QTest::newRow("most mentioned first, ties keep order")
            << QStringList {"Acme and Zenith", "zenith again, Beta once, acme"}
            << QStringList {"Beta", "Acme", "Zenith", "Gamma"} << Counts {{"Acme", 2}, {"Zenith", 2}, {"Beta", 1}} << 5;
        QTest::newRow("name only spaces") << QStringList {"a b"} << QStringList {"  "} << Counts() << 0;
        QTest::newRow("spaces ignored on both sides") << QStringList {"North Star, northstar, NORTH  STAR"}
                                                      << QStringList {"North Star"} << Counts {{"North Star", 3}} << 3;
    }

    void counts()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, competitors);
        QFETCH(Counts, expected);
        QFETCH(int, total);
        QCOMPARE(countCompetitorMentions(linesOf(texts), competitors), expected);
        QCOMPARE(totalCompetitorMentions(linesOf(texts), competitors), total);
    }

    // The live list, fed one line at a time, always shows what detection over
    // all the lines so far gives.
    void liveListFollowsTheLines_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("competitors");

        // The second line brings up Zenith; the third replaces it with Acme, which is listed
        // earlier; the fourth changes nothing.
        QTest::newRow("later listed first, then earlier")
            << QStringList {"hello", "Zenith is cheaper", "and Acme too", "acme again"}
            << QStringList {"Acme", "Zenith"};
        QTest::newRow("name across lines")
            << QStringList {"we use North", "Star now", ""} << QStringList {"North Star"};
        // The chip is "$10" after one line and "$10 million" after two, so a price already shown
        // can still grow. The later "$5" does not replace it.
        QTest::newRow("price grows with the next line")
            << QStringList {"it costs $10", "million a year", "or $5"} << QStringList();
        // A dollar sign alone gives no chip, but it has to be remembered: the next line completes
        // it as "$ 1,200".
        QTest::newRow("price starts at the end of a line")
            << QStringList {"quote was $", "1,200", "$ 3"} << QStringList();
        QTest::newRow("empty lines first") << QStringList {"", "", "Acme at $3k"} << QStringList {"Acme"};
    }

    void liveListFollowsTheLines()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, competitors);
        // Declared before the list model that follows it, so it is destroyed after that model.
        TranscriptLinesModel lines;
        OrvoSignalsModel model;
        // The tester checks the model's rows and signals at each change and reports a breach as a
        // test failure. It is attached while the model is empty so that it sees the first
        // insertion.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCompetitors(competitors);
        model.setLines(&lines);
        const QList<TranscriptLine> all = linesOf(texts);
        // Each round passes a list one line longer and compares the live result with a full
        // detection over the same lines, so a wrong intermediate state shows at the line that
        // caused it.
        for (qsizetype n = 1; n <= all.size(); ++n) {
            lines.setLines(all.first(n));
            QCOMPARE(model.signalList(), OrvoSignal::detect(all.first(n), competitors));
            for (int row = 0; row < model.rowCount(); ++row)
                QCOMPARE(model.index(row).data(OrvoSignalsModel::TextRole).toString(), model.signalList().at(row).text);
        }
    }

    // A chip that comes up is one inserted row; a better one is one changed
    // row; new competitors and a new recording start over.
    void liveListChanges()
    {
        TranscriptLinesModel lines;
        OrvoSignalsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCompetitors({"Acme", "Zenith"});
        model.setLines(&lines);
        // The spies start after the setup, so their counts cover only the steps below.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy count(&model, &OrvoSignalsModel::countChanged);

        QList<TranscriptLine> all = linesOf({"It is $40 a seat", "Zenith quoted less", "Acme too"});
        lines.setLines(all.first(1));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model.index(0).data(OrvoSignalsModel::KindRole).toString(), QStringLiteral("pricing"));
        lines.setLines(all.first(2));
        QCOMPARE(inserted.count(), 2);
        // The signal's arguments are parent, first row and last row, so index 1 is where the chip
        // went in. The price moves down to row 1.
        QCOMPARE(inserted.last().at(1).toInt(), 0); // the competitor goes first
        QCOMPARE(model.index(1).data(OrvoSignalsModel::IdRole).toString(), priceChip("$40").id());
        // Acme is listed before Zenith and takes over its row. That is a data change in place,
        // with no row added.
        lines.setLines(all);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.signalList(), Signals({competitorChip("Acme"), priceChip("$40")}));
        // The count went from 0 to 1 and from 1 to 2; replacing Zenith by Acme left it at 2 and
        // sent no signal.
        QCOMPARE(count.count(), 2);

        // The lines already held are searched again, so Zenith returns without a new line
        // arriving.
        model.setCompetitors({"Zenith"});
        QCOMPARE(model.signalList(), Signals({competitorChip("Zenith"), priceChip("$40")}));
        lines.setLines({});
        QCOMPARE(model.rowCount(), 0);
        // Only the clearing adds to the two earlier signals: changing the competitors left two
        // chips before and after, so it announced no new count.
        QCOMPARE(count.count(), 3);
    }
};

QTEST_GUILESS_MAIN(TestOrvoSignal)
#include "tst_orvosignal.moc"
