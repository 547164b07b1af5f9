// The canvas's pure cores: where the masonry puts cards (column count,
// placement, the remembered columns), how chips flow into lines, and the
// words, numbers and colours the cards and cue views show.

#include "canvas/CanvasText.h"
#include "canvas/MasonryPlacementCore.h"
#include "design/FlowArrangement.h"

#include <QTest>

#include <cmath>
#include <limits>

using ph::canvas::MasonryPlacementCore;
using ph::design::FlowArrangement;
using namespace ph::canvas::text;
using Item = MasonryPlacementCore::Item;

namespace {

// Checks the canvas's calculations without opening a window: the placing of cards in columns, the
// wrapping of chips, and the texts, symbols and colours derived from call data. Most tests come in
// pairs, a _data function filling a table and a function of the same name run once for each row.
// Layout tests write cards and results in a short notation that the helpers below translate. The
// one state carried between calls is the map of remembered columns, which the caller owns and
// place() reads and updates. This board has columns at least 340 wide with gaps of 16, and the
// numbers in the layout tests follow from that.
const MasonryPlacementCore kBoard(340, 16);

// "a:100 b:50" -> items; "_" is the unkeyed id.
QList<Item> items(const QString &shorthand)
{
    QList<Item> list;
    for (const QString &part : shorthand.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList pair = part.split(QLatin1Char(':'));
        const QString id = pair[0] == QLatin1String("_") ? MasonryPlacementCore::unkeyed() : pair[0];
        list << Item {id, pair[1].toDouble()};
    }
    return list;
}

// The placements as "column@x,y" in item order.
QStringList where(const MasonryPlacementCore::Result &result)
{
    QStringList out;
    for (const auto &p : result.placements)
        out << QStringLiteral("%1@%2,%3").arg(p.column).arg(p.x).arg(p.y);
    return out;
}

// An empty string gives an empty set, not a set holding one empty id, so a row without pins really
// pins nothing.
QSet<QString> set(const QString &ids)
{
    const QStringList list = ids.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QSet<QString>(list.begin(), list.end());
}

constexpr double kInf = std::numeric_limits<double>::infinity();
// std::nan is not constexpr, unlike the infinity above, so this one is plain const.
const double kNaN = std::nan("");

} // namespace

