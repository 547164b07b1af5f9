/*
 * Checks the live-coach logic that turns values into values: decoded records, the cue pill's state
 * machine, text shortening, canvas cards, vocabulary lookups and time ordering. Table-driven slots
 * come in pairs: the _data function fills a table and its namesake handles one row of it, so a new
 * case is usually a new row. Times are passed in as arguments, so the timeout rows take no real
 * time. The canvas test is one ordered sequence instead, because the reducer carries its cards and
 * counters from call to call.
 */
#include "core/Json.h"
#include "livecoach/CallStage.h"
#include "livecoach/CanvasFrames.h"
#include "livecoach/CanvasReducer.h"
#include "livecoach/Cue.h"
#include "livecoach/Decode.h"
#include "livecoach/Insights.h"
#include "livecoach/PreCallPack.h"

#include <QTest>

using namespace ph::livecoach;
using namespace std::chrono_literals;
using ph::Json;

namespace {

// Builds a pill around a signal cue; the defaults give a collapsed one without a vote or a
// severity.
CuePillState pill(const QString &id, CueTime shownAt, bool expanded = false, std::optional<bool> voted = {},
                  const QString &severity = {})
{
    CueFrame frame;
    frame.id = id;
    frame.cueType = QStringLiteral("signal");
    if (!severity.isEmpty())
        frame.severity = severity;
    return {frame, shownAt, expanded, voted};
}

} // namespace

// Declared at global scope, which gives them external linkage. The slots of the class forward to
// them, since Qt Test finds its tests through the slots.
QString roundTrip(const QString &kind, const QByteArray &text);
void records_dataImpl();
void preCallPackEmptinessImpl();
void anyInsightIdentityImpl();

Q_DECLARE_METATYPE(std::optional<CuePillState>)
Q_DECLARE_METATYPE(CuePillEvent)

