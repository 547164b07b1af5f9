#pragma once

// The meetings recorded on this computer, read from the recorder's history
// store: the calls list's MeetingSource in the application. Copy texts come
// from the recorder's transcript formatter with the dictionary's current
// corrections. Main thread only.

#include "calls/MeetingSource.h"

#include <QHash>

namespace ph::recorder {
class OrvoDictionaryStore;
class OrvoHistoryStore;
struct OrvoMeeting;
} // namespace ph::recorder

namespace ph::calls {

class StoredMeetingSource : public MeetingSource
{
    Q_OBJECT
public:
    StoredMeetingSource(recorder::OrvoHistoryStore &store, recorder::OrvoDictionaryStore &dictionary,
                        QObject *parent = nullptr);

    // The list's view of one stored meeting.
    static LocalMeeting localMeeting(const recorder::OrvoMeeting &meeting);

    QList<LocalMeeting> meetings() const override;
    QString transcriptText(const QUuid &id) const override;
    QString summaryText(const QUuid &id) const override;
    Expected<void, QString> remove(const QUuid &id) override;

private:
    recorder::OrvoHistoryStore &m_store;
    recorder::OrvoDictionaryStore &m_dictionary;
    // The store's list as the calls list reads it, until the store changes.
    mutable std::optional<QList<LocalMeeting>> m_meetings;
};

} // namespace ph::calls