class TestCanvasCores : public QObject
{
    Q_OBJECT

private slots:
    // Two columns need 340 + 16 + 340 = 696, so 695 still gives one. At 1088 three fit, and the
    // two gaps leave 1056 to share, 352 each. A single column takes the whole width as it is, even
    // when that is zero, negative or infinite.
    void columnCount_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("columnWidth");
        QTest::newRow("zero") << 0.0 << 1 << 0.0;
        QTest::newRow("negative") << -50.0 << 1 << -50.0;
        QTest::newRow("infinite") << kInf << 1 << kInf;
        QTest::newRow("narrower than a column") << 200.0 << 1 << 200.0;
        QTest::newRow("one column exactly") << 340.0 << 1 << 340.0;
        QTest::newRow("just short of two") << 695.0 << 1 << 695.0;
        QTest::newRow("two") << 696.0 << 2 << 340.0;
        QTest::newRow("the board's 1088") << 1088.0 << 3 << 352.0;
    }
    void columnCount()
    {
        QFETCH(double, width);
        QFETCH(int, count);
        QFETCH(double, columnWidth);
        QCOMPARE(kBoard.columnCount(width), count);
        // The infinite row checks the count alone, as there is no finite column width to compare.
        if (std::isfinite(columnWidth))
            QCOMPARE(kBoard.actualColumnWidth(width), columnWidth);
        // NaN compares false with any number and has no defined conversion to int, so it needs an
        // answer of its own: one column.
        QCOMPARE(kBoard.columnCount(kNaN), 1);
    }

    // Left edges step by the stretched width plus the gap, 352 + 16 = 368, and not by the minimum
    // width of 340.
    void columnEdges()
    {
        QCOMPARE(kBoard.columnX(1088, 0), 0.0);
        QCOMPARE(kBoard.columnX(1088, 1), 368.0);
        QCOMPARE(kBoard.columnX(1088, 2), 736.0);
    }

    // The expected height is the bottom of the tallest column, without a gap after its last card.
    void place_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("pinned");
        QTest::addColumn<QStringList>("placements");
        QTest::addColumn<double>("height");
        QTest::newRow("no children") << 1088.0 << ""
                                     << "" << QStringList() << 0.0;
        // The first three cards fill columns 0 to 2. The fourth goes under the shortest, the one
        // of 50, at 50 + 16 = 66. It ends at 96, so the column of 100 still sets the height.
        QTest::newRow("worked example: shortest column, ties to the left")
            << 1088.0 << "_:100 _:50 _:80 _:30"
            << "" << QStringList {"0@0,0", "1@368,0", "2@736,0", "1@368,66"} << 100.0;
        QTest::newRow("empty columns take new cards in order")
            << 1088.0 << "a:10 b:10 c:10"
            << "" << QStringList {"0@0,0", "1@368,0", "2@736,0"} << 10.0;
        // The card of height 0 leaves its column empty, so b starts at 0 as well. Then c starts at
        // 20 + 16 = 36 and ends at 41.
        QTest::newRow("zero-height cards add no gap") << 340.0 << "a:0 b:20 c:5"
                                                      << "" << QStringList {"0@0,0", "0@0,0", "0@0,36"} << 41.0;
        // The pinned d takes column 0 first, then a and b open the other two. The columns now
        // stand at 30, 100 and 50, so c goes under d at 30 + 16 = 46 and ends at 126.
        QTest::newRow("a pinned last child is placed first")
            << 1088.0 << "a:100 b:50 c:80 d:30"
            << "d" << QStringList {"1@368,0", "2@736,0", "0@0,46", "0@0,0"} << 126.0;
        QTest::newRow("infinite width: one column") << kInf << "a:10 b:10"
                                                    << "" << QStringList {"0@0,0", "0@0,26"} << 36.0;
        QTest::newRow("NaN width: one column") << kNaN << "a:10"
                                               << "" << QStringList {"0@0,0"} << 10.0;
        QTest::newRow("negative width: one column") << -5.0 << "a:10"
                                                    << "" << QStringList {"0@0,0"} << 10.0;
        // The second a follows the column remembered for the first, at 10 + 16 = 26, although
        // column 2 is still empty.
        QTest::newRow("duplicate ids share a column") << 1088.0 << "a:10 b:10 a:10"
                                                      << "" << QStringList {"0@0,0", "1@368,0", "0@0,26"} << 36.0;
    }
    void place()
    {
        QFETCH(double, width);
        QFETCH(QString, items);
        QFETCH(QString, pinned);
        QFETCH(QStringList, placements);
        QFETCH(double, height);
        // Starts empty for each row, so these placements depend on the row alone and not on
        // remembered columns.
        MasonryPlacementCore::Assignment assignment;
        // The leading :: reaches the helper, which the fetched string of the same name hides here.
        const auto result = kBoard.place(::items(items), set(pinned), assignment, width);
        QCOMPARE(where(result), placements);
        QCOMPARE(result.height, height);
        // Cards without a key share one id; storing it would tie them all to the same column.
        QVERIFY(!assignment.contains(MasonryPlacementCore::unkeyed()));
    }

    // The remembered columns across layouts.
    void assignmentsOutliveLayouts()
    {
        // One map serves the next four layouts, so each step starts from the columns the earlier
        // ones left.
        MasonryPlacementCore::Assignment assignment;
        // a, b, c fill three columns; d goes under the shortest (b).
        kBoard.place(items("a:100 b:50 c:80 d:30"), {}, assignment, 1088);
        QCOMPARE(assignment.value(QStringLiteral("d")), 1);

        // b is removed: d moves up in its column, not sideways.
        auto result = kBoard.place(items("a:100 c:80 d:30"), {}, assignment, 1088);
        // Placed afresh, c would take column 1 and d column 2. The remembered columns keep c in 2
        // and d in 1, where d now starts at the top.
        QCOMPARE(where(result), (QStringList {"0@0,0", "2@736,0", "1@368,0"}));

        // Heights change: nobody moves column.
        result = kBoard.place(items("a:10 c:500 d:30"), {}, assignment, 1088);
        // c has become by far the tallest, and a short card still does not move to even the
        // columns out.
        QCOMPARE(where(result), (QStringList {"0@0,0", "2@736,0", "1@368,0"}));

        // Pinning d keeps its column and puts it first there.
        result = kBoard.place(items("a:10 x:40 d:30"), set("d"), assignment, 1088);
        QCOMPARE(result.placements[2].column, 1);
        QCOMPARE(result.placements[2].y, 0.0);

        // From 3 to 2 columns: c (column 2) is placed again and stored; a and d stay.
        MasonryPlacementCore::Assignment narrowing {{"a", 0}, {"d", 1}, {"c", 2}};
        result = kBoard.place(items("a:100 d:30 c:80"), {}, narrowing, 700);
        QCOMPARE(where(result), (QStringList {"0@0,0", "1@358,0", "1@358,46"}));
        // The new column replaces the old one in the map, so c will stay there in later layouts as
        // well.
        QCOMPARE(narrowing.value(QStringLiteral("c")), 1);

        // Widening: a card placed in one column keeps column 0.
        MasonryPlacementCore::Assignment widening;
        kBoard.place(items("a:10 b:10"), {}, widening, 340);
        result = kBoard.place(items("a:10 b:10 c:10"), {}, widening, 1088);
        // The two old cards stay stacked although two columns are empty. Only c, which is new,
        // makes use of the added width.
        QCOMPARE(where(result), (QStringList {"0@0,0", "0@0,26", "1@368,0"}));

        // Unkeyed cards are placed afresh every time and never stored.
        MasonryPlacementCore::Assignment unkeyed;
        kBoard.place(items("_:100 _:10"), {}, unkeyed, 1088);
        result = kBoard.place(items("a:200 _:100 _:10"), {}, unkeyed, 1088);
        // The card of 100 was in column 0 the first time. Now a takes that column, and the unkeyed
        // cards move on to 1 and 2 as if seen for the first time.
        QCOMPARE(where(result), (QStringList {"0@0,0", "1@368,0", "2@736,0"}));
        // The single entry is that of a.
        QCOMPARE(unkeyed.size(), 1);
    }

    // The return value is the number of entries dropped. Afterwards those cards are placed like
    // new ones, while cards under other ids keep their column.
    void forgetDropsOnlyThePrefix()
    {
        MasonryPlacementCore::Assignment assignment {{"cue#1", 0}, {"cue#2", 1}, {"director", 2}};
        QCOMPARE(MasonryPlacementCore::forget(assignment, QStringLiteral("cue#")), 2);
        QCOMPARE(assignment.keys(), QStringList {"director"});
    }

    void flow_data()
    {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<QPointF>>("positions");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("none") << QList<QSizeF>() << 130.0 << QList<QPointF>() << QSizeF(0, 0);
        // Two chips and a gap take 60 + 7 + 60 = 127 of the 130, and a third would not fit. The
        // next line starts below the taller chip, at 24 + 7 = 31, and ends at 51. The reported
        // width is the 127 used, not the 130 offered.
        QTest::newRow("60, 60, 60 in 130") << QList<QSizeF> {{60, 20}, {60, 24}, {60, 20}} << 130.0
                                           << QList<QPointF> {{0, 0}, {67, 0}, {0, 31}} << QSizeF(127, 51);
        // A chip that is too wide is neither shrunk nor dropped: it gets its own line, and the
        // reported width grows to 200, beyond the 130 offered.
        QTest::newRow("wider than the proposal sits alone")
            << QList<QSizeF> {{40, 10}, {200, 10}, {40, 10}} << 130.0 << QList<QPointF> {{0, 0}, {0, 17}, {0, 34}}
            << QSizeF(200, 44);
        QTest::newRow("open width: one line")
            << QList<QSizeF> {{60, 20}, {60, 20}, {60, 20}} << std::numeric_limits<double>::infinity()
            << QList<QPointF> {{0, 0}, {67, 0}, {134, 0}} << QSizeF(194, 20);
    }
    void flow()
    {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(double, width);
        QFETCH(QList<QPointF>, positions);
        QFETCH(QSizeF, size);
        // The 7 is the gap both between chips in a line and between lines.
        const FlowArrangement flow = FlowArrangement::arrange(sizes, width, 7);
        QCOMPARE(flow.positions, positions);
        QCOMPARE(flow.size, size);
    }

    // Symbol and label follow different rules. The symbol needs an exact match in lower case and
    // otherwise falls back to sparkles. The label is made from the text itself, so "objection"
    // still reads "Objection", and only an absent type becomes "Cue".
    void cueLooks_data()
    {
        QTest::addColumn<OptText>("cueType");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("label");
        QTest::newRow("signal") << OptText("signal") << "eye"
                                << "Signal";
        QTest::newRow("recommend") << OptText("recommend") << "lightbulb"
                                   << "Recommend";
        QTest::newRow("competitor") << OptText("competitor") << "shield"
                                    << "Competitor";
        QTest::newRow("roi") << OptText("roi") << "dollarsign.circle"
                             << "Roi";
        QTest::newRow("champion") << OptText("champion") << "person.2"
                                  << "Champion";
        QTest::newRow("question") << OptText("question") << "questionmark.circle"
                                  << "Question";
        QTest::newRow("research") << OptText("research") << "magnifyingglass"
                                  << "Research";
        QTest::newRow("next_step") << OptText("next_step") << "arrow.right.circle"
                                   << "Next Step";
        QTest::newRow("unknown") << OptText("objection") << "sparkles"
                                 << "Objection";
        QTest::newRow("other case") << OptText("Signal") << "sparkles"
                                    << "Signal";
        QTest::newRow("absent") << OptText() << "sparkles"
                                << "Cue";
    }
    void cueLooks()
    {
        QFETCH(OptText, cueType);
        QFETCH(QString, symbol);
        QFETCH(QString, label);
        QCOMPARE(cueSymbol(cueType), symbol);
        QCOMPARE(cueTypeLabel(cueType), label);
    }

    // An empty pill counts as a missing one, so the text takes its place. With neither, the
    // headline is an empty string.
    void headlineAndDetails()
    {
        QCOMPARE(cueHeadline(QStringLiteral("Pill"), QStringLiteral("Text")), QStringLiteral("Pill"));
        QCOMPARE(cueHeadline(QString(), QStringLiteral("Text")), QStringLiteral("Text"));
        QCOMPARE(cueHeadline(std::nullopt, QString()), QString());
        QCOMPARE(cueHeadline(std::nullopt, std::nullopt), QString());
        // Empty and absent both count as no details; one text with content is enough to have some.
        QVERIFY(!cueHasDetails(QString(), std::nullopt));
        QVERIFY(cueHasDetails(QString(), QStringLiteral("quote")));
    }

    // Each value is tried as a severity and as a pressure, because the two scales use different
    // words: "warn" colours only the severity and "warning" only the pressure. A word from the
    // other scale, or in another letter case, gets the neutral default.
    void colours_data()
    {
        QTest::addColumn<OptText>("value");
        QTest::addColumn<QString>("severity");
        QTest::addColumn<QString>("pressure");
        QTest::newRow("urgent/over") << OptText("urgent") << "#a8392e"
                                     << "#5c5952";
        QTest::newRow("warn") << OptText("warn") << "#c0705f"
                              << "#5c5952";
        QTest::newRow("over") << OptText("over") << "#1a1a17"
                              << "#a8392e";
        QTest::newRow("warning") << OptText("warning") << "#1a1a17"
                                 << "#c0705f";
        QTest::newRow("Urgent") << OptText("Urgent") << "#1a1a17"
                                << "#5c5952";
        QTest::newRow("OVER") << OptText("OVER") << "#1a1a17"
                              << "#5c5952";
        QTest::newRow("absent") << OptText() << "#1a1a17"
                                << "#5c5952";
    }
    void colours()
    {
        QFETCH(OptText, value);
        QFETCH(QString, severity);
        QFETCH(QString, pressure);
        // name() gives #rrggbb without the alpha, so these comparisons say nothing about
        // transparency.
        QCOMPARE(severityColor(value).name(), severity);
        QCOMPARE(pressureColor(value).name(), pressure);
    }

    // The functions are called while the table is built; texts() only compares two finished
    // strings.
    void texts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title case") << titleCase("understand_problem") << "Understand Problem";
        QTest::newRow("title case, one word") << titleCase("stakeholders") << "Stakeholders";
        QTest::newRow("title case, shouting") << titleCase("START_CALL") << "Start Call";
        QTest::newRow("clock") << clockText(252) << "4:12";
        QTest::newRow("clock, under a minute") << clockText(59) << "0:59";
        // Minutes do not turn into hours: 3725 is 62 times 60 plus 5.
        QTest::newRow("clock, past an hour") << clockText(3725) << "62:05";
        QTest::newRow("clock, absent") << clockText(std::nullopt) << "-";
        // The minutes need 64 bits here. The seconds left over are 7, padded to two digits.
        QTest::newRow("clock, largest") << clockText(std::numeric_limits<qint64>::max()) << "153722867280912930:07";
        QTest::newRow("total and budget") << totalTimeText(740, 1800) << "12:20 / 30:00";
        QTest::newRow("budget only") << totalTimeText(std::nullopt, 1800) << "- / 30:00";
        QTest::newRow("neither") << totalTimeText(std::nullopt, std::nullopt) << "-";
        QTest::newRow("share") << shareText(0.72) << "You 72%";
        // 12.5 percent rounds up to 13.
        QTest::newRow("share, half up") << shareText(0.125) << "You 13%";
        QTest::newRow("share, zero") << shareText(0.0) << "You 0%";
        QTest::newRow("share, absent") << shareText(std::nullopt) << "\u2014";
        // A number beyond the 64-bit range has no defined conversion to an integer, so the result
        // stops at the largest or the smallest value.
        QTest::newRow("share, huge saturates") << shareText(1e300) << "You 9223372036854775807%";
        QTest::newRow("share, hugely negative") << shareText(-1e300) << "You -9223372036854775808%";
        QTest::newRow("window, absent") << windowLabel(std::nullopt) << "Recent";
        QTest::newRow("window, zero") << windowLabel(0.0) << "Recent";
        QTest::newRow("window, negative") << windowLabel(-5.0) << "Recent";
        // Below 30 the seconds are cut off, so 29.9 stays "29s". From 30 on the label counts
        // rounded minutes: 30 is half a minute and becomes 1, and 90 is one and a half and becomes
        // 2.
        QTest::newRow("window, 20.9") << windowLabel(20.9) << "Last 20s";
        QTest::newRow("window, 29.9") << windowLabel(29.9) << "Last 29s";
        QTest::newRow("window, 30") << windowLabel(30.0) << "Last 1 min";
        QTest::newRow("window, 90") << windowLabel(90.0) << "Last 2 min";
        QTest::newRow("window, 180") << windowLabel(180.0) << "Last 3 min";
        QTest::newRow("window, huge saturates") << windowLabel(1e300) << "Last 9223372036854775807 min";
        QTest::newRow("value, whole") << formatValue(4200, QLocale(QLocale::English, QLocale::UnitedStates)) << "4,200";
        QTest::newRow("value, small") << formatValue(14, QLocale(QLocale::English, QLocale::UnitedStates)) << "14";
        QTest::newRow("value, fraction") << formatValue(4.5, QLocale(QLocale::English, QLocale::UnitedStates)) << "4.5";
        // One decimal at most, and none for a whole number; the separators come from the locale
        // passed in, not from the machine's.
        QTest::newRow("value, rounds to one digit")
            << formatValue(58800.26, QLocale(QLocale::English, QLocale::UnitedStates)) << "58,800.3";
        QTest::newRow("value, German") << formatValue(4200.5, QLocale(QLocale::German)) << "4.200,5";
        QTest::newRow("hint, ready") << businessCaseHint("ready") << "ready";
        QTest::newRow("hint, needs confirm") << businessCaseHint("needs_confirm") << "needs confirm";
        // Any letter case other than the exact one is read as a different state, and this one
        // falls to "collecting".
        QTest::newRow("hint, other") << businessCaseHint("Ready") << "collecting";
        QTest::newRow("slots") << slotCountText(1, 2) << "1/2 slots";
        QTest::newRow("covered") << coveredText(2, 5) << "2/5 covered";
        QTest::newRow("zoom") << zoomPercent(1.0) << "100%";
        QTest::newRow("zoom, off the grid") << zoomPercent(1.47) << "147%";
        QTest::newRow("turns, none") << turnsAgoText(0) << "\u00B7 just now";
        // A negative count reads like zero, and exactly one turn takes the singular.
        QTest::newRow("turns, negative") << turnsAgoText(-2) << "\u00B7 just now";
        QTest::newRow("turns, one") << turnsAgoText(1) << "\u00B7 1 turn ago";
        QTest::newRow("turns, three") << turnsAgoText(3) << "\u00B7 3 turns ago";
    }
    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // The first list keeps its own order, b before a. What the second adds is sorted behind it,
    // and a is not repeated.
    void slotOrderPutsRequiredFirst()
    {
        QCOMPARE(slotOrder({"b", "a"}, {"z", "a", "c"}), (QStringList {"b", "a", "c", "z"}));
        QCOMPARE(slotOrder({}, {}), QStringList());
    }

    // The header has a different shape for each status. At risk shows only the gap count, even
    // when it is 0; watch puts its word before the count; the other two show no count. A status
    // that is not recognised, letter case included, reads as still warming up.
    void dealRisk_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("gaps");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("colour");
        QTest::newRow("at risk, one gap") << "at_risk" << 1 << "At risk"
                                          << "1 evidenced gap"
                                          << "#c0705f";
        QTest::newRow("at risk, none") << "at_risk" << 0 << "At risk"
                                       << "0 evidenced gaps"
                                       << "#c0705f";
        QTest::newRow("watch, one") << "watch" << 1 << "Watch"
                                    << "Watch - 1 evidenced gap"
                                    << "#5c5952";
        QTest::newRow("watch, three") << "watch" << 3 << "Watch"
                                      << "Watch - 3 evidenced gaps"
                                      << "#5c5952";
        QTest::newRow("on track") << "on_track" << 0 << "On track"
                                  << "On track"
                                  << "#59d98c";
        QTest::newRow("unknown") << "unknown" << 0 << "Warming up"
                                 << "Warming up - reading the call"
                                 << "#b4afa4";
        QTest::newRow("other case") << "Watch" << 0 << "Warming up"
                                    << "Warming up - reading the call"
                                    << "#b4afa4";
    }
    void dealRisk()
    {
        QFETCH(QString, status);
        QFETCH(int, gaps);
        QFETCH(QString, word);
        QFETCH(QString, header);
        QFETCH(QString, colour);
        QCOMPARE(dealRiskStatusWord(status), word);
        QCOMPARE(dealRiskHeaderLine(status, gaps), header);
        QCOMPARE(dealRiskStatusColor(status).name(), colour);
    }

    // A gap is the one status whose symbol and dot differ in colour. An absent status looks just
    // like a pending one.
    void marks_data()
    {
        QTest::addColumn<OptText>("status");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("symbolColour");
        QTest::addColumn<QString>("dotColour");
        QTest::newRow("ok") << OptText("ok") << "checkmark.circle.fill"
                            << "#1a1a17"
                            << "#1a1a17";
        QTest::newRow("gap") << OptText("gap") << "circle.lefthalf.filled"
                             << "#93584c"
                             << "#c0705f";
        QTest::newRow("pending") << OptText("pending") << "circle"
                                 << "#b4afa4"
                                 << "#b4afa4";
        QTest::newRow("absent") << OptText() << "circle"
                                << "#b4afa4"
                                << "#b4afa4";
    }
    void marks()
    {
        QFETCH(OptText, status);
        QFETCH(QString, symbol);
        QFETCH(QString, symbolColour);
        QFETCH(QString, dotColour);
        QCOMPARE(predictorSymbol(status), symbol);
        QCOMPARE(predictorSymbolColor(status).name(), symbolColour);
        QCOMPARE(predictorDotColor(status).name(), dotColour);
    }

    void stageAndChecklist()
    {
        QCOMPARE(checklistSymbol("covered"), QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(checklistSymbol("partial"), QStringLiteral("circle.lefthalf.filled"));
        QCOMPARE(checklistSymbol("Covered"), QStringLiteral("circle"));
        // The alpha is compared on its own because name() leaves it out. alphaF() returns a float,
        // and QCOMPARE needs both sides of one type, hence 0.6f.
        QCOMPARE(stageChecklistColor("partial").alphaF(), 0.6f);
        QCOMPARE(progressionStatusColor("covered").name(), QStringLiteral("#3f7d62"));
        QCOMPARE(progressionStatusColor("missing").name(), QStringLiteral("#6a6760"));
        QCOMPARE(pressureDotColor(QStringLiteral("ok")).name(), QStringLiteral("#3f7d62"));
        QCOMPARE(pressureDotColor(QStringLiteral("OK")).name(), QStringLiteral("#b4afa4"));
        QCOMPARE(stageTitle("summarize_next_steps"), QStringLiteral("Summarize & Next Step"));
        // An unknown stage is shown as it came, whereas parsedStageTitle below answers with no
        // value, so a caller can tell that nothing matched.
        QCOMPARE(stageTitle("somewhere else"), QStringLiteral("somewhere else"));
        // Without a title the id supplies one, and an id such as "none" is passed on unchanged.
        QCOMPARE(checklistTitle(std::nullopt, "pain_points"), QStringLiteral("Pain Points"));
        QCOMPARE(checklistTitle(std::nullopt, "none"), QStringLiteral("none"));
        // A title that is present but empty wins over the id, unlike the empty pill in
        // cueHeadline, which gives way to the text.
        QCOMPARE(checklistTitle(QString(), "pain_point"), QString());
        QCOMPARE(parsedStageTitle("stakeholders"), OptText("Stakeholders & Priorities"));
        QCOMPARE(parsedStageTitle("nothing at all"), OptText());
        QCOMPARE(signalSymbol("competitor"), QStringLiteral("person.2.badge.gearshape"));
        QCOMPARE(signalSymbol("term"), QStringLiteral("tag"));
        QCOMPARE(signalSymbol("Competitor"), QStringLiteral("circle.dotted"));
    }

    // Absent, empty or differently written values all read as on track, so only an exact word
    // raises a warning.
    void director()
    {
        QCOMPARE(stageFitLabel(QStringLiteral("drifting")), QStringLiteral("Drifting"));
        QCOMPARE(stageFitColor(QStringLiteral("stalled")).name(), QStringLiteral("#a8392e"));
        QCOMPARE(stageFitLabel(QStringLiteral("Drifting")), QStringLiteral("On track"));
        QCOMPARE(stageFitLabel(std::nullopt), QStringLiteral("On track"));
        QCOMPARE(stageFitColor(QString()), colour::onTrackGreen());
    }

    // "Just now" lasts up to 89 seconds and also covers times in the future. From 90 on, whole
    // units are cut off and not rounded: 90 seconds give 1m, and one second short of a day gives
    // 23h.
    void preparedAgo_data()
    {
        QTest::addColumn<OptText>("preparedAt");
        QTest::addColumn<OptText>("ago");
        // Now is 2026-03-02T12:00:00Z.
        QTest::newRow("89 s") << OptText("2026-03-02T11:58:31Z") << OptText("just now");
        QTest::newRow("90 s") << OptText("2026-03-02T11:58:30Z") << OptText("1m ago");
        QTest::newRow("3599 s") << OptText("2026-03-02T11:00:01Z") << OptText("59m ago");
        QTest::newRow("3600 s") << OptText("2026-03-02T11:00:00Z") << OptText("1h ago");
        QTest::newRow("a second short of a day") << OptText("2026-03-01T12:00:01Z") << OptText("23h ago");
        QTest::newRow("a day") << OptText("2026-03-01T12:00:00Z") << OptText("1d ago");
        QTest::newRow("future") << OptText("2026-03-03T12:00:00Z") << OptText("just now");
        // 299.75 seconds have passed, just under five minutes, so the answer is 4m.
        QTest::newRow("fractions") << OptText("2026-03-02T11:55:00.250Z") << OptText("4m ago");
        // 13:00 at two hours ahead is 11:00 UTC, one hour before now; the offset is accepted with
        // or without its colon.
        QTest::newRow("offset") << OptText("2026-03-02T13:00:00+02:00") << OptText("1h ago");
        QTest::newRow("compact offset") << OptText("2026-03-02T13:00:00+0200") << OptText("1h ago");
        // Without a zone the moment is ambiguous, so there is no answer instead of a guess at
        // local time.
        QTest::newRow("no zone") << OptText("2026-03-02T11:00:00") << OptText();
        QTest::newRow("date only") << OptText("2026-03-02") << OptText();
        QTest::newRow("not a date") << OptText("yesterday") << OptText();
        QTest::newRow("absent") << OptText() << OptText();
    }
    void preparedAgo()
    {
        QFETCH(OptText, preparedAt);
        QFETCH(OptText, ago);
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-02T12:00:00Z"), Qt::ISODate);
        // The qualified name is needed because this test slot has the same name and would hide the
        // function.
        QCOMPARE(ph::canvas::text::preparedAgo(preparedAt, now), ago);
    }

    void summaries_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-02T12:00:00Z"), Qt::ISODate);
        // Dereferencing needs a subtitle to exist, which the company name ensures in both rows,
        // even where the date cannot be read and its part is left out.
        QTest::newRow("subtitle") << *headerSubtitle(QStringLiteral("Acme"), QStringLiteral("2026-03-02T11:56:00Z"),
                                                     now)
                                  << "Acme \u00B7 prepared 4m ago";
        QTest::newRow("subtitle, unreadable date")
            << *headerSubtitle(QStringLiteral("Acme"), QStringLiteral("2026-03-02"), now) << "Acme";
        // Parts with a count of zero are left out, here the questions. When all are zero the line
        // reads "Ready".
        QTest::newRow("plan, one goal") << callPlanSummary(1, 0, 2) << "1 goal \u00B7 2 objections prepped";
        QTest::newRow("plan, one each") << callPlanSummary(1, 1, 1)
                                        << "1 goal \u00B7 1 question \u00B7 1 objection prepped";
        QTest::newRow("plan, empty") << callPlanSummary(0, 0, 0) << "Ready";
        QTest::newRow("pains, one") << painsSummary(1) << "1 pain hypothesis to probe";
        QTest::newRow("pains, two") << painsSummary(2) << "2 pain hypotheses to probe";
        // These two lines keep a zero in view instead of leaving it out, and zero takes the
        // plural.
        QTest::newRow("likely, none") << likelyQuestionsSummary(0) << "0 questions with prepped answers";
        QTest::newRow("technical, none") << technicalSummary(0) << "0 questions to expect";
        QTest::newRow("technical, one") << technicalSummary(1) << "1 question to expect";
        // Competitor names replace the counts: the 3 differentiators do not appear until there is
        // no name to show.
        QTest::newRow("battlecard, competitors") << battlecardSummary({"A", "B"}, 3, 0) << "A \u00B7 B";
        QTest::newRow("battlecard, counts") << battlecardSummary({}, 3, 0) << "3 differentiators";
        QTest::newRow("battlecard, one each") << battlecardSummary({}, 1, 1) << "1 differentiator \u00B7 1 proof point";
        QTest::newRow("battlecard, empty") << battlecardSummary({}, 0, 0) << "Ready";
        QTest::newRow("committee") << committeeSummary(2, 0) << "2 prospect side";
        QTest::newRow("committee, both") << committeeSummary(2, 1) << "2 prospect side \u00B7 1 your side";
        QTest::newRow("committee, empty") << committeeSummary(0, 0) << "\u2014";
        QTest::newRow("person, name") << personName(QStringLiteral("Ann"), QStringLiteral("a@x.io")) << "Ann";
        QTest::newRow("person, e-mail") << personName(QString(), QStringLiteral("a@x.io")) << "a@x.io";
        QTest::newRow("person, neither") << personName(std::nullopt, std::nullopt) << "\u2014";
        QTest::newRow("tag") << sourceTagText(QStringLiteral("research")) << "RESEARCH";
        QTest::newRow("tag, absent") << sourceTagText(std::nullopt) << "";
        // Only the first letter of the whole key is raised, where titleCase would give "Monthly
        // Spend".
        QTest::newRow("humanized") << ph::livecoach::humanizeKey("monthly_spend") << "Monthly spend";
    }
    void summaries()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void noSubtitleWithoutParts()
    {
        // With no company and no readable date the result is no value at all, not an empty string.
        // The current time has no effect, since no age can be worked out.
        QCOMPARE(headerSubtitle(QString(), QStringLiteral("yesterday"), QDateTime::currentDateTimeUtc()), OptText());
    }

    void sourceTagColours()
    {
        QCOMPARE(sourceTagColor(QStringLiteral("research")).name(), QStringLiteral("#1a1a17"));
        QCOMPARE(sourceTagColor(QStringLiteral("context")).name(), QStringLiteral("#33312c"));
        QCOMPARE(sourceTagColor(QStringLiteral("Research")).name(), QStringLiteral("#5c5952"));
    }

    // Two chips go in each row and an odd one ends alone, so five items take three rows.
    void chipRowsPairItems()
    {
        QCOMPARE(chipRows({"a", "b", "c"}), (QList<QStringList> {{"a", "b"}, {"c"}}));
        QCOMPARE(chipRows({"a", "b", "c", "d", "e"}).size(), 3);
        QVERIFY(chipRows({}).isEmpty());
    }

    // The limits are 0.4 and 1.6; a value between them passes through without being snapped to a
    // step.
    void magnificationIsClamped()
    {
        QCOMPARE(clampMagnification(0.2), 0.4);
        QCOMPARE(clampMagnification(1.8), 1.6);
        QCOMPARE(clampMagnification(1.27), 1.27);
    }

    // The earlier cues leave out the active pill's own entry only: cues
    // without an id, or repeating one, stay listed.
    void earlierCues_data()
    {
        QTest::addColumn<QStringList>("history"); // "id/pill" per cue, oldest first
        QTest::addColumn<QString>("active"); // "id/pill" or empty
        QTest::addColumn<QList<int>>("rows");
        // The expected numbers are positions in the history, which runs oldest first, while the
        // rows run newest first: two cues give 1, 0.
        QTest::newRow("no pill") << QStringList {"a/1", "b/2"} << "" << QList<int> {1, 0};
        QTest::newRow("pill of the last cue") << QStringList {"a/1", "b/2"} << "b/2" << QList<int> {0};
        // All three cues have an empty id, so leaving out by id alone would empty the list; only
        // position 2 goes.
        QTest::newRow("id-less pill keeps earlier id-less cues")
            << QStringList {"/1", "/2", "/3"} << "/3" << QList<int> {1, 0};
        QTest::newRow("repeated id: only the pill's entry goes")
            << QStringList {"a/1", "a/2"} << "a/2" << QList<int> {0};
        QTest::newRow("only the active cue") << QStringList {"a/1"} << "a/1" << QList<int>();
        QTest::newRow("empty") << QStringList() << "" << QList<int>();
    }
    void earlierCues()
    {
        QFETCH(QStringList, history);
        QFETCH(QString, active);
        QFETCH(QList<int>, rows);
        // The text before the slash becomes the id, possibly empty, and the text after it the
        // pill. Building the active cue the same way makes it equal to its history entry in each
        // field set here.
        const auto cue = [](const QString &shorthand) {
            ph::livecoach::CueFrame frame;
            frame.id = shorthand.section(QLatin1Char('/'), 0, 0);
            frame.cueType = QStringLiteral("signal");
            frame.pill = shorthand.section(QLatin1Char('/'), 1, 1);
            return frame;
        };
        QList<ph::livecoach::CueFrame> frames;
        for (const QString &shorthand : history)
            frames << cue(shorthand);
        // Stays without a value when the row names no active cue, which is different from an
        // active cue with an empty id.
        std::optional<ph::livecoach::CueFrame> pill;
        if (!active.isEmpty())
            pill = cue(active);
        QCOMPARE(earlierCueRows(frames, pill), rows);
    }
};

// No window or clipboard is used, so a core application is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestCanvasCores)
#include "tst_canvascores.moc"
