#pragma once

// The recorded meetings on disk: one "<UUID>.json" file each in the
// Meetings folder, with the kept audio beside it as "<UUID>.m4a". The store
// reads the folder once and holds every readable meeting, newest first.
// Main thread only.

#include "core/Expected.h"
#include "recorder/OrvoMeeting.h"
#include "recorder/StoreFiles.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <optional>

namespace ph::recorder {

class OrvoHistoryStore : public QObject
{
    Q_OBJECT
public:
    // Without a folder: storeDirectory("Meetings"). Creates the folder (0700)
    // and reads every "*.json" file in it.
    explicit OrvoHistoryStore(const std::optional<QString> &directory = std::nullopt, QObject *parent = nullptr);

    static OrvoHistoryStore &shared();

    const QList<OrvoMeeting> &meetings() const { return m_meetings; }
    QString directory() const { return m_dir; }

    std::optional<OrvoMeeting> meeting(const QUuid &id) const;
    // The meetings whose company key equals `companyKey`, newest first.
    QList<OrvoMeeting> meetingsForCompany(const QString &companyKey) const;

    // Writes the meeting file and lists the meeting; false when it could not
    // be written (the list and the earlier file stay as they were).
    bool save(const OrvoMeeting &meeting);
    // What the last save's write came to (why it failed, whether the disk
    // was full).
    const StoreWrite &lastWrite() const { return m_lastWrite; }
    // Removes the meeting's analysis audio, the audio file it names (only one
    // inside the folder: a name leading out of it is left alone), its meeting
    // file (also one read under another name) and its list entry; tells
    // removed(). When a file stays, the meeting stays listed and the error
    // says which file and why.
    Expected<void, QString> remove(const QUuid &id);

    // The kept audio of a meeting that recorded one, when a plain file of
    // its own is there (a link in its place is never followed).
    std::optional<QString> audioPath(const OrvoMeeting &meeting) const;
    // Where the audio file the meeting names lies; none without a name or
    // when the name leads out of the folder.
    std::optional<QString> namedAudioFilePath(const OrvoMeeting &meeting) const;
    // Copies the file in as "<UUID>.m4a" (replacing an earlier one only once
    // the copy is complete and synced) and then deletes the source. Returns
    // the file name to record, or none when it failed; the source and the
    // earlier audio then stay.
    std::optional<QString> attachAudio(const QString &sourcePath, const QUuid &id);
    qint64 totalAudioBytes() const;

    // Sets (or, for a blank name, removes) a voice's display name and saves.
    std::optional<OrvoMeeting> setSpeakerName(const QUuid &id, const QString &speakerId, const QString &name);
    // Names the single far-end voice after the company, when that changes anything.
    std::optional<OrvoMeeting> applyResolvedSpeakerNames(const QUuid &id);

    // Elements of the meeting files that did not decode at load and were left out.
    qint64 droppedAtLoad() const { return m_droppedAtLoad; }
    // The sentence that tells the user of the meeting files the load could
    // not read, so their meetings are not listed, and of meetings read in
    // part (empty when the load read everything).
    QString loadNotice() const;

    QString meetingFilePath(const QUuid &id) const;
    QString audioFilePath(const QUuid &id) const;
    QString analysisAudioFilePath(const QUuid &id) const;

signals:
    void meetingsChanged();
    void removed(const QUuid &id);

private:
    void load();
    void sortNewestFirst();
    void keepOriginal(const QUuid &id);

    QString m_dir;
    QList<OrvoMeeting> m_meetings;
    QHash<QUuid, QString> m_loadedFrom; // the file each listed meeting was read from
    QSet<QUuid> m_partial; // read with elements left out; original not yet copied aside
    qint64 m_droppedAtLoad = 0;
    // A meeting file the load could not read: left where it was, or, larger
    // than any meeting file, kept aside (keptAs) where no save replaces it.
    struct LeftOut
    {
        QString file;
        QString why;
        QString keptAs;
    };
    QList<LeftOut> m_leftOut;
    qsizetype m_partialAtLoad = 0;
    StoreWrite m_lastWrite;
};

} // namespace ph::recorder
