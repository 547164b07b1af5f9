/*
 * Turns either kind of stored summary into the content of the card. The two converters only pick a
 * headline and a list of action lines; make() does the trimming, dropping and counting for both,
 * so a rule changed there reaches both sources.
 */
#include "intelligence/SummaryCardContent.h"

namespace ph::intelligence {

SummaryCardContent SummaryCardContent::make(const QString &headline, const QStringList &actions)
{
    SummaryCardContent card;
    card.headline = headline.trimmed();
    for (const QString &action : actions) {
        const QString trimmed = action.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Blanks are skipped before this test, so they take no slot and are not counted: "a", " ",
        // "b", "c" shows a and b with moreCount 1.
        if (card.actions.size() < kShownActions)
            card.actions.append(trimmed);
        else
            ++card.moreCount;
    }
    return card;
}

QString cleanedHeadline(const QString &headline)
{
    // The stored meeting's title follows the same rule.
    return recorder::nilIfGenericHeadline(headline).value_or(QString());
}

SummaryCardContent SummaryCardContent::fromOrvoSummary(const recorder::OrvoSummary &summary)
{
    QStringList actions;
    for (const recorder::OrvoSummary::ActionItem &item : summary.actionItems)
        actions.append(item.displayText());
    return make(summary.isModelSummary() ? cleanedHeadline(summary.headline) : QString(), actions);
}

SummaryCardContent SummaryCardContent::fromCallSummary(const records::CallSummary &summary)
{
    if (!summary.callContext)
        return make({}, {});
    const records::CallSummary::Context &context = *summary.callContext;
    QString headline;
    if (!context.keyFindings.isEmpty())
        headline = context.keyFindings.first();
    else if (context.mainPain)
        headline = context.mainPain->finding.value_or(QString());
    return make(headline, context.nextSteps);
}

} // namespace ph::intelligence
