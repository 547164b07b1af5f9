// The call coverage scorecard and the company domain helpers: pure derivations.

#include "core/CompanyDomain.h"
#include "records/CallCoverage.h"

#include <QTest>

using namespace ph::records;
using CallCoverage::Strength;

namespace {

// "term:status" of each row, in order.
QStringList rows(const QMap<QString, QString> &strengths)
{
    QStringList text;
    // The strength is written as its number, which keeps the expected rows short but ties them to
    // the values of the enum.
    for (const CallCoverage::Item &item : CallCoverage::items(strengths))
        text.append(item.term + u':' + QString::number(int(item.strength)));
    return text;
}

} // namespace

class TestDerivedValues : public QObject
{
    Q_OBJECT

private slots:
    void noInsightsLeaveEveryTermOpen()
    {
        // The map holds only terms that were discussed, whereas the list of items is complete at
        // all times: with no input it still has ten rows, all not covered.
        QVERIFY(CallCoverage::strengthByTerm({}).isEmpty());
        const auto items = CallCoverage::items({});
        QCOMPARE(items.size(), 10);
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE(items.first(),
                 (CallCoverage::Item {QStringLiteral("metrics"), QStringLiteral("Business impact"),
                                      Strength::NotCovered, QStringLiteral("Not yet covered"),
                                      QStringLiteral("What is this costing you per month, in dollars "
                                                     "or lost deals?")}));
        QCOMPARE(items.last().term, QStringLiteral("timeline"));
        for (const auto &item : items)
            QVERIFY(!item.label.isEmpty() && !item.nextQuestion.isEmpty());
    }

    void strongestStrengthWins()
    {
        // For each term the highest strength wins, whatever the order: champion goes from weak to
        // strong, and timeline stays medium although weak follows. Strengths are trimmed and
        // lower-cased, so "Strong " counts. "high" is no known strength and competition has none,
        // so neither gets an entry.
        const auto map = CallCoverage::strengthByTerm({
            {QStringLiteral("champion"), QStringLiteral("weak")},
            {QStringLiteral("champion"), QStringLiteral("Strong ")},
            {QStringLiteral("timeline"), QStringLiteral("medium")},
            {QStringLiteral("timeline"), QStringLiteral("weak")},
            {QStringLiteral("metrics"), QStringLiteral("high")},
            {QStringLiteral("competition"), std::nullopt},
            {QStringLiteral("budget"), QStringLiteral("weak")},
            {QStringLiteral("Timeline"), QStringLiteral("strong")},
        });
        // Term names are not normalised, so "Timeline" stays a key of its own beside "timeline".
        const QMap<QString, QString> expected {
            {QStringLiteral("champion"), QStringLiteral("strong")},
            {QStringLiteral("timeline"), QStringLiteral("medium")},
            {QStringLiteral("budget"), QStringLiteral("weak")},
            {QStringLiteral("Timeline"), QStringLiteral("strong")},
        };
        QCOMPARE(map, expected);

        const auto items = CallCoverage::items(map);
        QCOMPARE(items.size(), 10); // "budget" and "Timeline" are not among the ten
        // Items run from weakest to strongest, so what still needs asking comes first. Champion,
        // the only strong one among the ten, is last; timeline, the only medium one, sits just
        // before it at index 8.
        QCOMPARE(items.last().term, QStringLiteral("champion"));
        QCOMPARE(items.last().status, QStringLiteral("Confirmed & quantified"));
        QCOMPARE(items.at(8).status, QStringLiteral("Discussed, not quantified"));
    }

    void equalStrengthsKeepTheFixedOrder()
    {
        // 0 is not covered and 2 is medium. Within one strength the terms keep their fixed order,
        // which is not alphabetical: economic_buyer precedes decision_criteria. Sorting by
        // strength must therefore be stable.
        const QStringList expected {
            QStringLiteral("economic_buyer:0"),   QStringLiteral("decision_criteria:0"),
            QStringLiteral("decision_process:0"), QStringLiteral("paper_process:0"),
            QStringLiteral("pain_point:0"),       QStringLiteral("champion:0"),
            QStringLiteral("competition:0"),      QStringLiteral("current_situation:0"),
            QStringLiteral("metrics:2"),          QStringLiteral("timeline:2"),
        };
        QCOMPARE(rows({{QStringLiteral("timeline"), QStringLiteral("medium")},
                       {QStringLiteral("metrics"), QStringLiteral("medium")}}),
                 expected);
    }

