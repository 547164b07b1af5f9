// The summary card's content: trimming and keeping two actions, headlines of
// model and extractive summaries, and the live coach's call summary.

#include "intelligence/SummaryCardContent.h"

#include <QTest>

using namespace ph::intelligence;
using ph::recorder::OrvoSummary;
using ph::records::CallSummary;

namespace {

OrvoSummary summaryOf(const QString &headline, const QString &source, const QList<OrvoSummary::ActionItem> &items)
{
    OrvoSummary summary;
    summary.headline = headline;
    summary.source = source;
    summary.actionItems = items;
    return summary;
}

// An owner or due of "" arrives as an engaged optional holding an empty string, which differs from
// std::nullopt. The cases below use both forms.
OrvoSummary::ActionItem item(const QString &task, std::optional<QString> owner = {}, std::optional<QString> due = {})
{
    return OrvoSummary::ActionItem {task, std::move(owner), std::move(due)};
}

CallSummary::Context context(const QStringList &findings, std::optional<CallSummary::MainPain> pain,
                             const QStringList &nextSteps)
{
    CallSummary::Context value;
    value.keyFindings = findings;
    value.mainPain = std::move(pain);
    value.nextSteps = nextSteps;
    return value;
}

} // namespace

// The data tables carry these types through QTest columns and QFETCH, which store them by Qt
// meta-type.
Q_DECLARE_METATYPE(SummaryCardContent)
Q_DECLARE_METATYPE(OrvoSummary)
Q_DECLARE_METATYPE(CallSummary)

class TestSummaryCard : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs this with make() by the _data suffix and runs make() once per row.
    void make_data()
    {
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<SummaryCardContent>("card");
        // Five actions go in and two are blank, so three count. The card keeps the first two in
        // order and reports 1 left over; had the blanks counted, it would be 3.
        QTest::newRow("blank actions never count")
            << QStringLiteral("  Renewal \n") << QStringList {" ", "Send deck", "", "Book demo", "Share pricing"}
            << SummaryCardContent {"Renewal", {"Send deck", "Book demo"}, 1};
        // Boundary case: two actions fill the card, so the leftover count stays 0.
        QTest::newRow("exactly two") << QString() << QStringList {" Send deck\n", "Book demo"}
                                     << SummaryCardContent {"", {"Send deck", "Book demo"}, 0};
        QTest::newRow("one") << QString() << QStringList {"Send deck"} << SummaryCardContent {"", {"Send deck"}, 0};
        // A headline of nothing but whitespace is trimmed to empty, which makes the card equal to
        // a default-constructed one.
        QTest::newRow("none") << QStringLiteral("\t") << QStringList() << SummaryCardContent {};
    }

    void make()
    {
        QFETCH(QString, headline);
        QFETCH(QStringList, actions);
        QFETCH(SummaryCardContent, card);
        QCOMPARE(SummaryCardContent::make(headline, actions), card);
    }

    void cleanedHeadlines_data()
    {
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("cleaned");
        // The dots must come off before the comparison with generic titles, or this text would
        // slip through as a headline.
        QTest::newRow("generic with dots") << QStringLiteral("Meeting Summary...") << QString();
        QTest::newRow("closing dot") << QStringLiteral("Renewal terms.") << QStringLiteral("Renewal terms");
        QTest::newRow("generic, any case, padded") << QStringLiteral("  N/A \n") << QString();
        // Closing dots are removed in one pass: " Pricing agreed. . " is trimmed, loses its last
        // dot, and is trimmed again. The dot after "agreed" is kept.
        QTest::newRow("dot then space") << QStringLiteral(" Pricing agreed. . ") << QStringLiteral("Pricing agreed.");
        QTest::newRow("kept") << QStringLiteral("Notes on the pilot") << QStringLiteral("Notes on the pilot");
    }

    void cleanedHeadlines()
    {
        QFETCH(QString, headline);
        QFETCH(QString, cleaned);
        QCOMPARE(cleanedHeadline(headline), cleaned);
    }

    void fromOrvoSummary_data()
    {
        QTest::addColumn<OrvoSummary>("summary");
        QTest::addColumn<SummaryCardContent>("card");
        // One item with owner and due, one with an empty owner, one with a blank task and one with
        // an empty due. Three have a task, so the model row shows two and counts 1 more; empty
        // owner or due adds no "Sam:" or "(due ...)" text.
        const QList<OrvoSummary::ActionItem> items {item("Send the deck", "Sam", "Friday"), item("Book demo", ""),
                                                    item("  "), item("Share pricing", {}, "")};
        QTest::newRow("model summary") << summaryOf("Renewal terms.", "on-device AI", items)
                                       << SummaryCardContent {
                                              "Renewal terms", {"Sam: Send the deck (due Friday)", "Book demo"}, 1};
        // The "(partial)" suffix must still be recognised as a model source, otherwise the
        // headline would be dropped as in the extractive row.
        QTest::newRow("partial model summary")
            << summaryOf("Pilot scope", "on-device AI (partial)", {}) << SummaryCardContent {"Pilot scope", {}, 0};
        QTest::newRow("generic model headline")
            << summaryOf("Meeting Summary...", "on-device AI", {}) << SummaryCardContent {};
        // The source "on-device" marks an extractive summary, whose headline only describes the
        // recording. mid(1) leaves out Sam's item, so two tasks remain around the blank one and
        // nothing is left over.
        QTest::newRow("extractive: no headline, actions kept")
            << summaryOf("12 min meeting, both sides captured", "on-device", items.mid(1))
            << SummaryCardContent {"", {"Book demo", "Share pricing"}, 0};
    }

    void fromOrvoSummary()
    {
        QFETCH(OrvoSummary, summary);
        QFETCH(SummaryCardContent, card);
        QCOMPARE(SummaryCardContent::fromOrvoSummary(summary), card);
    }

    void fromCallSummary_data()
    {
        QTest::addColumn<CallSummary>("summary");
        QTest::addColumn<SummaryCardContent>("card");
        // callContext stays unset here, which must give an empty card.
        CallSummary none;
        QTest::newRow("no context") << none << SummaryCardContent {};
        CallSummary findings;
        // A finding takes precedence over the main pain, and just the first finding is used. Of
        // four next steps one is blank, so two are shown and 1 is counted.
        findings.callContext
            = context({" Budget approved ", "Second"}, CallSummary::MainPain {"Slow onboarding", {}, {}},
                      {"Send contract", " ", "Intro to legal", "Kick-off"});
        QTest::newRow("first finding") << findings
                                       << SummaryCardContent {
                                              "Budget approved", {"Send contract", "Intro to legal"}, 1};
        CallSummary pain;
        pain.callContext = context({}, CallSummary::MainPain {"Slow onboarding", {}, {}}, {"Demo"});
        QTest::newRow("main pain without findings") << pain << SummaryCardContent {"Slow onboarding", {"Demo"}, 0};
        // With neither a finding nor a pain the headline is empty, but the next steps still reach
        // the card.
        CallSummary bare;
        bare.callContext = context({}, std::nullopt, {"Demo"});
        QTest::newRow("no findings, no pain") << bare << SummaryCardContent {"", {"Demo"}, 0};
    }

    void fromCallSummary()
    {
        QFETCH(CallSummary, summary);
        QFETCH(SummaryCardContent, card);
        QCOMPARE(SummaryCardContent::fromCallSummary(summary), card);
    }
};

// No window is needed, so the test runs on QCoreApplication. The Q_OBJECT class lives in this
// .cpp, so its moc output has to be included here.
QTEST_GUILESS_MAIN(TestSummaryCard)
#include "tst_summarycard.moc"
