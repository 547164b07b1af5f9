#pragma once

// The upcoming-meeting monitor's knowledge with the owed-items ranking: the
// stored meetings and threads give the briefs, and every stored thread is
// ranked against the upcoming meetings. The application installs it.

#include "recorder/OrvoUpcomingMonitor.h"

namespace ph::intelligence {

class RankingMeetingKnowledge : public recorder::StoredMeetingKnowledge
{
public:
    using StoredMeetingKnowledge::StoredMeetingKnowledge;

    // AideRanking over every stored thread (in id order), these meetings, and
    // each thread's company named from its key.
    QList<recorder::RankedItem> rank(const QDateTime &now,
                                     const QList<recorder::RankedMeeting> &meetings) const override;
};

} // namespace ph::intelligence