    void strengths()
    {
        // Space, line breaks and tabs around the word are ignored, and so is its case.
        QCOMPARE(CallCoverage::readStrength(QStringLiteral(" \nMEDIUM\t")), Strength::Medium);
        QCOMPARE(CallCoverage::readStrength(QString()), Strength::NotCovered);
        QCOMPARE(CallCoverage::strengthFromRawValue(3), Strength::Strong);
        // Text that is missing reads as not covered, but a number beyond the last strength gives
        // no value at all; it is not lowered to strong.
        QCOMPARE(CallCoverage::strengthFromRawValue(4), std::nullopt);
    }

    void domainFromNameOrURL_data()
    {
        QTest::addColumn<QString>("input"); // "<absent>": no text
        QTest::addColumn<QString>("domain"); // empty: none
        // A single word is taken as a company name: lower-cased, with .com added.
        QTest::newRow("one word") << "Acme"
                                  << "acme.com";
        // Blanks and hyphens both separate words, and "Cloud" and "Phone" are dropped as generic,
        // which leaves "acme".
        QTest::newRow("noise words") << "ACME  Cloud-Phone"
                                     << "acme.com";
        // "Robotics" is not among the dropped words, so two words remain and no domain is guessed.
        QTest::newRow("other word") << "Acme Robotics"
                                    << "";
        QTest::newRow("punctuation") << "--"
                                     << "";
        // The accent is kept as it is; the name is neither stripped to ASCII nor encoded.
        QTest::newRow("accented name") << "Café Suite"
                                       << "café.com";
        QTest::newRow("website") << "https://WWW.Acme.com/about"
                                 << "acme.com";
        QTest::newRow("no scheme") << "www.acme.com"
                                   << "acme.com";
        QTest::newRow("bare host and path") << "acme.com/pricing"
                                            << "acme.com";
        QTest::newRow("double www") << "www.www.acme.com"
                                    << "www.acme.com";
        QTest::newRow("http-like host") << "httpbin.org"
                                        << "";
        QTest::newRow("blank") << " \n "
                               << "";
        QTest::newRow("absent") << "<absent>"
                                << "";
        QTest::newRow("unparsable address") << "exa mple.com"
                                            << "";
        QTest::newRow("http address") << "http://www.example.com"
                                      << "example.com";
    }

    void domainFromNameOrURL()
    {
        QFETCH(QString, input);
        QFETCH(QString, domain);
        // The table column is a plain QString, so a marker text stands for the absent value and is
        // turned into nullopt here.
        const auto text = input == u"<absent>" ? std::nullopt : std::optional(input);
        QCOMPARE(ph::domainFromNameOrURL(text).value_or(QString()), domain);
    }

    void domainFromEmail_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("domain");
        // The whole sub-domain is kept; only the outer blanks and the capitals go.
        QTest::newRow("work address") << "  dana@Sales.ACME.io "
                                      << "sales.acme.io";
        // An address at a public mail provider says nothing about the company, so it gives no
        // domain.
        QTest::newRow("public mail") << "dana@gmail.com"
                                     << "";
        QTest::newRow("proton short") << "dana@pm.me"
                                      << "";
        // The provider list is compared with the full domain, so a sub-domain of a provider is not
        // recognised as public.
        QTest::newRow("public sub-domain") << "dana@eu.gmail.com"
                                           << "eu.gmail.com";
        QTest::newRow("no at") << "dana.acme.io"
                               << "";
        // Three parts around the two signs make the address ambiguous, so it gives none. The
        // doubled sign further down has nothing between its two and still leaves one name and one
        // domain.
        QTest::newRow("two ats") << "a@b@acme.io"
                                 << "";
        QTest::newRow("leading at") << "@acme.io"
                                    << "";
        QTest::newRow("trailing at") << "dana@"
                                     << "";
        QTest::newRow("no dot") << "dana@localhost"
                                << "";
        QTest::newRow("ending dot") << "dana@acme.io."
                                    << "";
        // The last label needs at least two letters.
        QTest::newRow("one-letter top label") << "dana@acme.i"
                                              << "";
        QTest::newRow("doubled at") << "dana@@acme.io"
                                    << "acme.io";
        QTest::newRow("empty") << ""
                               << "";
    }

    void domainFromEmail()
    {
        QFETCH(QString, input);
        QFETCH(QString, domain);
        QCOMPARE(ph::domainFromEmail(input).value_or(QString()), domain);
        // An absent address must give exactly nullopt, which the folded comparison above could not
        // tell from empty text.
        QCOMPARE(ph::domainFromEmail(std::nullopt), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestDerivedValues)
#include "tst_derivedvalues.moc"
