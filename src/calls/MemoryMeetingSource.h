#pragma once

// The stored meetings held in memory, for tests and benchmarks: its own
// library (ph_calls_fake), which only they link, so the application carries
// none of it.

#include "calls/MeetingSource.h"

namespace ph::calls {

// No meetings until given some.
class MemoryMeetingSource final : public MeetingSource
{
    Q_OBJECT
public:
    using MeetingSource::MeetingSource;

    struct Entry
    {
        LocalMeeting meeting;
        QString transcript;
        QString summary;
    };

    void setEntries(QList<Entry> entries);
    void add(Entry entry); // placed by start time, newest first
    // The next removal fails with this text (once); empty: removals succeed.
    void failNextRemoval(QString error) { m_failNext = std::move(error); }

    QList<LocalMeeting> meetings() const override;
    QString transcriptText(const QUuid &id) const override;
    QString summaryText(const QUuid &id) const override;
    Expected<void, QString> remove(const QUuid &id) override;

private:
    const Entry *find(const QUuid &id) const;

    QList<Entry> m_entries;
    QString m_failNext;
};

} // namespace ph::calls
