/*
 * Adapts the recorder's history store to the calls list. The first meetings() call converts each
 * stored meeting and keeps the result until the store signals a change; copy texts are instead
 * built from the store on each call, so they pick up new dictionary entries without any signal.
 */
#include "calls/StoredMeetingSource.h"

#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptFormatter.h"

namespace ph::calls {

namespace Formatter = recorder::OrvoTranscriptFormatter;

StoredMeetingSource::StoredMeetingSource(recorder::OrvoHistoryStore &store, recorder::OrvoDictionaryStore &dictionary,
                                         QObject *parent)
    : MeetingSource(parent)
    , m_store(store)
    , m_dictionary(dictionary)
{
    // The kept list is dropped before the signal goes on, because a slot may call meetings() at
    // once and would otherwise get the old list.
    connect(&m_store, &recorder::OrvoHistoryStore::meetingsChanged, this, [this] {
        m_meetings.reset();
        emit meetingsChanged();
    });
}

LocalMeeting StoredMeetingSource::localMeeting(const recorder::OrvoMeeting &meeting)
{
    LocalMeeting local;
    local.id = meeting.id;
    local.startedAt = meeting.startedAt;
    if (meeting.company)
        local.companyName = meeting.company->name;
    local.title = meeting.displayTitle();
    local.durationText = meeting.durationText();
    // What OrvoMeeting::matches looks in, in its order.
    local.searchTexts.append(meeting.source);
    // Without a summary the flag, the count and the people keep their empty defaults, and the
    // search covers just the source and the transcript lines.
    if (const auto &summary = meeting.summary) {
        local.hasSummary = true;
        local.actionItemCount = int(summary->actionItems.size());
        if (summary->people) {
            for (const auto &person : *summary->people)
                local.people.append(person.name);
        }
        local.searchTexts.append(summary->bullets);
        for (const auto &item : summary->actionItems)
            local.searchTexts.append(item.displayText());
    }
    for (const recorder::TranscriptLine &line : meeting.lines)
        local.searchTexts.append(line.text);
    return local;
}

QList<LocalMeeting> StoredMeetingSource::meetings() const
{
    // Tests whether a list was built, not whether it has entries, so an empty store is not
    // converted again on each call.
    if (!m_meetings) {
        QList<LocalMeeting> list;
        list.reserve(m_store.meetings().size());
        for (const recorder::OrvoMeeting &meeting : m_store.meetings())
            list.append(localMeeting(meeting));
        m_meetings = std::move(list);
    }
    return *m_meetings;
}

QString StoredMeetingSource::transcriptText(const QUuid &id) const
{
    const auto meeting = m_store.meeting(id);
    return meeting ? Formatter::transcriptText(*meeting, m_dictionary.entries()) : QString();
}

QString StoredMeetingSource::summaryText(const QUuid &id) const
{
    const auto meeting = m_store.meeting(id);
    if (!meeting || !meeting->summary)
        return {};
    return Formatter::summaryExport(*meeting, Formatter::Footer::None);
}

Expected<void, QString> StoredMeetingSource::remove(const QUuid &id)
{
    // The kept list is not touched here; it goes when the store emits meetingsChanged.
    return m_store.remove(id);
}

} // namespace ph::calls

#include "moc_StoredMeetingSource.cpp"
