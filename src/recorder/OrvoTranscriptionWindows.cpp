// The coordinator's windows through the recognizer: each window queued on the
// recognizer that decodes it, a watchdog that gives up a window taking far
// longer than its audio, and windows transcribed later from kept audio.

#include "recorder/OrvoTranscriptionCoordinator.h"

#include "core/Clock.h"
#include "core/Diagnostics.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptionJobs.h"
#include "speech/LocalSTT.h"
#include "speech/OrvoAudioRecorder.h"
#include "speech/OrvoModelManager.h"
#include "speech/PendingModelRecognizer.h"

#include <QLoggingCategory>
#include <QPointer>

namespace ph::recorder {

// Live windows and ones transcribed later both become a WindowJob, appended to the DecodeQueue of
// their recognizer just before the audio is passed to it, so the front job stands for the one
// being decoded. Three outcomes compete for a job: a result, a cancelled future and the watchdog.
// The first to come sets `landed` and reports to the recording or the `later` callback; the others
// see the flag and return. When the front job leaves, the watchdog is armed anew for its
// successor.
Q_DECLARE_LOGGING_CATEGORY(lcCoordinator)

using namespace speechrules;
using Speaker = TranscriptLine::Speaker;

namespace {

QString label(Speaker side)
{
    return side == Speaker::Me ? QStringLiteral("You") : QStringLiteral("Them");
}

} // namespace

// Windows that take too long ----------------------------------------------

OrvoTranscriptionCoordinator::DecodeQueue &
OrvoTranscriptionCoordinator::decodeQueue(const std::shared_ptr<speech::SpeechRecognizer> &recognizer)
{
    // Queues are pruned here, when the next window is queued, and only once nothing waits and the
    // recognizer is gone. The lambdas below hold a bare pointer to the queue, so it must not go
    // while its recognizer can still signal.
    std::erase_if(m_decodeQueues, [](const auto &queue) { return queue->jobs.empty() && queue->recognizer.expired(); });
    for (const auto &queue : m_decodeQueues) {
        // The address alone is not enough: a new recognizer may be allocated where a destroyed one
        // lay, and it must not inherit that one's queue.
        if (queue->key == recognizer.get() && !queue->recognizer.expired())
            return *queue;
    }
    auto queue = std::make_unique<DecodeQueue>();
    queue->key = recognizer.get();
    queue->recognizer = recognizer;
    queue->watchdog = m_clock.createTimer();
    queue->watchdog->setSingleShot(true);
    // Stays valid after the move into the vector, and when the vector grows, because the queue
    // itself lives on the heap.
    DecodeQueue *raw = queue.get();
    connect(queue->watchdog.get(), &Timer::timeout, this, [this, raw] { giveUpSlowWindow(raw); });
    // A window held for the speech model or the prompt is not slow: its
    // time runs from the moment both are there.
    if (auto *pending = dynamic_cast<speech::PendingModelRecognizer *>(recognizer.get()))
        connect(pending, &speech::PendingModelRecognizer::recognizerReady, this, [this, raw] { armWatchdog(*raw); });
    m_decodeQueues.push_back(std::move(queue));
    return *raw;
}

void OrvoTranscriptionCoordinator::armWatchdog(DecodeQueue &queue)
{
    const auto recognizer = queue.recognizer.lock();
    const auto *pending = dynamic_cast<const speech::PendingModelRecognizer *>(recognizer.get());
    // Called when the front job changes or the pending recognizer becomes ready. Until then the
    // timer stays stopped, however long the model takes to download.
    if (queue.jobs.empty() || (pending && !pending->isReady())) {
        queue.watchdog->stop();
        return;
    }
    // The allowance follows the front window's own length: 5 s of audio gives 5000 ms * 10 = 50 s,
    // a 1.2 s remainder gives 12 s. Time spent behind other windows does not count.
    queue.watchdog->start(queue.jobs.front()->audio * kSlowWindowFactor);
}

void OrvoTranscriptionCoordinator::jobLanded(const speech::SpeechRecognizer *recognizer,
                                             const std::shared_ptr<WindowJob> &job)
{
    // `recognizer` is compared and never dereferenced: the job may have just dropped the last
    // reference to it.
    for (const auto &queue : m_decodeQueues) {
        if (queue->key != recognizer)
            continue;
        const auto it = std::find(queue->jobs.begin(), queue->jobs.end(), job);
        if (it == queue->jobs.end())
            continue;
        // Read before the erase, which invalidates the iterator. If a later job lands first, the
        // timer is left alone, since arming it again would grant the oldest window a second full
        // allowance.
        const bool wasOldest = it == queue->jobs.begin();
        queue->jobs.erase(it);
        if (wasOldest)
            armWatchdog(*queue);
        return;
    }
}

void OrvoTranscriptionCoordinator::giveUpSlowWindow(DecodeQueue *queue)
{
    if (queue->jobs.empty())
        return;
    const std::shared_ptr<WindowJob> job = queue->jobs.front();
    // The job leaves the queue and is marked landed before the decode is cancelled below, so the
    // cancellation or a late result finds the flag set and reports nothing a second time.
    queue->jobs.pop_front();
    job->landed = true;
    job->recognizer.reset();
    note(QStringLiteral("ORVO window [%1] given up — no text after %2 s for %3 s of audio; its audio is kept")
             .arg(job->later ? QStringLiteral("later") : label(job->where.side))
             .arg(job->audio.count() * kSlowWindowFactor / 1000.0, 0, 'f', 1)
             .arg(job->audio.count() / 1000.0, 0, 'f', 1));
    if (job->later)
        job->later(speech::TranscriptionError::GivenUp);
    else
        job->recording->windowGivenUp(job->where);
    // The decode stops at its next step; the next window begins.
    if (const auto recognizer = queue->recognizer.lock())
        recognizer->cancelCurrent();
    // The next window gets its full allowance from now, not what the slow one left over.
    armWatchdog(*queue);
}

// Windows transcribed later ---------------------------------------------------

void OrvoTranscriptionCoordinator::transcribeLater(std::vector<float> samples, QObject *context,
                                                   std::function<void(const LaterText &)> done)
{
    // Becomes null when `context` is destroyed. A null `context` passed in has the same effect:
    // `done` is never called.
    QPointer<QObject> guard(context);
    auto finish = [guard, done = std::move(done)](const LaterText &text) {
        if (guard)
            done(text);
    };
    // This and the NoModel return below call `done` before transcribeLater itself returns; callers
    // must be ready for that.
    if (m_shutDown)
        return finish(speech::TranscriptionError::GivenUp);
    const std::optional<QString> path = m_models.activeModelPath();
    // A recognizer left waiting for a model that is not there (a recording
    // began while it was fetched, and the fetch failed) would hold these
    // windows unseen: the recording waits for the model, listed, instead.
    const auto *pending = dynamic_cast<const speech::PendingModelRecognizer *>(m_stt.get());
    // Queued here: a plain recognizer, a pending one that already has its model, or a pending one
    // whose model file is in place. A pending one with neither falls through, and as `path` is
    // empty it ends in NoModel.
    if (m_stt && (!pending || pending->hasRecognizer() || path))
        return queueLater(m_stt, std::move(samples), std::move(finish));
    if (!path || !m_loader)
        return finish(speech::TranscriptionError::NoModel);
    // The recognizer loaded here is not stored in m_stt. The job's reference keeps it until the
    // window lands.
    m_loader(*path).then(this,
                         [this, samples = std::move(samples),
                          finish = std::move(finish)](const speech::RecognizerLoadResult &result) mutable {
                             if (!result)
                                 return finish(speech::TranscriptionError::NoModel);
                             // Tracked before the shutdown test, which is repeated because the
                             // application may have begun to quit while the model loaded.
                             track(result.value());
                             if (m_shutDown)
                                 return finish(speech::TranscriptionError::GivenUp);
                             queueLater(result.value(), std::move(samples), std::move(finish));
                         });
}

void OrvoTranscriptionCoordinator::queueLater(const std::shared_ptr<speech::SpeechRecognizer> &recognizer,
                                              std::vector<float> samples, std::function<void(const LaterText &)> done)
{
    auto job = std::make_shared<WindowJob>();
    // Taken before the samples are moved away below. At 16 kHz, 80000 samples make 80000 * 1000 /
    // 16000 = 5000 ms; the 64-bit product keeps long audio from overflowing.
    job->audio = std::chrono::milliseconds(qint64(samples.size()) * 1000 / kRate);
    job->recognizer = recognizer;
    job->later = std::move(done);
    DecodeQueue &queue = decodeQueue(recognizer);
    queue.jobs.push_back(job);
    // With older jobs ahead, the timer already belongs to the front one and must not be restarted.
    if (queue.jobs.size() == 1)
        armWatchdog(queue);
    const speech::SpeechRecognizer *key = recognizer.get();
    // Copied when the window is queued, so dictionary edits made while it waits do not affect it.
    // Live windows use the session's m_vocabulary instead.
    const QList<OrvoVocabulary::Entry> vocabulary
        = (m_dictionary ? *m_dictionary : OrvoDictionaryStore::shared()).entries();
    recognizer->transcribe(std::move(samples), QStringLiteral("en"), m_initialPrompt)
        .then(this,
              [this, job, key, vocabulary](const speech::TranscriptionResult &result) {
                  if (job->landed)
                      return;
                  job->landed = true;
                  job->recognizer.reset();
                  // The queue moves on before the callback runs, so a callback that queues another
                  // window finds this one already gone.
                  jobLanded(key, job);
                  if (!result)
                      return job->later(result.error());
                  QStringList texts;
                  for (const auto &segment : result.value())
                      texts.append(segment.text);
                  job->later(OrvoVocabulary::apply(vocabulary, joinSegmentText(texts)));
              })
        .onCanceled(this, [this, job, key] {
            // A cancelled future skips the `then` step and arrives here. After the watchdog's own
            // cancelCurrent the job has landed already, and nothing more is reported.
            if (job->landed)
                return;
            job->landed = true;
            jobLanded(key, job);
            job->later(speech::TranscriptionError::GivenUp);
        });
}

void OrvoTranscriptionCoordinator::transcribeWindow(std::vector<float> samples, Speaker side,
                                                    std::optional<CaptureTime> origin)
{
    if (!m_stt || !m_current)
        return;
    const RmsPeak stats = rmsAndPeak(samples);
    const qint64 audible = audibleSampleCount(samples);
    // Decided before windowStarted, so a silent window is never registered with the recording and
    // nothing waits for it.
    if (audible < kMinAudibleSamples) {
        note(QString::asprintf("ORVO window [%s] skipped — silent, rms=%.5f peak=%.5f", qPrintable(label(side)),
                               double(stats.rms), double(stats.peak)));
        return;
    }
    note(QString::asprintf("ORVO transcribing %lld samples (%s) rms=%.5f peak=%.5f audible=%lldms",
                           qint64(samples.size()), qPrintable(label(side)), double(stats.rms), double(stats.peak),
                           audible / 16));
    // Without a span the job keeps its default start and end, and the line carries no offsets.
    const auto span
        = speech::OrvoAudioRecorder::spanMs(origin, m_captureStartedAt, qint64(samples.size()), double(kRate));
    // Own references, because a stop may replace m_current and m_stt while this window is still
    // being decoded.
    std::shared_ptr<OrvoRecording> recording = m_current;
    std::shared_ptr<speech::SpeechRecognizer> recognizer = m_stt;
    auto job = std::make_shared<WindowJob>();
    job->recording = recording;
    job->where.side = side;
    if (span) {
        job->where.startMs = span->first;
        job->where.endMs = span->second;
    }
    // Must be answered by exactly one windowLanded or windowGivenUp. The result, failure,
    // cancellation and watchdog paths each make one such call, and `landed` lets just one of them
    // through.
    recording->windowStarted(job->where);
    job->audio = std::chrono::milliseconds(qint64(samples.size()) * 1000 / kRate);
    job->recognizer = recognizer;
    DecodeQueue &queue = decodeQueue(recognizer);
    queue.jobs.push_back(job);
    if (queue.jobs.size() == 1)
        armWatchdog(queue);
    const speech::SpeechRecognizer *key = recognizer.get();
    const QList<OrvoVocabulary::Entry> vocabulary = m_vocabulary;
    // The continuation's context is the recording, not the coordinator, so it can run after the
    // coordinator is gone. The line still lands then; the queue update and linesChanged are
    // skipped.
    QPointer<OrvoTranscriptionCoordinator> self(this);
    // The continuation runs on the recording's (main) thread and lands in that
    // recording, whichever session runs by then. A window given up meanwhile
    // (too slow) has landed already and its late text is dropped.
    recognizer->transcribe(std::move(samples), QStringLiteral("en"), m_initialPrompt)
        .then(recording.get(),
              [self, job, key, vocabulary, side, span](const speech::TranscriptionResult &result) {
                  if (job->landed)
                      return;
                  job->landed = true;
                  job->recognizer.reset();
                  if (self)
                      self->jobLanded(key, job);
                  const std::shared_ptr<OrvoRecording> &recording = job->recording;
                  if (!result) {
                      // The audio holds it; it is transcribed again later.
                      qCWarning(lcCoordinator).noquote()
                          << QStringLiteral("ORVO window [%1] failed: %2; its audio is kept")
                                 .arg(label(side), speech::transcriptionErrorText(result.error()));
                      recording->windowGivenUp(job->where);
                      return;
                  }
                  const QList<speech::TranscriptSegment> &segments = result.value();
                  QStringList texts;
                  for (const auto &segment : segments)
                      texts.append(segment.text);
                  const QString text = OrvoVocabulary::apply(vocabulary, joinSegmentText(texts));
                  const QString counts = QStringLiteral("ORVO window [%1] → %2 seg: %3 characters")
                                             .arg(label(side))
                                             .arg(segments.size())
                                             .arg(text.size());
                  qCInfo(lcCoordinator).noquote() << counts;
                  orvoDiagnosticsLog(
                      QStringLiteral("capture"),
                      QStringLiteral("ORVO window [%1] → %2 seg: %3").arg(label(side)).arg(segments.size()).arg(text));
                  // Empty text adds no line, yet the window still counts as landed below.
                  if (!text.isEmpty()) {
                      // When it was said: the recording's start and the
                      // window's place in it (its text may come much later).
                      const Clock &clock = self ? self->m_clock : Clock::shared();
                      const std::optional<QDateTime> began = recording->startedAt();
                      const QDateTime at = span && began ? began->addMSecs(span->first) : clock.now();
                      recording->appendLine(
                          TranscriptLine::make(side, text, at, span ? std::optional<qint64>(span->first) : std::nullopt,
                                               span ? std::optional<qint64>(span->second) : std::nullopt));
                      // A line landing in a recording already handed over is appended without this
                      // signal.
                      if (self && self->m_current == recording)
                          emit self->linesChanged();
                  }
                  // Comes after appendLine, so whoever waits for the recording's windows to land
                  // finds the line in place.
                  recording->windowLanded(job->where);
              })
        .onCanceled(recording.get(), [self, job, key] {
            // Given up by the recognizer (shut down): the audio holds it.
            if (job->landed)
                return;
            job->landed = true;
            if (self)
                self->jobLanded(key, job);
            job->recording->windowGivenUp(job->where);
        });
}

} // namespace ph::recorder
