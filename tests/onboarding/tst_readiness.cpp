/*
 * Checks how an onboarding report becomes five capability rows and a demo cue, using plain values
 * with no window or backend. JSON text is parsed into a report, passed to the code under test, and
 * the outcome compared with a table row or literal. The same five capabilities are tested first as
 * a list and then as an item model with its change signals. The later tests cover the text
 * helpers, the choice of cue and the matching of a typed name. Each test makes its own input, so
 * they can run alone or in any order.
 */
#include "onboarding/CapabilityListModel.h"
#include "onboarding/OnboardingCueTrigger.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ph;
using namespace ph::onboarding;
using records::OnboardingReport;
namespace Cue = ph::onboarding::OnboardingCueTrigger;

namespace {

// Tests that fetch a column called report hide this function behind the local variable, so they
// call it as ::report. The same goes for states below.
OnboardingReport report(const Json &json)
{
    return OnboardingReport::fromJson(json);
}

// Flattens the list, in its own order, into one line that a table row can spell out, such as
// "armed notYet armed armed partial(1/3)". The counts are printed only for a partial state.
QString states(const QList<Capability> &list)
{
    QStringList parts;
    for (const Capability &c : list) {
        QString part = stateKey(c.state.kind);
        if (c.state.kind == Capability::Kind::Partial)
            part += QStringLiteral("(%1/%2)").arg(c.state.have).arg(c.state.want);
        parts.append(part);
    }
    return parts.join(u' ');
}

} // namespace

