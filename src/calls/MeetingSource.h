#pragma once

// The meetings recorded and stored on this computer, as the calls list reads
// them: one LocalMeeting per stored meeting and a source that lists them,
// says when the list changed, gives their copy texts and deletes them.

#include "core/Expected.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace ph::calls {

// What the list needs of one stored meeting.
struct LocalMeeting
{
    QUuid id;
    QDateTime startedAt; // always present
    std::optional<QString> companyName;
    QStringList people; // the summary's people, every side, stored order
    QString title; // the meeting's display title
    QString durationText; // "42s", "3m 07s"
    int actionItemCount = 0;
    bool hasSummary = false;
    // The texts the search looks in, in order: the source, the summary's
    // bullets, its action items as written, the transcript lines.
    QStringList searchTexts;

    // The search rule of a stored meeting: the query trimmed and lower-cased
    // (empty matches every meeting) found in any of searchTexts.
    bool matches(const QString &query) const;

    friend bool operator==(const LocalMeeting &, const LocalMeeting &) = default;
};

// The stored meetings. Main thread only.
class MeetingSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Newest first.
    virtual QList<LocalMeeting> meetings() const = 0;
    // The transcript as plain text with the user's current word corrections
    // (empty without lines); the summary as exported (empty without summary).
    // Neither carries the footer.
    virtual QString transcriptText(const QUuid &id) const = 0;
    virtual QString summaryText(const QUuid &id) const = 0;
    // Removes the meeting's record and its audio file; on failure the meeting
    // stays listed and the error says what went wrong.
    virtual Expected<void, QString> remove(const QUuid &id) = 0;

signals:
    void meetingsChanged();
};

} // namespace ph::calls
