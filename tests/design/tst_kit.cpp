/*
 * Checks the arithmetic and text rules behind the design components as plain function calls, with
 * no window or QML. Where a rule has many cases, a function ending in _data() fills a table and
 * its namesake runs once per row; the other tests compare directly. No state passes between tests,
 * so their order is free. In the chart checks y grows downwards, so 0 is the top edge and the full
 * height is the bottom.
 */
#include "design/BrandLogo.h"
#include "design/Kit.h"

#include <QTest>
#include <QUrlQuery>

#include <cmath>
#include <limits>

using namespace ph::design;

namespace {
// Every ordered comparison with NaN is false, so a plain range check can let it through; the rows
// using it pin down what is shown instead.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinity divided by infinity is NaN, so an endless position in an endless duration is a case of
// its own.
constexpr double kInf = std::numeric_limits<double>::infinity();
using Points = QList<QPointF>;
using Values = QList<double>;
} // namespace

class TestKit : public QObject
{
    Q_OBJECT

private slots:
    // The time is rounded to whole seconds before it is split, so 3599.5 becomes 3600 and reads
    // 1:00:00 rather than 59:60. Minutes get a leading zero only behind an hour: 3725 is 1 hour, 2
    // minutes and 5 seconds, hence 1:02:05. Negative and non-finite times read as zero.
    void callTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << -5.0 << "0:00";
        QTest::newRow("minus zero") << -0.0 << "0:00";
        QTest::newRow("zero") << 0.0 << "0:00";
        QTest::newRow("NaN") << kNaN << "0:00";
        QTest::newRow("infinite") << kInf << "0:00";
        QTest::newRow("75") << 75.0 << "1:15";
        QTest::newRow("half rounds up") << 59.5 << "1:00";
        QTest::newRow("just under an hour") << 3599.4 << "59:59";
        QTest::newRow("rounds into the hour") << 3599.5 << "1:00:00";
        QTest::newRow("hours") << 3725.0 << "1:02:05";
    }
    void callTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(kit::formatCallTime(kit::Seconds(seconds)), text);
    }

    // At most one decimal is shown, and a whole rate has none.
    void rate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1.0 << "1x";
        QTest::newRow("2") << 2.0 << "2x";
        QTest::newRow("1.5") << 1.5 << "1.5x";
        QTest::newRow("0.8") << 0.8 << "0.8x";
        // 1.25 is exact in binary, so it is a true tie between 1.2 and 1.3; the even digit is
        // expected.
        QTest::newRow("1.25") << 1.25 << "1.2x";
    }
    void rate()
    {
        QFETCH(double, rate);
        QFETCH(QString, text);
        QCOMPARE(kit::rateText(rate), text);
    }

    void playbackAndSeek()
    {
        // Progress: clamped, 0 without a duration.
        QCOMPARE(kit::playbackProgress(kit::Seconds(30), kit::Seconds(120)), 0.25);
        QCOMPARE(kit::playbackProgress(kit::Seconds(500), kit::Seconds(120)), 1.0);
        QCOMPARE(kit::playbackProgress(kit::Seconds(-3), kit::Seconds(120)), 0.0);
        QCOMPARE(kit::playbackProgress(kit::Seconds(30), kit::Seconds(0)), 0.0);
        QCOMPARE(kit::playbackProgress(kit::Seconds(kNaN), kit::Seconds(10)), 0.0);
        // Clamping alone would not settle this one, since the quotient is NaN and not a large
        // number.
        QCOMPARE(kit::playbackProgress(kit::Seconds(kInf), kit::Seconds(kInf)), 0.0);

        // The first bar is always played; a single peak always is.
        QVERIFY(kit::isBarPlayed(0, 5, 0));
        // At half progress the played part ends with bar 2, the middle one of five; at full
        // progress it takes in the last bar, index 4.
        QVERIFY(!kit::isBarPlayed(1, 5, 0));
        QVERIFY(kit::isBarPlayed(2, 5, 0.5));
        QVERIFY(!kit::isBarPlayed(3, 5, 0.5));
        QVERIFY(kit::isBarPlayed(4, 5, 1));
        QVERIFY(kit::isBarPlayed(0, 1, 0));

        // The height is the peak times the full height, but at least 3, so silence still leaves a
        // mark: 0.5 of 48 is 24. A NaN peak is drawn like silence.
        QCOMPARE(kit::waveformBarHeight(0, 48), 3.0);
        QCOMPARE(kit::waveformBarHeight(0.5, 48), 24.0);
        QCOMPARE(kit::waveformBarHeight(2, 48), 96.0); // not cut down
        QCOMPARE(kit::waveformBarHeight(kNaN, 48), 3.0);

        // The position's share of the width is applied to the duration: 50 of 200 is a quarter, so
        // 30 of 120 s. Positions outside the strip land on its ends. Without a width or a duration
        // the answer is no value rather than 0, which keeps "do not seek" apart from "seek to the
        // start".
        QCOMPARE(kit::seekTime(50, 200, kit::Seconds(120)), std::optional<kit::Seconds>(30));
        QCOMPARE(kit::seekTime(-40, 200, kit::Seconds(120)), std::optional<kit::Seconds>(0));
        QCOMPARE(kit::seekTime(900, 200, kit::Seconds(120)), std::optional<kit::Seconds>(120));
        QCOMPARE(kit::seekTime(kNaN, 200, kit::Seconds(120)), std::optional<kit::Seconds>(0));
        QCOMPARE(kit::seekTime(50, 200, kit::Seconds(0)), std::nullopt);
        QCOMPARE(kit::seekTime(50, 0, kit::Seconds(120)), std::nullopt);
    }

    // The active section is the last one whose start is not after the position. A start belongs to
    // its own section, so 120 gives index 2, and -1 means the position lies before every start or
    // there are none.
    void activeSection_data()
    {
        QTest::addColumn<Values>("starts");
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("index");
        QTest::newRow("inside the second") << Values {0, 60, 120} << 90.0 << 1;
        QTest::newRow("at a start") << Values {0, 60, 120} << 120.0 << 2;
        QTest::newRow("before the first") << Values {10, 60} << 5.0 << -1;
        QTest::newRow("equal starts: the later wins") << Values {0, 30, 30} << 40.0 << 2;
        QTest::newRow("none") << Values {} << 5.0 << -1;
    }
    void activeSection()
    {
        QFETCH(Values, starts);
        QFETCH(double, position);
        QFETCH(int, index);
        QList<kit::Seconds> times;
        for (const double start : starts)
            times.append(kit::Seconds(start));
        QCOMPARE(kit::activeSectionIndex(times, kit::Seconds(position)), index);
    }

    void trendScale()
    {
        // The top of the scale is never below 1. Empty or negative data then still gives a usable
        // divisor, and shares such as 0.5 keep their place on a 0 to 1 scale instead of being
        // stretched. Above 1 the largest value of all series counts.
        QCOMPARE(kit::trendMaxValue({}), 1.0);
        QCOMPARE(kit::trendMaxValue({{}, {}}), 1.0);
        QCOMPARE(kit::trendMaxValue({{0.2, 0.5}}), 1.0);
        QCOMPARE(kit::trendMaxValue({{-5, -2}}), 1.0);
        QCOMPARE(kit::trendMaxValue({{3, 40}, {12}}), 40.0);

        // 0.5 of a 0…1 scale sits at half height; 40 on the top line, 10 at
        // three quarters down.
        QCOMPARE(kit::trendPoints({0, 0.5}, 1, 100, 80), (Points {{0, 80}, {100, 40}}));
        // The height is turned round, as y runs downwards: 10 of 40 is a quarter, so y is 80 - 20
        // = 60.
        QCOMPARE(kit::trendPoints({40, 10}, 40, 100, 80), (Points {{0, 0}, {100, 60}}));
        // Each series spreads over the full width by its own count.
        QCOMPARE(kit::trendPoints({1, 1, 1}, 1, 200, 10), (Points {{0, 0}, {100, 0}, {200, 0}}));
        // Five values have four gaps between them, so the second point lies at 200 / 4 = 50.
        QCOMPARE(kit::trendPoints({1, 1, 1, 1, 1}, 1, 200, 10).at(1).x(), 50.0);
        // Below two values: no line; negative values fall below the plot.
        QVERIFY(kit::trendPoints({5}, 5, 100, 80).isEmpty());
        // The value is not clamped: -1 on a scale of 1 lies one full height below the base line,
        // at 80 + 80.
        QCOMPARE(kit::trendPoints({-1, 1}, 1, 100, 80).first().y(), 160.0);
    }

    // A bar takes its share of the largest value, 5 of 40 on a width of 200 being 25, with a floor
    // of 2 so that an empty bar can still be seen.
    void barScale_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("width");
        QTest::newRow("largest fills") << 40.0 << 200.0;
        QTest::newRow("half") << 20.0 << 100.0;
        QTest::newRow("eighth") << 5.0 << 25.0;
        QTest::newRow("zero is a sliver") << 0.0 << 2.0;
        QTest::newRow("negative is a sliver") << -7.0 << 2.0;
        QTest::newRow("NaN is a sliver") << kNaN << 2.0;
    }
    void barScale()
    {
        QFETCH(double, value);
        QFETCH(double, width);
        const double max = kit::barMaxValue({40, 20, 10, 5});
        QCOMPARE(max, 40.0);
        QCOMPARE(kit::barFillWidth(value, max, 200), width);
        // As with the trend scale, the maximum does not fall below 1, so an empty list cannot lead
        // to a division by zero.
        QCOMPARE(kit::barMaxValue({}), 1.0);
        QCOMPARE(kit::barMaxValue({0.3}), 1.0);
    }

    // The fraction is cut off toward zero, never rounded, so 12.9 reads 12 and -3.7 reads -3. NaN
    // and numbers beyond 64 bits have no valid integer conversion in C++, so a dash takes the
    // number's place while the unit stays.
    void barCaption_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("caption");
        QTest::newRow("truncated with unit") << 12.9 << "calls"
                                             << "12 calls";
        QTest::newRow("no unit") << 12.9 << QString() << "12";
        QTest::newRow("toward zero") << -3.7 << QString() << "-3";
        QTest::newRow("no grouping") << 1234567.0 << QString() << "1234567";
        QTest::newRow("NaN still draws") << kNaN << "calls"
                                         << "– calls";
        QTest::newRow("beyond 64 bits") << 1e30 << QString() << "–";
    }
    void barCaption()
    {
        QFETCH(double, value);
        QFETCH(QString, unit);
        QFETCH(QString, caption);
        QCOMPARE(kit::barValueCaption(value, unit), caption);
    }

    void sparkline()
    {
        // As for the trend line, a single value has no second point to draw to.
        QVERIFY(kit::sparklinePoints({4}, 54, 20).isEmpty());
        // Own minimum at the bottom edge, maximum at the top.
        QCOMPARE(kit::sparklinePoints({2, 6, 4}, 54, 20), (Points {{0, 20}, {27, 0}, {54, 10}}));
        // A flat series sits at half height.
        QCOMPARE(kit::sparklinePoints({3, 3}, 54, 20), (Points {{0, 10}, {54, 10}}));
    }

    // A negative or NaN width marks a flexible column. With an inset of 14 on both sides and gaps
    // of 10, the first row leaves 700 - 28 - 30 - 240 = 402 for its one flexible column; the
    // second leaves 352, split into 176 each. A negative remainder becomes 0 and the fixed columns
    // keep their width.
    void columnWidths_data()
    {
        QTest::addColumn<Values>("fixed");
        QTest::addColumn<double>("width");
        QTest::addColumn<Values>("widths");
        QTest::newRow("one flexible column takes the rest")
            << Values {60, 80, 100, -1} << 700.0 << Values {60, 80, 100, 402};
        QTest::newRow("flexible columns share equally") << Values {-1, 100, -1} << 500.0 << Values {176, 100, 176};
        QTest::newRow("no room left") << Values {300, -1} << 200.0 << Values {300, 0};
        QTest::newRow("NaN counts as flexible") << Values {kNaN} << 128.0 << Values {100};
        QTest::newRow("no columns") << Values {} << 500.0 << Values {};
    }
    void columnWidths()
    {
        QFETCH(Values, fixed);
        QFETCH(double, width);
        QFETCH(Values, widths);
        QCOMPARE(kit::columnWidths(fixed, width, 14, 10), widths);
    }

    // Every height stays between 4 and the full 24. The bars react with different strength: at
    // level 1 bars 0 and 2 reach only 16 and 19, while at level 2 all of them meet the cap.
    void meter_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<Values>("heights");
        QTest::newRow("silence") << 0.0 << Values {4, 4, 4, 4, 4};
        QTest::newRow("full") << 1.0 << Values {16, 24, 19, 24, 24};
        QTest::newRow("over full is capped") << 2.0 << Values {24, 24, 24, 24, 24};
        QTest::newRow("negative") << -1.0 << Values {4, 4, 4, 4, 4};
    }
    void meter()
    {
        QFETCH(double, level);
        QFETCH(Values, heights);
        for (int i = 0; i < heights.size(); ++i)
            QCOMPARE(kit::meterBarHeight(i, level, 24), heights[i]);
        // Bar 2 takes 100 ms longer than bar 0, so the bars do not move in step.
        QCOMPARE(kit::meterBarDuration(0), std::chrono::milliseconds(150));
        QCOMPARE(kit::meterBarDuration(2), std::chrono::milliseconds(250));
    }

    // Other characters are dropped before the length is cut, so "123 456" keeps all six digits;
    // cutting first would lose the 6. The active slot equals the number of digits kept, held at
    // the last box, and is -1 when there are no boxes.
    void codeInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("activeSlot");
        QTest::newRow("a letter is dropped") << "12a3" << 6 << "123" << 3;
        QTest::newRow("pasted with a space") << "123 456" << 6 << "123456" << 5;
        QTest::newRow("twelve digits keep six") << "123456789012" << 6 << "123456" << 5;
        QTest::newRow("dashes dropped") << "12-34" << 6 << "1234" << 4;
        // Digits of other scripts pass the filter and are kept as typed, not turned into 0 to 9.
        QTest::newRow("other numerals count") << QStringLiteral("١٢٣") << 6 << QStringLiteral("١٢٣") << 3;
        QTest::newRow("empty") << "" << 6 << "" << 0;
        QTest::newRow("no boxes") << "123" << 0 << "" << -1;
    }
    void codeInput()
    {
        QFETCH(QString, typed);
        QFETCH(int, maxLength);
        QFETCH(QString, code);
        QFETCH(int, activeSlot);
        QCOMPARE(kit::filterCode(typed, maxLength), code);
        // The slot is worked out from the expected code, so a fault in the filter does not blur
        // this check.
        QCOMPARE(kit::activeCodeSlot(true, int(code.size()), maxLength), activeSlot);
        QCOMPARE(kit::activeCodeSlot(false, int(code.size()), maxLength), -1);
    }

    void shimmer()
    {
        // The stops lie 0.3 before the phase, at it and 0.3 after it, each held between 0 and 1:
        // 0.5 gives 0.2, 0.5 and 0.8. At -0.5 and 1.5 all three meet at one end, so the band has
        // left the area completely.
        QCOMPARE(kit::shimmerStops(-0.5), (Values {0, 0, 0}));
        QCOMPARE(kit::shimmerStops(0.5), (Values {0.2, 0.5, 0.8}));
        QCOMPARE(kit::shimmerStops(1.5), (Values {1, 1, 1}));
    }

    void logoRequests()
    {
        QCOMPARE(logo::pixelSize(40), 80);
        QCOMPARE(logo::pixelSize(36.6), 73); // truncated, not rounded

        const QUrl logoUrl = logo::logoUrl(QUrl("https://logos.test"), "acme.com", "qz_tok", 80);
        QCOMPARE(logoUrl.path(), QStringLiteral("/acme.com"));
        const QUrlQuery query(logoUrl);
        QCOMPARE(query.queryItemValue("token"), QStringLiteral("qz_tok"));
        QCOMPARE(query.queryItemValue("size"), QStringLiteral("80"));
        QCOMPARE(query.queryItemValue("retina"), QStringLiteral("true"));
        QCOMPARE(query.queryItemValue("format"), QStringLiteral("png"));
        // Comparing the encoded text as well pins down the order of the items and the escaping,
        // which the lookups above do not show.
        QCOMPARE(logoUrl.toString(QUrl::FullyEncoded),
                 QStringLiteral("https://logos.test/acme.com?token=qz_tok&size=80&retina=true&format=png"));

        // A domain cannot step out of its path segment or add query items.
        const QUrl odd = logo::logoUrl(QUrl("https://logos.test/v1"), "a/../b?x=1#f", "t", 80);
        // The slashes, "?", "=" and "#" of the domain are escaped, so it stays one segment, and
        // the base's own /v1 path is kept in front of it.
        QCOMPARE(odd.toString(QUrl::FullyEncoded),
                 QStringLiteral("https://logos.test/v1/a%2F..%2Fb%3Fx%3D1%23f?token=t&size=80&retina=true&format=png"));

        const QUrl favicon = logo::faviconUrl(QUrl("https://icons.test"), "acme.com", 80);
        QCOMPARE(favicon.toString(QUrl::FullyEncoded),
                 QStringLiteral("https://icons.test/s2/favicons?domain=acme.com&sz=80"));
        QCOMPARE(logo::faviconUrl(QUrl("https://icons.test"), "a.com&sz=1", 80).toString(QUrl::FullyEncoded),
                 QStringLiteral("https://icons.test/s2/favicons?domain=a.com%26sz%3D1&sz=80"));
        // With no service address or no domain the result is an empty URL, which tells the caller
        // there is nothing to ask for.
        QVERIFY(logo::logoUrl(QUrl(), "acme.com", "t", 80).isEmpty());
        QVERIFY(logo::faviconUrl(QUrl("https://icons.test"), QString(), 80).isEmpty());

        // The first character is taken in upper case without trimming, so a leading space is
        // itself the initial, and an empty name has none.
        QCOMPARE(logo::initial("acme"), QStringLiteral("A"));
        QCOMPARE(logo::initial(" acme"), QStringLiteral(" "));
        QCOMPARE(logo::initial(""), QString());
    }
};

QTEST_GUILESS_MAIN(TestKit)
#include "tst_kit.moc"
