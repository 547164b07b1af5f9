/*
 * Keeps meetings with their copy texts in one list that each query scans by id, and signals after
 * the list changes. Order is set on insertion: setEntries takes the list as given and meetings()
 * does not sort.
 */
#include "calls/MemoryMeetingSource.h"

#include <algorithm>

namespace ph::calls {

void MemoryMeetingSource::setEntries(QList<Entry> entries)
{
    m_entries = std::move(entries);
    emit meetingsChanged();
}

void MemoryMeetingSource::add(Entry entry)
{
    // Stops at the first strictly older entry: 9:30 lands between 10:00 and 9:00, and an equal
    // start goes after those present.
    const auto at = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry &e) { return e.meeting.startedAt < entry.meeting.startedAt; });
    m_entries.insert(at, std::move(entry));
    emit meetingsChanged();
}

QList<LocalMeeting> MemoryMeetingSource::meetings() const
{
    QList<LocalMeeting> list;
    list.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        list.append(entry.meeting);
    return list;
}

// The pointer goes into m_entries, so it holds only until the list changes.
const MemoryMeetingSource::Entry *MemoryMeetingSource::find(const QUuid &id) const
{
    const auto it
        = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.meeting.id == id; });
    return it == m_entries.end() ? nullptr : &*it;
}

QString MemoryMeetingSource::transcriptText(const QUuid &id) const
{
    const Entry *entry = find(id);
    return entry ? entry->transcript : QString();
}

QString MemoryMeetingSource::summaryText(const QUuid &id) const
{
    const Entry *entry = find(id);
    return entry ? entry->summary : QString();
}

Expected<void, QString> MemoryMeetingSource::remove(const QUuid &id)
{
    // The exchange empties the text, so the next call removes normally.
    if (!m_failNext.isEmpty())
        return std::exchange(m_failNext, QString());
    // An unknown id succeeds without a signal.
    const auto removed = m_entries.removeIf([&](const Entry &e) { return e.meeting.id == id; });
    if (removed > 0)
        emit meetingsChanged();
    return {};
}

} // namespace ph::calls

#include "moc_MemoryMeetingSource.cpp"
