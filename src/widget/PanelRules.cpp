/*
 * Holds the fixed texts and tabs of the side panel and works out the loader's step and the
 * opener's progress. The timing functions read no clock: the caller passes the elapsed time, and
 * the same input gives the same answer.
 */
#include "widget/PanelRules.h"

#include "livecoach/CallStage.h"

#include <algorithm>

namespace ph::widget {

QStringList standardPreparingSteps()
{
    return {QStringLiteral("Started preparing..."), QStringLiteral("Searching for attendee details..."),
            QStringLiteral("Scanning prospect company..."), QStringLiteral("Finalizing notes for call...")};
}

int loaderStep(qsizetype stepCount, std::chrono::milliseconds elapsed)
{
    if (stepCount <= 0)
        return -1;
    // The division counts whole intervals, and a negative time counts as none.
    const auto ticks = std::max<qint64>(0, elapsed / std::chrono::milliseconds(kLoaderStepInterval));
    // The loader stays on its last step instead of starting over: with 4 steps and 10 intervals
    // gone, min(10, 3) gives 3.
    return int(std::min<qint64>(ticks, stepCount - 1));
}

double openerProgress(std::chrono::milliseconds elapsed, std::chrono::milliseconds timeout)
{
    // A timeout of zero or less counts as already over, which also keeps the division below from
    // dividing by zero.
    if (timeout.count() <= 0)
        return 1;
    return std::clamp(double(elapsed.count()) / double(timeout.count()), 0.0, 1.0);
}

bool openerDue(std::chrono::milliseconds elapsed, std::chrono::milliseconds timeout)
{
    return elapsed >= timeout;
}

QString quotedOpener(const QString &message)
{
    return QChar(0x201C) + message + QChar(0x201D);
}

const QList<PanelTabInfo> &panelTabs()
{
    // The rows must follow the numeric order of PanelTab, because panelTab uses the value as an
    // index.
    static const QList<PanelTabInfo> tabs {
        {PanelTab::LiveAssist, QStringLiteral("LiveAssist"), QStringLiteral("waveform"), 350},
        {PanelTab::Progression, QStringLiteral("Progression"), QStringLiteral("chart.bar.fill"), 400},
        {PanelTab::QA, QStringLiteral("Q&A"), QStringLiteral("bubble.left.and.bubble.right.fill"), 500},
    };
    return tabs;
}

const PanelTabInfo &panelTab(PanelTab tab)
{
    return panelTabs()[int(tab)];
}

std::optional<PanelTab> panelTabFromLabel(const QString &label)
{
    for (const PanelTabInfo &info : panelTabs()) {
        if (info.label == label)
            return info.tab;
    }
    return std::nullopt;
}

int currentStageIndex(const std::optional<QString> &key)
{
    if (!key)
        return -1;
    const auto stage = livecoach::callStageFromRaw(*key);
    if (!stage)
        return -1;
    // kAllCallStages has to contain the stage: one not found would give the array's size, not -1.
    return int(std::find(livecoach::kAllCallStages.begin(), livecoach::kAllCallStages.end(), *stage)
               - livecoach::kAllCallStages.begin());
}

} // namespace ph::widget
