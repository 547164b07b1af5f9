/*
 * Turns PCM bytes into text through one recognizer that is loaded on demand and then shared.
 * transcribe() hands its work to withEngine(), which runs it at once on the cached engine or
 * queues it as a waiter. finishLoad() answers the queue, whether the engine was loaded and warmed,
 * the load failed or no model could be had. m_loading and m_waitingForModel keep a second request
 * from starting another load or download. Load and recognition errors arrive as values in the
 * returned future.
 */
#include "dictation/OnDeviceEngine.h"

#include "core/Log.h"
#include "speech/LocalSTT.h"
#include "speech/OrvoModelManager.h"

#include <QPointer>
#include <QPromise>

namespace ph::dictation {

namespace {

OnDeviceEngine *g_sharedEngine = nullptr;

} // namespace

std::vector<float> pcm16ToFloat(const QByteArray &pcm)
{
    const qsizetype count = pcm.size() / 2;
    std::vector<float> samples(size_t(std::max<qsizetype>(count, 0)));
    const auto *bytes = reinterpret_cast<const uchar *>(pcm.constData());
    for (qsizetype i = 0; i < count; ++i) {
        // The bytes must be unsigned: a signed low byte of 0xFF would extend its sign over the
        // high byte. Bytes 00 40 give 16384 and so 0.5; 00 80 give -32768 and so -1.0.
        const auto value = qint16(quint16(bytes[2 * i]) | quint16(bytes[2 * i + 1]) << 8);
        samples[size_t(i)] = float(value) / 32768.0f;
    }
    return samples;
}

OnDeviceEngine::OnDeviceEngine(speech::OrvoModelManager &models, speech::RecognizerLoader loader, QObject *parent)
    : QObject(parent)
    , m_models(models)
    , m_loader(loader ? std::move(loader) : models.loader())
{
    connect(&m_models, &speech::OrvoModelManager::upgradeFinished, this, &OnDeviceEngine::modelDownloadEnded);
}

bool OnDeviceEngine::hasModel() const
{
    return m_models.activeModelPath().has_value();
}

OnDeviceEngine::~OnDeviceEngine()
{
    if (g_sharedEngine == this)
        g_sharedEngine = nullptr;
    // Callers of withEngine() may share the engine, so dropping this reference alone need not end
    // it.
    if (m_engine)
        m_engine->shutDown();
}

void OnDeviceEngine::installShared(OnDeviceEngine *engine)
{
    g_sharedEngine = engine;
}

OnDeviceEngine *OnDeviceEngine::shared()
{
    return g_sharedEngine;
}

void OnDeviceEngine::withEngine(std::function<void(const EngineResult &)> done)
{
    // With an engine cached, the callback runs before withEngine() returns.
    if (m_engine) {
        done(EngineResult(m_engine));
        return;
    }
    // Queued before anything starts, because finishLoad() can run within this very call and
    // answers only the waiters already listed.
    m_waiters.push_back(std::move(done));
    if (m_loading || m_waitingForModel)
        return; // the load or download under way answers every waiter
    const auto path = m_models.activeModelPath();
    if (path)
        return load(*path);
    if (!m_models.ensureModel()) {
        finishLoad(OnDeviceError {QStringLiteral("no active speech model, and none can be downloaded")});
        return;
    }
    m_waitingForModel = true;
    Log::dictation().info(QStringLiteral("On-device dictation waits for the speech model download"));
}

void OnDeviceEngine::modelDownloadEnded()
{
    // With no dictation waiting for it, the end of an upgrade changes nothing here: an engine
    // already loaded stays in use.
    if (!m_waitingForModel)
        return;
    m_waitingForModel = false;
    // Success is judged by whether a model is now in place.
    if (const auto path = m_models.activeModelPath())
        return load(*path);
    // The manager's own sentence may name files: the log says only what failed.
    finishLoad(OnDeviceError {QStringLiteral("the speech model download failed")});
}

void OnDeviceEngine::load(const QString &path)
{
    m_loading = true;
    ++m_loads;
    QPointer<OnDeviceEngine> self(this);
    m_loader(path).then(this, [self](const speech::RecognizerLoadResult &loaded) {
        if (!self)
            return;
        if (!loaded) {
            self->finishLoad(OnDeviceError {speech::localSTTErrorText(loaded.error())});
            return;
        }
        Engine engine = loaded.value();
        // Warm it once so the first dictation does not pay for it.
        engine->transcribe(std::vector<float>(16'000, 0.0f), QStringLiteral("en"), std::nullopt)
            .then(self.data(),
                  [self, engine](const speech::TranscriptionResult &) {
                      // The warm-up's result is ignored: the engine is loaded, and a real
                      // transcription reports its own errors.
                      if (self)
                          self->finishLoad(EngineResult(engine));
                  })
            .onCanceled(self.data(), [self, engine] {
                // A cancelled future skips then(). Without this handler m_loading would stay true
                // and later dictations would queue without an answer.
                if (self)
                    self->finishLoad(EngineResult(engine));
            });
    });
}

void OnDeviceEngine::finishLoad(const EngineResult &result)
{
    m_loading = false;
    if (result) {
        m_engine = result.value();
        Log::dictation().info(QStringLiteral("On-device speech engine loaded"));
    } else {
        Log::dictation().error(QStringLiteral("On-device speech engine unavailable: ") + result.error().description);
    }
    // The list is emptied before the calls, so a waiter that asks for the engine again joins a new
    // list instead of changing the one being walked.
    for (auto &waiter : std::exchange(m_waiters, {}))
        waiter(result);
}

QFuture<OnDeviceEngine::TextResult> OnDeviceEngine::transcribe(const QByteArray &pcm, const QString &prompt)
{
    // Shared because std::function needs a copyable callable and QPromise can only be moved. If
    // this object goes while the waiter is still queued, the last reference goes too and the
    // future is cancelled.
    auto promise = std::make_shared<QPromise<TextResult>>();
    QFuture<TextResult> future = promise->future();
    promise->start();
    std::vector<float> samples = pcm16ToFloat(pcm);
    if (samples.empty()) {
        promise->addResult(TextResult(QString()));
        promise->finish();
        return future;
    }
    // The samples are moved out when this runs, so it works for one call only; withEngine() calls
    // each waiter once.
    withEngine([this, promise, samples = std::move(samples), prompt](const EngineResult &engine) mutable {
        if (!engine) {
            promise->addResult(TextResult(engine.error()));
            promise->finish();
            return;
        }
        const std::optional<QString> initial = prompt.isEmpty() ? std::nullopt : std::optional<QString>(prompt);
        // With this object as context, the handlers run on its thread, whichever thread the
        // recognizer finishes on.
        engine.value()
            ->transcribe(std::move(samples), QStringLiteral("en"), initial)
            .then(this,
                  [promise](const speech::TranscriptionResult &segments) {
                      if (!segments) {
                          promise->addResult(
                              TextResult(OnDeviceError {speech::transcriptionErrorText(segments.error())}));
                          promise->finish();
                          return;
                      }
                      QStringList texts;
                      for (const auto &segment : segments.value())
                          texts << segment.text;
                      // "Hello" and "world." become "Hello world."; no segments give an empty
                      // text, which is a success and not an error.
                      promise->addResult(TextResult(texts.join(QLatin1Char(' ')).trimmed()));
                      promise->finish();
                  })
            .onCanceled(this, [promise] {
                promise->addResult(TextResult(OnDeviceError {QStringLiteral("the transcription was given up")}));
                promise->finish();
            });
    });
    return future;
}

} // namespace ph::dictation

#include "moc_OnDeviceEngine.cpp"