class TestFrames : public QObject
{
    Q_OBJECT

private slots:
    void records_data() { records_dataImpl(); }
    void records()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(roundTrip(kind, input), expected);
    }

    void preCallPackEmptiness() { preCallPackEmptinessImpl(); }

    void cuePill_data()
    {
        QTest::addColumn<std::optional<CuePillState>>("before");
        QTest::addColumn<CuePillEvent>("event");
        QTest::addColumn<std::optional<CuePillState>>("after");
        QTest::addColumn<int>("effect"); // -1 none, 0 down, 1 up
        using E = CuePillEvent;
        const std::optional<CuePillState> none;
        // Same id as the pills below but another cue type, so the reset row can tell the new frame
        // from the old.
        CueFrame next;
        next.id = QStringLiteral("a");
        next.cueType = QStringLiteral("roi");

        QTest::newRow("frame shows") << none << E::cue(next, 5s) << std::optional(CuePillState {next, 5s, false, {}})
                                     << -1;
        // A repeated id is treated as a new cue: the start moves from 1 s to 9 s, and the
        // expansion and the vote are dropped.
        QTest::newRow("same id resets") << std::optional(pill("a", 1s, true, true)) << E::cue(next, 9s)
                                        << std::optional(CuePillState {next, 9s, false, {}}) << -1;
        // A collapsed pill lasts 15 s and the bound is inclusive: shown at 10 s, it goes at 25.0 s
        // and is still there at 24.9 s.
        QTest::newRow("tick at 15.0 s") << std::optional(pill("a", 10s)) << E::tick(25.0s) << none << -1;
        QTest::newRow("tick at 14.9 s") << std::optional(pill("a", 10s)) << E::tick(24.9s)
                                        << std::optional(pill("a", 10s)) << -1;
        // 3 s minus 10 s is a negative age, which must not count as expired.
        QTest::newRow("tick before shown")
            << std::optional(pill("a", 10s)) << E::tick(3s) << std::optional(pill("a", 10s)) << -1;
        // Exactly "urgent" in lower case is exempt from the timeout; "Urgent" and "high" in the
        // next rows expire at 15 s like a pill without a severity.
        QTest::newRow("urgent stays") << std::optional(pill("a", 0s, false, {}, "urgent")) << E::tick(100s)
                                      << std::optional(pill("a", 0s, false, {}, "urgent")) << -1;
        QTest::newRow("Urgent times out")
            << std::optional(pill("a", 0s, false, {}, "Urgent")) << E::tick(15s) << none << -1;
        QTest::newRow("high times out") << std::optional(pill("a", 0s, false, {}, "high")) << E::tick(15s) << none
                                        << -1;
        QTest::newRow("expanded stays") << std::optional(pill("a", 0s, true)) << E::tick(100s)
                                        << std::optional(pill("a", 0s, true)) << -1;
        QTest::newRow("clear its id") << std::optional(pill("a", 0s)) << E::clear("a") << none << -1;
        QTest::newRow("clear other case")
            << std::optional(pill("a", 0s)) << E::clear("A") << std::optional(pill("a", 0s)) << -1;
        // The vote is stored in the pill and reported through the effect, 0 for down; the pill
        // stays open.
        QTest::newRow("first vote") << std::optional(pill("a", 0s, true)) << E::feedback(false)
                                    << std::optional(pill("a", 0s, true, false)) << 0;
        // The first vote stands. The later one changes neither the state nor the effect, so voting
        // again reports nothing more.
        QTest::newRow("second vote") << std::optional(pill("a", 0s, false, false)) << E::feedback(true)
                                     << std::optional(pill("a", 0s, false, false)) << -1;
        QTest::newRow("tap expands") << std::optional(pill("a", 2s, false, true)) << E::tap()
                                     << std::optional(pill("a", 2s, true, true)) << -1;
        // Collapsing keeps the original start of 2 s, so the next tick at 17 s or later removes
        // the pill; the timeout is not restarted.
        QTest::newRow("collapse") << std::optional(pill("a", 2s, true)) << E::collapse() << std::optional(pill("a", 2s))
                                  << -1;
        QTest::newRow("collapse collapsed")
            << std::optional(pill("a", 2s)) << E::collapse() << std::optional(pill("a", 2s)) << -1;
        QTest::newRow("dismiss") << std::optional(pill("a", 2s, true)) << E::dismiss() << none << -1;
        // With no pill on screen, these events must leave it that way and report no vote.
        for (const auto &[name, event] :
             {std::pair {"no pill: vote", E::feedback(true)}, std::pair {"no pill: tap", E::tap()},
              std::pair {"no pill: collapse", E::collapse()}, std::pair {"no pill: clear", E::clear("")},
              std::pair {"no pill: tick", E::tick(99s)}, std::pair {"no pill: dismiss", E::dismiss()}})
            QTest::newRow(name) << none << event << none << -1;
    }
    void cuePill()
    {
        QFETCH(std::optional<CuePillState>, before);
        QFETCH(CuePillEvent, event);
        QFETCH(std::optional<CuePillState>, after);
        QFETCH(int, effect);
        const CuePillResult result = reduceCuePill(before, event);
        QVERIFY(result.state == after);
        // Must come before the block below: on a mismatch QCOMPARE leaves the function, so before
        // is read just for a row that expects an effect, and that row starts with a pill.
        QCOMPARE(result.effect.has_value(), effect >= 0);
        if (result.effect) {
            QCOMPARE(result.effect->up, effect == 1);
            QCOMPARE(result.effect->frame, before->frame);
        }
    }

    // Words are what stands between spaces. A text within the limit comes back untouched, double
    // spaces included; a longer one is cut right after the last word allowed and gets an ellipsis.
    void truncateWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ten words") << "a b c d e f g h i  j" << 10 << "a b c d e f g h i  j";
        QTest::newRow("eleven words") << "a b c d e f g h i j  k" << 10 << QStringLiteral("a b c d e f g h i j\u2026");
        QTest::newRow("spaced, limit 2") << "one   two" << 2 << "one   two";
        QTest::newRow("spaced, limit 1") << "one   two" << 1 << QStringLiteral("one\u2026");
        QTest::newRow("limit 0") << "word" << 0 << QStringLiteral("\u2026");
        QTest::newRow("blank") << "   " << 0 << "   ";
        QTest::newRow("newline is no space") << "one\ntwo" << 1 << "one\ntwo";
        // A negative limit behaves like 0: no word is kept and the ellipsis remains.
        QTest::newRow("negative limit") << "a b" << -3 << QStringLiteral("\u2026");
    }
    void truncateWords()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(NudgeSlot::truncateWords(text, limit), expected);
    }

    // Here the ellipsis counts towards the limit, unlike in the word version: six letters with
    // limit 4 become three letters and the ellipsis.
    void truncateCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << "abc" << 3 << "abc";
        QTest::newRow("one long word") << "abcdef" << 4 << QStringLiteral("abc\u2026");
        // An emoji (two UTF-16 units) and a letter with its combining accent
        // count as one character each and are never cut in two.
        QTest::newRow("emoji") << QStringLiteral("ab\U0001F600cd") << 4 << QStringLiteral("ab\U0001F600\u2026");
        QTest::newRow("combining accent") << QStringLiteral("ae\u0301xyz") << 3 << QStringLiteral("ae\u0301\u2026");
    }
    void truncateCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(NudgeSlot::truncateCharacters(text, limit), expected);
        // What the nudge slot shows of one enormous word.
        QCOMPARE(NudgeSlot::shorten(QString(5000, u'x')).size(), NudgeSlot::kCharacterLimit);
    }

    void canvasReducer()
    {
        CanvasReducer reducer;
        // Two frames with one id make one card. Its sequence numbers count the calls of apply
        // (created by 1, updated by 2), and revisions counts the updates after creation.
        reducer.apply("t", QStringLiteral("c1"), QStringLiteral("topic"), "p1");
        // A missing topic keeps the earlier one, whereas the payload is replaced outright, so p1
        // is gone.
        const auto updated = reducer.apply("t", QStringLiteral("c1"), std::nullopt, "");
        QCOMPARE(updated.revisions, 1);
        QCOMPARE(updated.createdSeq, 1);
        QCOMPARE(updated.updatedSeq, 2);
        QCOMPARE(updated.topic, QStringLiteral("topic"));
        QCOMPARE(updated.payload, QString());
        // Blank ids never merge; ids are exact ("a" and " a" differ).
        const auto blank1 = reducer.apply("t", std::nullopt, {}, "");
        const auto blank2 = reducer.apply("t", QStringLiteral("   "), {}, "");
        // Generated ids have a counter of their own: these cards come from the third and fourth
        // calls of apply but get numbers 1 and 2. The frame's own id is kept as it came.
        QCOMPARE(blank1.cardId, QStringLiteral("\u2205#1"));
        QCOMPARE(blank2.cardId, QStringLiteral("\u2205#2"));
        QCOMPARE(blank2.frameId, QStringLiteral("   "));
        reducer.apply("t", QStringLiteral("a"), {}, "");
        reducer.apply("u", QStringLiteral(" a"), {}, "");
        QCOMPARE(reducer.cards().size(), 5);
        // An id equal to a generated one updates that card, and a type change moves it.
        reducer.apply("u", QStringLiteral("\u2205#1"), {}, "x");
        QCOMPARE(reducer.cardsOfType("u").size(), 2);
        QCOMPARE(reducer.cardsOfType("u").first().cardId, QStringLiteral("\u2205#1"));
        QVERIFY(reducer.cardsOfType("none").isEmpty());
        // Counters keep running across a reset of the cards.
        reducer.clearCards();
        QCOMPARE(reducer.apply("t", std::nullopt, {}, "").cardId, QStringLiteral("\u2205#3"));
        // The eighth call of apply: seven came before the reset, updates included.
        QCOMPARE(reducer.cards().first().createdSeq, 8);
    }

    void callStages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stage");
        QTest::newRow("raw") << "start_call"
                             << "start_call";
        // Aliases are matched with their case, so the capitals in the next row find nothing, while
        // a stage's raw name is also found in capitals.
        QTest::newRow("alias") << "start_of_the_call"
                               << "start_call";
        QTest::newRow("alias in capitals") << "Start_Of_The_Call"
                                           << "";
        QTest::newRow("raw in capitals") << "STAKEHOLDERS"
                                         << "stakeholders";
        QTest::newRow("contained") << "now in process_timeline phase"
                                   << "process_timeline";
        // The raw name is longer than this text, so looking for it inside the text finds nothing;
        // the alias is what matches.
        QTest::newRow("singular alias") << "summarize_next_step"
                                        << "summarize_next_steps";
        QTest::newRow("continued") << "summarize_next_steps_now"
                                   << "summarize_next_steps";
        // Both names occur. understand_problem wins although it comes later in the text, because
        // the order of the stage table decides.
        QTest::newRow("table order wins") << "uncover_challenges then understand_problem"
                                          << "understand_problem";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("nothing") << "closing"
                                 << "";
    }
    void callStages()
    {
        QFETCH(QString, text);
        QFETCH(QString, stage);
        const auto parsed = parseCallStage(text);
        // A null QString compares equal to an empty one, so an empty cell in the table means that
        // no stage was found.
        QCOMPARE(parsed ? rawValue(*parsed) : QString(), stage);
    }

    void salesTerms_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("term");
        QTest::newRow("raw") << "pain_point"
                             << "pain_point";
        QTest::newRow("plural") << "pain_points"
                                << "pain_point";
        QTest::newRow("timelines") << "timelines"
                                   << "timeline";
        // A term that already ends in s is taken as it stands; dropping the s would leave
        // "metric".
        QTest::newRow("metrics") << "metrics"
                                 << "metrics";
        QTest::newRow("capitals") << "Pain_Point"
                                  << "";
        // Dropping one s leaves "timelines", which is not a term itself, and no second s is
        // dropped.
        QTest::newRow("two s") << "timeliness"
                               << "";
        QTest::newRow("s") << "s"
                           << "";
        QTest::newRow("none") << "NoNe"
                              << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void salesTerms()
    {
        QFETCH(QString, key);
        QFETCH(QString, term);
        const auto parsed = salesTermFromChecklistKey(key);
        QCOMPARE(parsed ? rawValue(*parsed) : QString(), term);
        QVERIFY(!salesTermFromChecklistKey(std::nullopt));
    }

    void vocabularyTables()
    {
        QVERIFY(termsOf(CallStage::StartCall).isEmpty());
        QCOMPARE(termsOf(CallStage::Stakeholders),
                 QList<SalesTerm>({SalesTerm::DecisionCriteria, SalesTerm::EconomicBuyer, SalesTerm::Champion}));
        QCOMPARE(title(CallStage::SummarizeNextSteps), QStringLiteral("Summarize & Next Step"));
        QCOMPARE(displayName(SalesTerm::Metrics), QStringLiteral("Business Impact"));
        // Unlike parseCallStage, this lookup wants the whole raw name and does not settle for one
        // contained in a longer text.
        QVERIFY(!callStageFromRaw(QStringLiteral("stakeholders_priorities")));

        QCOMPARE(formatElapsed(std::nullopt), QStringLiteral("-"));
        QCOMPARE(formatElapsed(5), QStringLiteral("0:05"));
        QCOMPARE(formatElapsed(3599), QStringLiteral("59:59"));
        QCOMPARE(formatElapsed(3600), QStringLiteral("60:00"));
        QCOMPARE(formatElapsed(-30), QStringLiteral("0:00"));
        QCOMPARE(parsePressureToken(std::nullopt), PressureToken::Unknown);
        QCOMPARE(parsePressureToken(QStringLiteral("over")), PressureToken::Over);
        // Two levels of strictness: parsePressureToken falls back to Unknown for a text it does
        // not know, while pressureTokenFromRaw returns nothing, which keeps that case apart from a
        // literal "unknown".
        QCOMPARE(parsePressureToken(QStringLiteral("Warning")), PressureToken::Unknown);
        QVERIFY(!pressureTokenFromRaw(QStringLiteral("Warning")));
        QCOMPARE(pressureTokenFromRaw(QStringLiteral("unknown")), PressureToken::Unknown);
        QCOMPARE(checklistStatusSymbol(QStringLiteral("Covered")), QStringLiteral("circle"));
        QCOMPARE(checklistStatusSymbol(QStringLiteral("partial")), QStringLiteral("circle.lefthalf.filled"));
        QCOMPARE(signalKindSymbol(QStringLiteral("Competitor")), QStringLiteral("circle.dotted"));
        QCOMPARE(signalKindSymbol(QStringLiteral("term")), QStringLiteral("tag"));
    }

    void businessCaseDisplay()
    {
        BusinessCaseUpdate update;
        // Required keys lead in their given order, even b, which has no input. The other inputs
        // follow in code order, so B comes before aa and c; a is not listed twice.
        update.required = {"b", "a"};
        update.inputs = {{"c", {}}, {"a", {}}, {"aa", {}}, {"B", {}}};
        QCOMPARE(update.orderedSlotKeys(), QStringList({"b", "a", "B", "aa", "c"}));
        QCOMPARE(humanizeKey(QStringLiteral("monthly_spend")), QStringLiteral("Monthly spend"));
        // Underscores at the ends or in a row make no empty words. The first word gets one capital
        // and lower case after it; later ones keep their case, as PCT shows.
        QCOMPARE(humanizeKey(QStringLiteral("__ARR__growth_PCT_")), QStringLiteral("Arr growth PCT"));
        QCOMPARE(humanizeKey(QString()), QString());
        QCOMPARE(humanizeKey(QStringLiteral("___")), QStringLiteral("___"));
    }

    void insightsOrderByTimeNotText()
    {
        // Text order would put the "+02:00" one first; it is the oldest.
        QList<QString> stamps {"2025-01-06T10:30:00+02:00", "2025-01-06T09:00:00Z", "not a time",
                               "2025-01-06T09:00:00.500Z",  "2025-01-06T09:00:00Z", "another",
                               "2025-01-06T09:00:00.250"};
        QList<std::pair<QString, int>> items;
        for (int i = 0; i < stamps.size(); ++i)
            items.append({stamps[i], i});
        // In UTC the stamp at index 0 is 08:30, older than the 09:00 ones. The undated texts end
        // up in descending order, "not a time" before "another".
        sortNewestFirst(items, [](const auto &item) { return item.first; });
        QList<int> order;
        for (const auto &item : items)
            order.append(item.second);
        // Equal times keep their order; undated ones last, by text.
        QCOMPARE(order, QList<int>({3, 6, 1, 4, 0, 2, 5})); // no zone: UTC
    }

    // The service's own form is read without QDateTime's parser; it names the
    // same instant as the full parser, and anything else still goes there.
    void timestampKeysAgreeWithTheFullParser_data()
    {
        // The rows give no expected value, since the full parser supplies it. The one from 1969
        // lies a millisecond before the epoch, so its key is -1: a negative number is a real time,
        // and dated alone tells whether there is one.
        QTest::addColumn<QString>("text");
        for (const char *text : {"2025-01-06T09:00:03Z", "2025-01-06T09:00:03.200Z", "2024-02-29T23:59:59.999Z",
                                 "1969-12-31T23:59:59.999Z", "0001-01-01T00:00:00Z", "2025-02-29T00:00:00Z",
                                 "2025-01-06T24:00:00Z", "2025-01-06T09:60:00Z", "2025-01-06T09:00:03.2Z",
                                 "2025-01-06T09:00:03+01:00", "2025-01-06 09:00:03Z", "2025-01-06T09:00:0xZ"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void timestampKeysAgreeWithTheFullParser()
    {
        QFETCH(QString, text);
        const TimestampKey key = TimestampKey::of(text);
        std::optional<QDateTime> time = ph::json::parseIsoDate(text);
        // setTimeSpec keeps the clock reading and changes the instant, so a text without a zone is
        // read as UTC here as well.
        if (time && time->timeSpec() == Qt::LocalTime)
            time->setTimeSpec(Qt::UTC);
        QCOMPARE(key.dated, time.has_value());
        if (time)
            QCOMPARE(key.msecs, time->toMSecsSinceEpoch());
        QCOMPARE(key.text, text);
    }

    void anyInsightIdentity() { anyInsightIdentityImpl(); }
};

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
