/*
 * Tests one stored meeting against a search query, one text at a time, so a phrase split across
 * two texts finds nothing.
 */
#include "calls/MeetingSource.h"

#include <algorithm>

namespace ph::calls {

bool LocalMeeting::matches(const QString &query) const
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    return std::any_of(searchTexts.begin(), searchTexts.end(),
                       [&](const QString &text) { return text.toLower().contains(needle); });
}

} // namespace ph::calls

#include "moc_MeetingSource.cpp"
