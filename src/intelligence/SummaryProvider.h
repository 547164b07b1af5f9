#pragma once

// What every meeting summarizer offers: a summary of the finished meeting's
// transcript, always, whatever the lines. Summarizers may block; callers run
// them off the GUI thread.

#include "recorder/OrvoSummary.h"
#include "recorder/TranscriptLine.h"

#include <QList>

namespace ph::intelligence {

class OrvoSummaryProvider
{
public:
    virtual ~OrvoSummaryProvider() = default;
    virtual recorder::OrvoSummary summarize(const QList<recorder::TranscriptLine> &lines, qint64 durationSeconds) = 0;
};

} // namespace ph::intelligence
