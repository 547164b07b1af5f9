#pragma once

// The one entry point for summarising a finished meeting: the summary is
// written on a worker thread (with the on-device model when it can be used,
// else from the transcript alone) and handed back on the thread that owns
// this object. Summaries run one at a time, in the order asked for.

#include "intelligence/ExtractiveSummarizer.h"
#include "intelligence/LanguageModel.h"
#include "recorder/OrvoMeeting.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace ph::intelligence {

class MeetingSummarizer : public QObject
{
    Q_OBJECT

public:
    // Without a model, the model of this computer (makeSystemLanguageModel).
    explicit MeetingSummarizer(std::unique_ptr<LanguageModel> model = {}, QObject *parent = nullptr);
    // Waits for a summary being written; its result is not delivered.
    ~MeetingSummarizer() override;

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
    LocalExtractiveSummarizer m_extractive;
    QThreadPool m_worker;
};

} // namespace ph::intelligence
