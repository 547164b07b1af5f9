#include "harness/preview/boards/BoardFixtures.h"

#include "core/Clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ph::harness::BoardFixtures {

// ---- The recorder widget's states board.

const std::array<intelligence::SummaryCardContent, 4> &recorderSummaries()
{
    using intelligence::SummaryCardContent;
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

} // namespace ph::harness::BoardFixtures