class TestReadiness : public QObject
{
    Q_OBJECT

private slots:
    // In these rows names is armed exactly where seeded is true. An empty next means that nothing
    // is left to unlock.
    void build_data()
    {
        QTest::addColumn<QByteArray>("report"); // "" for none
        QTest::addColumn<bool>("mic");
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("seeded");
        QTest::addColumn<QString>("states"); // hearing names business objections buyers
        QTest::addColumn<QString>("next");

        QTest::newRow("nothing") << QByteArray() << false << false << false << "notYet notYet notYet notYet notYet"
                                 << "hearing";
        // System audio without the microphone leaves hearing at notYet, while the microphone
        // without system audio counts as one of two in the row below.
        QTest::newRow("system audio alone")
            << QByteArray() << false << true << true << "notYet armed notYet notYet notYet"
            << "hearing";
        QTest::newRow("mic only") << QByteArray() << true << false << false
                                  << "partial(1/2) notYet notYet notYet notYet"
                                  << "hearing";
        // Texts of nothing but white space count as missing, so neither business nor objections
        // moves.
        QTest::newRow("blank texts") << QByteArray(R"({"company_overview":"   ","main_competitors":[" \n"]})") << true
                                     << true << true << "armed armed notYet notYet notYet"
                                     << "business";
        // Rivals alone take objections only part of the way. The later rows arm it by adding a
        // solution or a key feature.
        QTest::newRow("rivals without answers")
            << QByteArray(R"({"company_overview":"x","main_competitors":["A","B"]})") << true << true << true
            << "armed armed armed partial(2/3) notYet"
            << "objections";
        // The reverse case earns no partial credit: a feature with no rival to answer stays at
        // notYet.
        QTest::newRow("feature without rival") << QByteArray(R"({"company_overview":"x","key_features":["f"]})") << true
                                               << true << true << "armed armed armed notYet notYet"
                                               << "objections";
        // Only CFO counts among the three entries, since one role is blank and one is absent,
        // giving 1/3. Partial buyers have no unlock text, so next passes over them to names.
        QTest::newRow("one buyer, names left")
            << QByteArray(R"({"company_overview":"x","main_competitors":["A"],"how_it_helps":[{"solution":"s"}],
                   "ideal_buyer_roles":[{"role":"CFO"},{"role":" "},{"cares_about":"x"}]})")
            << true << true << false << "armed notYet armed armed partial(1/3)"
            << "names";
        // With no buyer at all the row does have an unlock text, and buyers is then offered ahead
        // of names although it stands later in the list.
        QTest::newRow("no buyers before names")
            << QByteArray(R"({"company_overview":"x","main_competitors":["A"],"key_features":["f"]})") << true << true
            << false << "armed notYet armed armed notYet"
            << "buyers";
        QTest::newRow("everything") << QByteArray(
            R"({"company_overview":"x","main_competitors":["A"],"key_features":["f"],
                   "ideal_buyer_roles":[{"role":"A"},{"role":"B"},{"role":"C"}]})")
                                    << true << true << true << "armed armed armed armed armed"
                                    << "";
    }
    void build()
    {
        QFETCH(QByteArray, report);
        QFETCH(bool, mic);
        QFETCH(bool, system);
        QFETCH(bool, seeded);
        QFETCH(QString, states);
        QFETCH(QString, next);
        std::optional<OnboardingReport> held;
        // An empty column stands for no report at all, which is passed as nullopt and not as a
        // report without fields.
        if (!report.isEmpty())
            held = ::report(Json::parse(report.toStdString()));
        const QList<Capability> list = Capability::build(held, mic, system, seeded);
        QCOMPARE(list.size(), 5);
        // The joined states carry no ids, so the first and last are checked here to tie the
        // columns to their capabilities.
        QCOMPARE(list.at(0).id, QStringLiteral("hearing"));
        QCOMPARE(list.at(4).id, QStringLiteral("buyers"));
        QCOMPARE(::states(list), states);
        const auto nextOne = Capability::nextToUnlock(list);
        QCOMPARE(nextOne ? nextOne->id : QString(), next);
        // Counting the substring works because the other state names do not contain it: "armed
        // armed armed partial(2/3) notYet" gives 3.
        QCOMPARE(Capability::armedCount(list), states.count(QStringLiteral("armed")));
        // An unlock text is there for each row that is not armed, with one exception: buyers that
        // are partly known.
        for (const Capability &c : list)
            QCOMPARE(c.unlock.has_value(),
                     c.state.kind != Capability::Kind::Armed
                         && !(c.id == u"buyers" && c.state.kind == Capability::Kind::Partial));
    }

    void unlockTexts()
    {
        // System audio is on and the microphone off, so the hearing text asks for the microphone.
        // Two rivals without an answer bring out the text that names the rivals.
        const auto list
            = Capability::build(report(Json::parse(R"({"main_competitors":["A","B"]})")), false, true, false);
        QCOMPARE(list.at(0).unlock, QStringLiteral("Allow your microphone to switch this on."));
        QCOMPARE(list.at(3).unlock,
                 QStringLiteral("We know who you are up against. Tell us what you do better and we can answer them."));
        QCOMPARE(list.at(4).unlock, QStringLiteral("Add one buyer role to switch this on."));
    }

    // The rows stay five; an update changes only the rows that changed.
    void model()
    {
        CapabilityListModel model;
        // Stays attached for the whole test and turns any breach of the item model rules during
        // the updates into a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Before the first update the model already holds its five rows, in the state of nothing
        // being known.
        QCOMPARE(model.rowCount(), 5);
        QVERIFY(model.data(model.index(0), CapabilityListModel::IsFirstRole).toBool());
        QVERIFY(!model.data(model.index(1), CapabilityListModel::IsFirstRole).toBool());
        QCOMPARE(model.nextToUnlock(), QStringLiteral("hearing"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy summary(&model, &CapabilityListModel::summaryChanged);

        model.update(std::nullopt, true, false, false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(model.data(model.index(0), CapabilityListModel::StateRole).toString(), QStringLiteral("partial"));
        QCOMPARE(model.data(model.index(0), CapabilityListModel::HaveRole).toInt(), 1);
        QCOMPARE(model.data(model.index(0), CapabilityListModel::WantRole).toInt(), 2);

        model.update(report(Json::parse(R"({"company_overview":"x"})")), true, true, true);
        // The spy's count is a running total: one from the first update plus three now. Each row
        // sends its own signal even though the three are neighbours.
        QCOMPARE(changed.count(), 4); // hearing, names, business
        QCOMPARE(model.armedCount(), 3);
        QCOMPARE(model.nextToUnlock(), QStringLiteral("objections"));
        QCOMPARE(model.data(model.index(2), CapabilityListModel::UnlockRole).toString(), QString());
        // An update with equal values must stay silent, on the rows and on the summary alike.
        const qsizetype before = summary.count();
        model.update(report(Json::parse(R"({"company_overview":"x"})")), true, true, true);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(summary.count(), before);
        // The plain word id is reserved in QML, so delegates get the role under a longer name.
        QCOMPARE(model.roleNames().value(CapabilityListModel::IdRole), QByteArray("capabilityId"));
    }

    void clipWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("clipped");
        // Three words fit in five, so the text is only trimmed and gets no ellipsis.
        QTest::newRow("within") << "  a b c  " << 5 << "a b c";
        // The whole text is too long, but its first sentence has three words and fits, so it is
        // returned complete and without an ellipsis.
        QTest::newRow("first sentence") << "One two three. Four five six seven eight nine ten eleven." << 5
                                        << "One two three.";
        // Seven words would end at "eta". The comma after the fourth word is a better place to
        // stop, and the ellipsis replaces it.
        QTest::newRow("comma cut") << "Alpha beta gamma delta, epsilon zeta eta theta iota" << 7
                                   << QStringLiteral("Alpha beta gamma delta…");
        QTest::newRow("no comma") << "one two three four five six seven eight nine" << 7
                                  << QStringLiteral("one two three four five six seven…");
        // A comma after only two words would leave too little, so it is kept as text and the cut
        // falls after the seventh word.
        QTest::newRow("short before comma") << "one two, three four five six seven eight nine" << 7
                                            << QStringLiteral("one two, three four five six seven…");
    }
    void clipWords()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, clipped);
        QCOMPARE(Cue::clipWords(text, limit), clipped);
    }

    void sentencesAndWords()
    {
        QCOMPARE(Cue::firstSentence(QStringLiteral("Fast setup. Cheap too.")), QStringLiteral("Fast setup."));
        // Thirty words with no full stop: firstSentence() also limits the length and marks the cut
        // with an ellipsis.
        QString thirty;
        for (int i = 0; i < 30; ++i)
            thirty += QStringLiteral("w%1 ").arg(i);
        QVERIFY(Cue::firstSentence(thirty).endsWith(QChar(0x2026)));
        QCOMPARE(Cue::wordCount(QStringLiteral(" a  b\nc ")), 3);
        // Skips the absent and the blank entry, then trims the one it returns.
        QCOMPARE(Cue::firstFilled({std::nullopt, QStringLiteral("  "), QStringLiteral(" x ")}), QStringLiteral("x"));
    }

    void cues_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QString>("type"); // of the demo cue; "" none
        QTest::addColumn<QString>("pill");
        // The blank rival and the entry without a solution are both passed over, so Gongly is
        // paired with the second entry's solution.
        QTest::newRow("competitor") << QByteArray(
            R"({"main_competitors":[" ","Gongly"],"how_it_helps":[{"challenge":"c"},{"solution":"Forecasts from calls. More."}],
                   "pains_solved":["Missed forecasts"]})")
                                    << "competitor"
                                    << "Gongly came up";
        QTest::newRow("competitor without an answer falls to the problem") << QByteArray(
            R"({"main_competitors":["Gongly"],"pains_solved":["Missed forecasts"],"company_overview":"We forecast."})")
                                                                           << "signal"
                                                                           << "Missed forecasts";
        // Without an overview the pain solved is not enough for a signal. The question takes the
        // first pain point, skipping the role that has none, and keeps four of its six words, so
        // the pill has six with "Ask about".
        QTest::newRow("blank overview falls to the cost question")
            << QByteArray(R"({"pains_solved":["Missed forecasts"],"company_overview":"  ",
                   "icp_matrix":[{"role":"CFO"},{"pain_points":["Manual spreadsheet consolidation every single month"]}]})")
            << "question" << QStringLiteral("Ask about Manual spreadsheet consolidation every…");
        QTest::newRow("nothing") << QByteArray(R"({"company_overview":"x"})") << ""
                                 << "";
        // The nine-word name uses up the whole limit of seven, so "came up" does not appear.
        QTest::newRow("long competitor name") << QByteArray(
            R"({"main_competitors":["One two three four five six seven eight nine"],"key_features":["f"],"company_overview":"o"})")
                                              << "competitor" << QStringLiteral("One two three four five six seven…");
    }
    void cues()
    {
        QFETCH(QByteArray, report);
        QFETCH(QString, type);
        QFETCH(QString, pill);
        const auto cue = Cue::demoCue(::report(Json::parse(report.toStdString())));
        QCOMPARE(cue.has_value(), !type.isEmpty());
        // Rows that expect no cue end here, before the optional is dereferenced.
        if (!cue)
            return;
        QCOMPARE(cue->id, QStringLiteral("onboarding-demo"));
        QCOMPARE(cue->cueType, type);
        QCOMPARE(cue->pill, pill);
        QVERIFY(!cue->text);
        // The ellipsis is joined to the last word and does not count as one, so a pill cut at
        // seven words still passes.
        QVERIFY(Cue::wordCount(*cue->pill) <= 7);
        QVERIFY(Cue::wordCount(*cue->detail) <= 40);
        if (type == u"competitor") {
            QCOMPARE(cue->severity, QStringLiteral("warn"));
            QVERIFY(cue->detail->startsWith(QStringLiteral("Your answer: ")));
        } else {
            QCOMPARE(cue->severity, QStringLiteral("info"));
        }
        if (type == u"question")
            QCOMPARE(cue->evidence, QString());
    }

    void outcome()
    {
        using Outcome = Cue::Outcome;
        const QList<EnrollmentMatch> hits {EnrollmentMatch::hit(QStringLiteral("hello")),
                                           EnrollmentMatch::hit(QStringLiteral(" GONGLY ")),
                                           EnrollmentMatch::miss(QStringLiteral("gongly"), QStringLiteral("gone"))};
        // Names are compared without regard to case or outer spaces. The hit wins over the miss
        // for the same name, and the outcome carries the hit's own text, spaces included, not the
        // name asked for.
        QCOMPARE(Cue::outcome(hits, QStringLiteral("Gongly ")), Outcome::fire(QStringLiteral(" GONGLY ")));
        // A miss asks for a correction and carries both of its texts, spelled as in the match.
        // With an empty second text, as in the next check, the outcome is none.
        QCOMPARE(Cue::outcome({EnrollmentMatch::miss(QStringLiteral("Gongly"), QStringLiteral("Gone Lee"))},
                              QStringLiteral("gongly")),
                 Outcome::awaitingCorrection(QStringLiteral("Gongly"), QStringLiteral("Gone Lee")));
        QCOMPARE(Cue::outcome({EnrollmentMatch::miss(QStringLiteral("Gongly"), QString())}, QStringLiteral("Gongly")),
                 Outcome::none());
        QCOMPARE(Cue::outcome(hits, QStringLiteral("  ")), Outcome::none());
        QCOMPARE(Cue::outcome(hits, QStringLiteral("Other")), Outcome::none());
    }
};

// Runs on a core application only, so these tests need no display.
QTEST_GUILESS_MAIN(TestReadiness)
#include "tst_readiness.moc"
