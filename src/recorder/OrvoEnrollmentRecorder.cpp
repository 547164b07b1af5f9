/*
 * Runs a microphone recording from model load to final transcription. A start loads the model,
 * warms it up with silence and opens the microphone; resampled chunks then reach the main thread,
 * where they grow one buffer that is transcribed again and again. A stop drains the last audio,
 * makes a final pass over the whole buffer and reports the text or the error. The recognizer held
 * in m_stt marks a session as open until teardown, and the generation number ties chunks and
 * callbacks to the microphone they came from.
 */
#include "recorder/OrvoEnrollmentRecorder.h"

#include "capture/AudioCaptureService.h"
#include "speech/LocalSTT.h"
#include "speech/OrvoModelManager.h"
#include "speech/STTResampler.h"

#include <QCoreApplication>
#include <QFuture>
#include <QLoggingCategory>
#include <QPointer>

namespace ph::recorder {

Q_LOGGING_CATEGORY(lcEnrollment, "com.Tarnwick.Mirel.recorder.OrvoEnrollmentRecorder", QtInfoMsg)

namespace {

const QString kLanguage = QStringLiteral("en");
constexpr int kWarmUpSamples = 16'000; // one second of silence

// Unlike QString::trimmed(), this leaves line breaks at the ends in place.
QString trimSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t');
    };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Looks at the first and last characters only: "[BLANK_AUDIO]" is an annotation, "hello (laughs)"
// is not.
bool isAnnotation(const QString &text)
{
    return (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        || (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')));
}

OrvoEnrollmentRecorder::Services standardServices()
{
    return {
        speech::OrvoModelManager::shared().loader(),
        [] {
            // A need of the model: with none in place its download starts.
            speech::OrvoModelManager &models = speech::OrvoModelManager::shared();
            models.ensureModel();
            return models.activeModelPath();
        },
        [] { return std::make_unique<capture::AudioCaptureService>(false, false); },
    };
}

} // namespace

QString joinedSegmentText(const QList<speech::TranscriptSegment> &segments)
{
    QStringList texts;
    for (const speech::TranscriptSegment &segment : segments) {
        // Trimmed before the annotation test, which would otherwise miss " [BLANK_AUDIO]" because
        // of its leading space.
        const QString text = trimSpacesAndTabs(segment.text);
        if (!text.isEmpty() && !isAnnotation(text))
            texts.append(text);
    }
    return trimSpacesAndTabs(texts.join(QLatin1Char(' ')));
}

OrvoEnrollmentRecorder::OrvoEnrollmentRecorder(QObject *parent)
    : OrvoEnrollmentRecorder(standardServices(), parent)
{ }

OrvoEnrollmentRecorder::OrvoEnrollmentRecorder(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_resampler(std::make_shared<speech::STTResampler>(16'000))
{
    m_resampler->setSourceRate(capture::AudioCaptureService::sampleRate);
}

// Ends a running recording without a final pass and without the stopped signal.
OrvoEnrollmentRecorder::~OrvoEnrollmentRecorder()
{
    teardown();
}

void OrvoEnrollmentRecorder::start(std::function<void()> done)
{
    // Holds `done` by reference, so it is usable only until `done` is moved into the continuation
    // below.
    const auto finish = [&done] {
        if (done)
            done();
    };
    // A start that is still loading counts as started: a second one would
    // open a microphone of its own that nothing stops.
    if (m_isRecording || m_stt || m_loading)
        return finish();
    // Cleared here and not after loading, so that a stop during the load stays visible to
    // openMicrophone.
    m_stopped = false;
    setStartError(std::nullopt);
    setTranscriptionError(std::nullopt);

    const std::optional<QString> path = m_services.modelPath ? m_services.modelPath() : std::nullopt;
    if (!path || !m_services.loader) {
        setStartError(QStringLiteral("No transcription model available."));
        return finish();
    }
    // Set before the loader runs, so a second start is turned away for the whole load and warm-up.
    setLoading(true);
    m_services.loader(*path).then(
        this, [this, done = std::move(done)](const speech::RecognizerLoadResult &result) { loaded(result, done); });
}

void OrvoEnrollmentRecorder::loaded(const speech::RecognizerLoadResult &result, std::function<void()> done)
{
    if (!result) {
        qCCritical(lcEnrollment, "enrollment model load failed: %s",
                   qUtf8Printable(speech::localSTTErrorText(result.error())));
        setLoading(false);
        setStartError(QStringLiteral("Couldn't load the transcription model."));
        if (done)
            done();
        return;
    }
    // The first decoding of a model is slow: one second of silence takes that
    // cost before the user speaks.
    const std::shared_ptr<speech::SpeechRecognizer> &stt = result.value();
    // The continuation keeps its own reference to the recognizer, because m_stt is set only when
    // the microphone opens. A stop during the warm-up therefore finds nothing to transcribe and
    // finishes at once.
    stt->transcribe(std::vector<float>(kWarmUpSamples, 0.0f), kLanguage, std::nullopt)
        .then(this, [this, stt, done = std::move(done)](const speech::TranscriptionResult &) {
            // A failed warm-up costs only the first pass's speed.
            openMicrophone(stt, done);
        });
}

void OrvoEnrollmentRecorder::openMicrophone(std::shared_ptr<speech::SpeechRecognizer> stt, std::function<void()> done)
{
    setLoading(false);
    const auto finish = [&done] {
        if (done)
            done();
    };
    // Stopped while loading: the start gives up without an error.
    if (m_stopped)
        return finish();

    // From here m_stt blocks another start, even before the capture has reported success.
    m_stt = std::move(stt);
    m_capture = m_services.makeCapture();
    const quint64 generation = ++m_generation;
    QPointer<OrvoEnrollmentRecorder> self(this);
    m_capture->setOnMicFloatChunk(
        [resampler = m_resampler, self, generation](const std::vector<float> &samples, float) {
            // The capture's thread only resamples and hands over.
            std::optional<std::vector<float>> converted = resampler->convert(samples);
            if (!converted)
                return;
            // Posted to the application object, the same receiver whose queue stop() drains;
            // changing one without the other would lose the last chunks. `self` is tested only
            // there, on the main thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, converted = std::move(*converted)] {
                    if (self)
                        self->append(generation, converted);
                },
                Qt::QueuedConnection);
        });
    // The callback only compares this pointer and does not dereference it, so it may run after the
    // capture is gone.
    capture::AudioCaptureService *capture = m_capture.get();
    capture->startCapture(
        [self, capture, generation, done = std::move(done)](const capture::AudioCaptureService::StartResult &result) {
            // The generation is checked as well because a later capture could be given the same
            // address. m_stopped keeps a late success from switching recording back on while the
            // final pass runs. `done` is called in either case.
            if (self && self->m_capture.get() == capture && self->m_generation == generation && !self->m_stopped) {
                if (result) {
                    self->setRecording(true);
                } else {
                    qCCritical(lcEnrollment, "enrollment capture failed: %s",
                               qUtf8Printable(result.error().localizedDescription()));
                    self->setStartError(QStringLiteral("Couldn't start the microphone."));
                    // Also releases m_stt; otherwise the next start would be refused.
                    self->teardown();
                }
            }
            if (done)
                done();
        });
}

void OrvoEnrollmentRecorder::append(quint64 generation, const std::vector<float> &samples)
{
    if (generation != m_generation || !m_isRecording || !m_stt)
        return;
    m_buffer.insert(m_buffer.end(), samples.begin(), samples.end());
    // One pass runs at a time. The first starts at 24,000 samples; if the buffer reaches 60,000
    // meanwhile, the next chunk after it ends starts a pass over everything, since that is past
    // 48,000.
    if (m_transcribing || m_buffer.size() < m_lastTranscribedCount + size_t(kIncrementalStep))
        return;
    // Each pass covers the whole recording from its first sample.
    m_transcribing = true;
    // Taken now because the buffer keeps growing during the pass.
    const size_t count = m_buffer.size();
    m_stt->transcribe(m_buffer, kLanguage, std::nullopt)
        .then(this, [this, generation, count](const speech::TranscriptionResult &result) {
            // A pass from an earlier microphone must not reset the counters of the current one. A
            // failed pass moves the count forward too, so the next one waits for another full
            // step.
            if (generation == m_generation) {
                m_lastTranscribedCount = count;
                m_transcribing = false;
            }
            // A pass that finishes after stop still shows what it heard; a
            // failed one leaves the text as it was (the next pass covers it).
            if (result)
                publish(*result);
            else
                qCWarning(lcEnrollment, "an enrollment pass failed: %s",
                          qUtf8Printable(speech::transcriptionErrorText(result.error())));
        });
}

// Each text replaces the previous one, as every pass covers the recording from its start. An empty
// result keeps what was heard before, and heardSpeech stays set until clearHeardText.
void OrvoEnrollmentRecorder::publish(const QList<speech::TranscriptSegment> &segments)
{
    const QString text = joinedSegmentText(segments);
    if (text.isEmpty())
        return;
    if (m_heardText != text) {
        m_heardText = text;
        emit heardTextChanged();
    }
    if (!m_heardSpeech) {
        m_heardSpeech = true;
        emit heardSpeechChanged();
    }
}

void OrvoEnrollmentRecorder::stop(std::function<void(const StopResult &)> done)
{
    // Takes the callback as a parameter because `done` is moved into the final pass. The callback
    // runs before the stopped signal, which carries the heard text even after a failure.
    const auto finish = [this](const std::function<void(const StopResult &)> &callback,
                               std::optional<speech::TranscriptionError> failed = std::nullopt) {
        if (callback)
            callback(failed ? StopResult(*failed) : StopResult(m_heardText));
        emit stopped(m_heardText);
    };
    // A second stop during the final pass gets the text heard so far, without waiting for that
    // pass.
    if (m_stopped)
        return finish(done);
    m_stopped = true;
    if (m_capture) {
        m_capture->stopCapture();
        // Chunks converted before the stop but still queued belong to the
        // recording, and so does what the resampler's filter still holds
        // back (the last tens of milliseconds).
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        // The tail is flushed after the queued chunks have been appended, which keeps the samples
        // in time order.
        if (m_isRecording && m_stt) {
            if (std::optional<std::vector<float>> tail = m_resampler->flush())
                m_buffer.insert(m_buffer.end(), tail->begin(), tail->end());
        }
    }
    // Not earlier: append drops chunks once recording is off, and the drain above depends on it.
    setRecording(false);

    if (m_stt && !m_buffer.empty()) {
        // Calls of one recognizer finish in order: a pass still running
        // publishes first, this one last.
        m_stt->transcribe(m_buffer, kLanguage, std::nullopt)
            .then(this, [this, finish, done = std::move(done)](const speech::TranscriptionResult &result) {
                // Comes before the callbacks, so that a handler can start again at once: start
                // refuses while m_stt is set.
                teardown();
                if (!result) {
                    qCWarning(lcEnrollment, "the enrollment's final pass failed: %s",
                              qUtf8Printable(speech::transcriptionErrorText(result.error())));
                    setTranscriptionError(QStringLiteral("Couldn't transcribe what you read. Please read it again."));
                    return finish(done, result.error());
                }
                publish(*result);
                finish(done);
            });
        return;
    }
    teardown();
    finish(done);
}

void OrvoEnrollmentRecorder::clearHeardText()
{
    // m_stt is still set during the final pass after a stop, so the text cannot be cleared under
    // it either.
    if (m_isRecording || m_loading || m_stt)
        return;
    if (!m_heardText.isEmpty()) {
        m_heardText.clear();
        emit heardTextChanged();
    }
    if (m_heardSpeech) {
        m_heardSpeech = false;
        emit heardSpeechChanged();
    }
}

// Can run repeatedly. It leaves the heard text, the errors and the recording flag alone; callers
// set those themselves.
void OrvoEnrollmentRecorder::teardown()
{
    if (m_capture) {
        // Detached before the capture is stopped, so that it no longer feeds the resampler, which
        // the next recording uses again.
        m_capture->setOnMicFloatChunk({});
        m_capture->stopCapture();
        // This may run inside the capture's own start callback.
        m_capture.release()->deleteLater();
    }
    m_resampler->dropConverter();
    m_buffer.clear();
    m_lastTranscribedCount = 0;
    m_transcribing = false;
    m_stt.reset();
}

// Like the setters below, stores the value before signalling, so a slot reads the new state, and
// stays silent when nothing changes.
void OrvoEnrollmentRecorder::setRecording(bool recording)
{
    if (m_isRecording == recording)
        return;
    m_isRecording = recording;
    emit isRecordingChanged();
}

void OrvoEnrollmentRecorder::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit isLoadingChanged();
}

void OrvoEnrollmentRecorder::setTranscriptionError(const std::optional<QString> &error)
{
    if (m_transcriptionError == error)
        return;
    m_transcriptionError = error;
    emit transcriptionErrorChanged();
}

// Since start clears the error first, the same failure on two starts in a row is signalled both
// times.
void OrvoEnrollmentRecorder::setStartError(const std::optional<QString> &error)
{
    if (m_startError == error)
        return;
    m_startError = error;
    emit startErrorChanged();
}

} // namespace ph::recorder

#include "moc_OrvoEnrollmentRecorder.cpp"
