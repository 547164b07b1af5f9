/*
 * Runs summaries one after another on a single worker thread and posts each result back to the
 * owner's thread as a queued call. The caller and the worker share the id of the meeting in work
 * under the mutex, so a cancel interrupts the model just for that meeting. Each job lifts an
 * earlier interrupt, probes the model, writes the summary and falls back to the extractive one
 * when the model was lost on the way.
 */
#include "intelligence/MeetingSummarizer.h"

#include "intelligence/OnDeviceSummarizer.h"
#include "intelligence/ResummarizeMarks.h"

#include <QElapsedTimer>

namespace ph::intelligence {

MeetingSummarizer::MeetingSummarizer(std::unique_ptr<LanguageModel> model, QObject *parent)
    : QObject(parent)
    , m_model(model ? std::move(model) : makeSystemLanguageModel())
{
    // One worker: summaries, and so model calls, never overlap.
    m_worker.setMaxThreadCount(1);
    // The thread is kept between summaries instead of ending after an idle time.
    m_worker.setExpiryTimeout(-1);
}

MeetingSummarizer::~MeetingSummarizer()
{
    m_quitting = true;
    m_worker.clear();
    m_model->interrupt(true);
    // The running job uses this object's members through its captured pointer, so they have to
    // outlive it.
    m_worker.waitForDone();
}

std::optional<QString> MeetingSummarizer::availabilityText() const
{
    return intelligence::availabilityText(m_model->availability());
}

void MeetingSummarizer::cancel(const QUuid &meetingId)
{
    QMutexLocker lock(&m_mutex);
    // Between summaries m_current is null, so without the first test a null id would match and
    // interrupt an idle model.
    if (!meetingId.isNull() && meetingId == m_current)
        m_model->interrupt(true);
}

void MeetingSummarizer::summarize(const recorder::OrvoMeeting &meeting, const QStringList &knownParties,
                                  QObject *context, std::function<void(const recorder::OrvoSummary &)> done)
{
    SummaryRequest request {meeting.lines, meeting.durationSeconds, meeting.speakerNames.value_or(SpeakerNames()),
                            knownParties};
    const QUuid meetingId = meeting.id;
    QPointer<QObject> guard(context);
    // A guard is null both when no context was given and when the context has been destroyed. This
    // flag tells the two apart: the first still gets its callback, the second does not.
    const bool hasContext = context != nullptr;
    m_worker.start([this, request = std::move(request), meetingId, guard, hasContext, done = std::move(done)] {
        QElapsedTimer timer;
        timer.start();
        {
            QMutexLocker lock(&m_mutex);
            m_current = meetingId;
            if (!m_quitting)
                m_model->interrupt(false);
        }
        // Looked for again before each summary: a server started or stopped
        // since the last look counts now.
        if (!request.lines.isEmpty())
            m_model->probe();
        OnDeviceSummarizer summarizer(*m_model, m_extractive);
        recorder::OrvoSummary summary = summarizer.summarize(request);
        const bool lost = m_model->lostSinceProbe();
        if (lost) {
            qCWarning(lcSummary,
                      "summary: the model went away while writing; the extractive summary is kept and "
                      "the meeting is marked for re-summarising");
            // The whole summary is built again from the lines, so no half-written model text is
            // kept.
            summary = m_extractive.summarize(request.lines, request.durationSeconds);
        }
        {
            QMutexLocker lock(&m_mutex);
            m_current = QUuid();
        }
        qCInfo(lcSummary).noquote() << QStringLiteral("summary: %1 lines summarised in %2 ms (%3)")
                                           .arg(request.lines.size())
                                           .arg(timer.elapsed())
                                           .arg(summary.source);
        QMetaObject::invokeMethod(
            this,
            [this, meetingId, summary, guard, hasContext, done, lost] {
                if (lost) {
                    ResummarizeMarks *marks = m_marks ? m_marks.data() : &ResummarizeMarks::shared();
                    marks->mark(meetingId);
                }
                if (done && (!hasContext || guard))
                    done(summary);
                emit summaryReady(meetingId, summary);
            },
            Qt::QueuedConnection);
    });
}

} // namespace ph::intelligence

#include "moc_MeetingSummarizer.cpp"
