#pragma once

// Stores each finished recording until the recorder's own screens take this
// over: once the recording's last windows have landed, a recording with
// lines becomes a meeting in the history store, with its kept audio moved in
// when keeping audio is on (deleted otherwise). The analysis recording stays
// where it is for the speaker step that follows; the saved handover names
// it. A recording without lines leaves nothing behind.

#include "recorder/OrvoRecording.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>

namespace ph::recorder {

class OrvoHistoryStore;

class OrvoRecordingSaver : public QObject
{
    Q_OBJECT
public:
    struct Saved
    {
        QUuid meetingId;
        std::optional<QString> analysisAudioPath;
    };

    OrvoRecordingSaver(OrvoHistoryStore &history, std::function<bool()> keepAudio, QObject *parent = nullptr);
    ~OrvoRecordingSaver() override;

    // Waits for the recording's windows, then stores it.
    void save(std::shared_ptr<ph::recorder::OrvoRecording> recording);

    // The meetings stored so far in this run, oldest first.
    const QList<Saved> &saved() const { return m_saved; }
    int waiting() const { return int(m_waiting.size()); }

signals:
    void meetingSaved(const QUuid &meetingId);
    // A recording without lines was let go.
    void recordingDropped(const QUuid &recordingId);

private:
    void store(const std::shared_ptr<OrvoRecording> &recording);

    OrvoHistoryStore &m_history;
    std::function<bool()> m_keepAudio;
    QList<Saved> m_saved;
    QList<std::shared_ptr<OrvoRecording>> m_waiting;
};

} // namespace ph::recorder
