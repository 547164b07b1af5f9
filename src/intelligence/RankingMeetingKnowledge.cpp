/*
 * Gathers the stored threads, the given meetings, the time and the company names into one input
 * and lets AideRanking do the ranking.
 */
#include "intelligence/RankingMeetingKnowledge.h"

#include "intelligence/AideRanking.h"
#include "recorder/OrvoCompany.h"
#include "recorder/OrvoStores.h"

#include <algorithm>

namespace ph::intelligence {

QList<recorder::RankedItem> RankingMeetingKnowledge::rank(const QDateTime &now,
                                                          const QList<recorder::RankedMeeting> &meetings) const
{
    AideRanking::Input input {now, threads().threads().values(), meetings, {}};
    // The store keeps no order; the ids make the ranking's ties repeatable.
    std::sort(input.threads.begin(), input.threads.end(),
              [](const recorder::OrvoThread &a, const recorder::OrvoThread &b) { return a.id < b.id; });
    // Threads can share a company key, so its display name is worked out once per key.
    // std::as_const keeps the loop from detaching the list, which would copy it if it were shared.
    for (const recorder::OrvoThread &thread : std::as_const(input.threads)) {
        if (!input.companyNames.contains(thread.companyKey))
            input.companyNames.insert(thread.companyKey, recorder::OrvoCompany::displayName(thread.companyKey));
    }
    return AideRanking::rank(input);
}

} // namespace ph::intelligence
