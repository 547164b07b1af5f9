/*
 * Supplies fixed inputs for two boards: summary cards and transcript lines for the recorder
 * widget, an outline and a waveform for the call player. Each function keeps its value in a local
 * static, so it is built on the first call and handed out by const reference from then on. The
 * functions don't use one another and may be called in any order.
 */
#include "harness/preview/boards/BoardFixtures.h"

#include "core/Clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ph::harness::BoardFixtures {

// ---- The recorder widget's states board.

const std::array<intelligence::SummaryCardContent, 4> &recorderSummaries()
{
    using intelligence::SummaryCardContent;
    // The count is part of the return type, so a fifth card means changing the size here and in
    // the header.
    static const std::array<SummaryCardContent, 4> summaries {
        SummaryCardContent::make(QStringLiteral("Pricing review, Corvanta"),
                                 {QStringLiteral("You: Send the migration one-pager (due Friday)"),
                                  QStringLiteral("Loop in legal"), QStringLiteral("Book the deep dive")}),
        SummaryCardContent::make(QStringLiteral("Renewal check-in with Quarrydon"),
                                 {QStringLiteral("You: Send the revised order form (due Tuesday)")}),
        SummaryCardContent::make(
            QStringLiteral("Security review with the Platform Team at Brackenridge Harbour Analytics now"),
            {QStringLiteral("You: Send the completed SOC 2 questionnaire, the pen-test summary and the data-flow "
                            "diagram to Marta Okafor-Lee, copy their security team (due this Thursday)"),
             QStringLiteral("Devika: Confirm which health-records system the phones must use"),
             QStringLiteral("Book the technical deep dive")}),
        SummaryCardContent::make(QString(), {}),
    };
    return summaries;
}

const QList<recorder::TranscriptLine> &recorderSampleLines()
{
    using recorder::TranscriptLine;
    using Speaker = TranscriptLine::Speaker;
    static const QList<TranscriptLine> lines = [] {
        // One reading of the clock serves all four lines: they carry the same time, that of the
        // first call, and only their place in the list gives their order.
        const QDateTime at = Clock::shared().now();
        return QList<TranscriptLine> {
            TranscriptLine::make(Speaker::Me, QStringLiteral("Thanks for joining, I know today is a very busy one."),
                                 at),
            TranscriptLine::make(Speaker::Them,
                                 QStringLiteral("Honestly we pay about $4,200 a month just to keep the old phone "
                                                "system limping along."),
                                 at),
            TranscriptLine::make(Speaker::Me,
                                 QStringLiteral("That adds up, fast. Is Renata the one pushing to replace it?"), at),
            TranscriptLine::make(Speaker::Them, QStringLiteral("Yes, she wants it gone before the quarter ends."), at),
        };
    }();
    return lines;
}

// ---- call player board

const QList<CallSection> &callSections()
{
    // Starts ascend and stay below kCallDuration. The second one, 252, is repeated as
    // CallPlayerBoardState::kStartPosition, so the two change together.
    static const QList<CallSection> sections {
        {0, QStringLiteral("Introductions and the three Halvard sites"), {}, QStringLiteral("Both"), false},
        {252, QStringLiteral("Current contract and what it costs"),
         QStringLiteral("$4,200 a month, 7 months left on the term"), QStringLiteral("Maren Okafor"), true},
        {1180, QStringLiteral("Compliance: where the recordings are stored"),
         QStringLiteral("No answer given on the call"), QStringLiteral("Maren Okafor"), false},
        {1904, QStringLiteral("Next steps and who signs"), {}, QStringLiteral("Both"), true},
    };
    return sections;
}

const QList<double> &callPeaks()
{
    static const QList<double> peaks = [] {
        QList<double> values;
        values.reserve(160);
        for (int i = 0; i < 160; ++i) {
            // Runs from 0 to 159/160, so x stays just short of 1.
            const double x = i / 160.0;
            // Each divisor is a hump's half-width as a share of the call: 0.1 is 16 samples, after
            // which the hump has fallen to 1/e of its height.
            const double first = (x - 0.22) / 0.1;
            const double second = (x - 0.63) / 0.14;
            // The first hump tops out near 0.25 + 0.55 + 0.12 = 0.92, but the second can reach
            // 1.02, hence the cap below. At i = 101 the sum is about 0.25 + 0.65 + 0.106 = 1.006,
            // stored as 1.0.
            const double peak = 0.25 + 0.55 * std::exp(-first * first) + 0.65 * std::exp(-second * second)
                + 0.12 * std::abs(std::sin(1.7 * i));
            // Single precision, as the waveform's decoder hands peaks over.
            values.append(double(float(std::min(1.0, peak))));
        }
        return values;
    }();
    return peaks;
}

} // namespace ph::harness::BoardFixtures
