#pragma once

// The one entry point for summarising a finished meeting: the summary is
// written on a worker thread (with the on-device model when it can be used,
// else from the transcript alone) and handed back on the thread that owns
// this object. Summaries run one at a time, in the order asked for; the
// model is looked for again before each one.
//
// When the model goes away while it writes a summary (its server stopped),
// the meeting gets the extractive summary and is marked for re-summarising
// (ResummarizeMarks), so that the model's summary can replace it later.

#include "intelligence/ExtractiveSummarizer.h"
#include "intelligence/LanguageModel.h"
#include "intelligence/ResummarizeMarks.h"
#include "recorder/OrvoMeeting.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace ph::intelligence {

class MeetingSummarizer : public QObject
{
    Q_OBJECT

public:
    // Without a model, the model of this computer (makeSystemLanguageModel).
    explicit MeetingSummarizer(std::unique_ptr<LanguageModel> model = {}, QObject *parent = nullptr);
    // Drops the summaries still waiting, ends the one being written (the
    // model's call in flight is interrupted) and waits for it; its result is
    // not delivered.
    ~MeetingSummarizer() override;

    // Where meetings are marked; ResummarizeMarks::shared() unless set.
    void setMarks(ResummarizeMarks *marks) { m_marks = marks; }

    // The meeting was deleted: its summary, when being written, ends at once
    // (the extractive summary is delivered).
    void cancel(const QUuid &meetingId);

    // Summarises the meeting's lines with its speaker names; `knownParties`
    // are names of other people known to be on the call (attendees, the
    // company). `done` runs on this object's thread unless `context` is gone.
    void summarize(const recorder::OrvoMeeting &meeting, const QStringList &knownParties, QObject *context,
                   std::function<void(const recorder::OrvoSummary &)> done);

    // Why summaries are built from the transcript alone; none when the
    // on-device model can be used.
    std::optional<QString> availabilityText() const;

signals:
    void summaryReady(const QUuid &meetingId, const ph::recorder::OrvoSummary &summary);

private:
    std::unique_ptr<LanguageModel> m_model;
    QPointer<ResummarizeMarks> m_marks;
    QMutex m_mutex;
    QUuid m_current; // the meeting being summarised
    std::atomic_bool m_quitting {false};
    LocalExtractiveSummarizer m_extractive;
    QThreadPool m_worker;
};

} // namespace ph::intelligence
