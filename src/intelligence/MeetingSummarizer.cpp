#include "intelligence/MeetingSummarizer.h"

#include "intelligence/OnDeviceSummarizer.h"

#include <QElapsedTimer>

namespace ph::intelligence {

MeetingSummarizer::MeetingSummarizer(std::unique_ptr<LanguageModel> model, QObject *parent)
    : QObject(parent)
    , m_model(model ? std::move(model) : makeSystemLanguageModel())
{
    // One worker: summaries, and so model calls, never overlap.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
}

MeetingSummarizer::~MeetingSummarizer()
{
    m_worker.waitForDone();
}

std::optional<QString> MeetingSummarizer::availabilityText() const
{
    return intelligence::availabilityText(m_model->availability());
}

void MeetingSummarizer::summarize(const recorder::OrvoMeeting &meeting, const QStringList &knownParties,
                                  QObject *context, std::function<void(const recorder::OrvoSummary &)> done)
{
    SummaryRequest request {meeting.lines, meeting.durationSeconds, meeting.speakerNames.value_or(SpeakerNames()),
                            knownParties};
    const QUuid meetingId = meeting.id;
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    m_worker.start([this, request = std::move(request), meetingId, guard, hasContext, done = std::move(done)] {
        QElapsedTimer timer;
        timer.start();
        OnDeviceSummarizer summarizer(*m_model, m_extractive);
        const recorder::OrvoSummary summary = summarizer.summarize(request);
        qCInfo(lcSummary).noquote() << QStringLiteral("summary: %1 lines summarised in %2 ms (%3)")
                                           .arg(request.lines.size())
                                           .arg(timer.elapsed())
                                           .arg(summary.source);
        QMetaObject::invokeMethod(
            this,
            [this, meetingId, summary, guard, hasContext, done] {
                if (done && (!hasContext || guard))
                    done(summary);
                emit summaryReady(meetingId, summary);
            },
            Qt::QueuedConnection);
    });
}

} // namespace ph::intelligence
