/*
 * Every window passed to transcribe gets its own promise, which is settled at once, tied to the
 * loaded recognizer by forward, or queued in m_held. The queue moves on when both the load and the
 * prompt are done, in whichever order they finish: tryLoad's continuation and settlePrompt each
 * check for the other before calling handOnHeld. A failed load empties the queue through failHeld,
 * a shutdown or destruction through releaseHeld. Signals and settled promises may run code that
 * destroys this object, so the loops and the load continuation check a QPointer before touching
 * members again.
 */
#include "speech/PendingModelRecognizer.h"

#include "speech/OrvoModelManager.h"

#include <QLoggingCategory>
#include <QPointer>

#include <utility>

Q_LOGGING_CATEGORY(lcPending, "com.Tarnwick.Mirel.speech.PendingModel", QtInfoMsg)

namespace ph::speech {

PendingModelRecognizer::PendingModelRecognizer(OrvoModelManager &models, RecognizerLoader loader, QObject *parent)
    : QObject(parent)
    , m_models(&models)
    , m_loader(std::move(loader))
{
    // Both signals clear an earlier failure and try again; tryLoad returns early when a recognizer
    // is already loaded or loading.
    connect(&models, &OrvoModelManager::upgradeFinished, this, &PendingModelRecognizer::modelChanged);
    connect(&models, &OrvoModelManager::hasModelChanged, this, &PendingModelRecognizer::modelChanged);
}

PendingModelRecognizer::~PendingModelRecognizer()
{
    // Windows still held when the recording is dropped are given up: their
    // audio is what remains of them.
    releaseHeld();
}

void PendingModelRecognizer::releaseHeld()
{
    // The member is emptied before any promise settles, so code run by a continuation finds an
    // empty queue and cannot change the one being walked.
    for (Held &held : std::exchange(m_held, {})) {
        // Canceling comes before finishing, so the waiting side sees a cancellation and not a
        // finished future without a result.
        held.promise->future().cancel();
        held.promise->finish();
    }
}

void PendingModelRecognizer::failHeld()
{
    // Unlike releaseHeld, this delivers a NoModel result, so a caller can tell a missing model
    // from a shutdown.
    for (Held &held : std::exchange(m_held, {})) {
        held.promise->addResult(TranscriptionResult(TranscriptionError::NoModel));
        held.promise->finish();
    }
}

void PendingModelRecognizer::modelChanged()
{
    // A model put in place, fetched or set aside: worth another load.
    m_failed = false;
    tryLoad();
}

void PendingModelRecognizer::cancelCurrent()
{
    if (m_real)
        m_real->cancelCurrent();
}

void PendingModelRecognizer::shutDown()
{
    // Set before the queue is released: a transcribe call made from a continuation is then
    // canceled instead of queued again.
    m_shutDown = true;
    releaseHeld();
    if (m_real)
        m_real->shutDown();
}

QFuture<TranscriptionResult> PendingModelRecognizer::transcribe(std::vector<float> samples, const QString &language,
                                                                const std::optional<QString> &prompt)
{
    auto promise = std::make_shared<QPromise<TranscriptionResult>>();
    QFuture<TranscriptionResult> future = promise->future();
    promise->start();
    // The last field records whether the prompt was still open on arrival; settlePrompt later
    // replaces the prompt of just those windows.
    Held held {std::move(samples), language, prompt, promise, m_awaitingPrompt};
    if (m_shutDown) {
        future.cancel();
        promise->finish();
    } else if (m_failed) {
        promise->addResult(TranscriptionResult(TranscriptionError::NoModel));
        promise->finish();
    } else if (isReady() && m_held.empty()) {
        // A ready recognizer is not enough: while handOnHeld is still draining, a new window must
        // queue behind the older ones to keep the order.
        forward(std::move(held));
    } else {
        m_held.push_back(std::move(held));
        qCInfo(lcPending, "window held for the %s (%d waiting)",
               m_real                 ? "prompt"
                   : m_awaitingPrompt ? "speech model and the prompt"
                                      : "speech model",
               heldCount());
        tryLoad();
    }
    return future;
}

void PendingModelRecognizer::settlePrompt(std::optional<QString> prompt)
{
    if (!m_awaitingPrompt)
        return;
    m_awaitingPrompt = false;
    // A window queued before awaitPrompt was called keeps the prompt it came with.
    for (Held &held : m_held) {
        if (held.awaitsPrompt)
            held.prompt = prompt;
    }
    // Without a loaded model the windows stay queued; the load continuation finds the prompt
    // settled and hands them on itself.
    if (m_real && !m_shutDown) {
        qCInfo(lcPending, "prompt settled: %d held windows handed on", heldCount());
        handOnHeld();
    }
}

void PendingModelRecognizer::handOnHeld()
{
    // A window's result can end the recording, and with it the last
    // reference to this recognizer: stop as soon as it is gone.
    const QPointer<PendingModelRecognizer> self(this);
    while (!m_held.empty()) {
        // Taken off the queue before it is forwarded, so a nested transcribe call sees a queue
        // that no longer holds this window.
        Held held = std::move(m_held.front());
        m_held.pop_front();
        forward(std::move(held));
        if (!self)
            return;
    }
    emit recognizerReady();
}

void PendingModelRecognizer::tryLoad()
{
    if (m_real || m_loading || m_failed || m_shutDown || !m_models)
        return;
    const std::optional<QString> path = m_models->activeModelPath();
    if (!path)
        return;
    m_loading = true;
    m_loader(*path).then(this, [this](const RecognizerLoadResult &result) {
        m_loading = false;
        // shutDown ran while m_real was still null, so the recognizer that arrives late has to be
        // shut down here.
        if (m_shutDown) {
            if (result)
                result.value()->shutDown();
            return;
        }
        // A window's result can end the recording, and with it the last
        // reference to this recognizer: stop as soon as it is gone.
        const QPointer<PendingModelRecognizer> self(this);
        if (!result) {
            qCWarning(lcPending, "the speech model did not load: %d held windows given up, their audio kept",
                      heldCount());
            // Set before the signal, so a window that comes from a slot is answered with NoModel
            // and not queued.
            m_failed = true;
            emit modelFailed(result.error());
            if (self)
                failHeld();
            return;
        }
        m_real = result.value();
        emit recognizerLoaded(m_real);
        // A slot connected to recognizerLoaded may have dropped this object or shut it down.
        if (!self || m_shutDown)
            return;
        // Warmed first (one second of silence), so that the first window
        // decodes at full speed; the windows queue behind it.
        m_real->transcribe(std::vector<float>(16'000, 0.0f), QStringLiteral("en"), std::nullopt);
        if (m_awaitingPrompt) {
            qCInfo(lcPending, "speech model loaded: %d held windows wait for the prompt", heldCount());
            return;
        }
        qCInfo(lcPending, "speech model loaded: %d held windows handed on behind its warm-up", heldCount());
        handOnHeld();
    });
}

void PendingModelRecognizer::forward(Held held)
{
    // The continuations hold the promise and not this object, so a result still reaches its caller
    // after the recognizer is gone.
    std::shared_ptr<QPromise<TranscriptionResult>> promise = held.promise;
    m_real->transcribe(std::move(held.samples), held.language, held.prompt)
        .then([promise](const TranscriptionResult &result) {
            promise->addResult(result);
            promise->finish();
        })
        .onCanceled([promise] {
            promise->future().cancel();
            promise->finish();
        });
}

} // namespace ph::speech

#include "moc_PendingModelRecognizer.cpp"
