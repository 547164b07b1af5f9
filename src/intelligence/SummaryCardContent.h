#pragma once

// What the summary card shows after a meeting: a headline, at most two action
// lines and how many more there were. Built from a recorded meeting's summary
// or from the live coach's call summary. Pure functions; any thread.

#include "recorder/OrvoSummary.h"
#include "records/CallSummary.h"

#include <QString>
#include <QStringList>

namespace ph::intelligence {

struct SummaryCardContent
{
    static constexpr int kShownActions = 2;

    QString headline; // trimmed; may be empty
    QStringList actions; // at most two trimmed, non-empty lines, in order
    int moreCount = 0; // the non-empty actions that did not fit

    // Trims the headline and the actions, drops the empty actions and keeps two.
    static SummaryCardContent make(const QString &headline, const QStringList &actions);
    // A model summary's cleaned headline (none for an extractive one) and its
    // action items as displayed.
    static SummaryCardContent fromOrvoSummary(const recorder::OrvoSummary &summary);
    // The first key finding, else the main pain's finding; the next steps.
    static SummaryCardContent fromCallSummary(const records::CallSummary &summary);

    friend bool operator==(const SummaryCardContent &, const SummaryCardContent &) = default;
};

// The headline trimmed and without its closing dots; empty when it is a
// generic label ("Meeting summary", "Notes", ...).
QString cleanedHeadline(const QString &headline);

} // namespace ph::intelligence
