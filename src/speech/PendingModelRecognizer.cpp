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
    connect(&models, &OrvoModelManager::upgradeFinished, this, &PendingModelRecognizer::tryLoad);
    connect(&models, &OrvoModelManager::hasModelChanged, this, &PendingModelRecognizer::tryLoad);
}

PendingModelRecognizer::~PendingModelRecognizer()
{
    // Windows still held when the recording is dropped are given up: their
    // audio is what remains of them.
    releaseHeld();
}

void PendingModelRecognizer::releaseHeld()
{
    for (Held &held : std::exchange(m_held, {})) {
        held.promise->future().cancel();
        held.promise->finish();
    }
}

void PendingModelRecognizer::cancelCurrent()
{
    if (m_real)
        m_real->cancelCurrent();
}

void PendingModelRecognizer::shutDown()
{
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
    Held held {std::move(samples), language, prompt, promise};
    if (m_shutDown) {
        future.cancel();
        promise->finish();
    } else if (m_real && m_held.empty()) {
        forward(std::move(held));
    } else {
        m_held.push_back(std::move(held));
        qCInfo(lcPending, "window held for the speech model (%d waiting)", heldCount());
        tryLoad();
    }
    return future;
}

void PendingModelRecognizer::tryLoad()
{
    if (m_real || m_loading || m_shutDown || !m_models)
        return;
    const std::optional<QString> path = m_models->activeModelPath();
    if (!path)
        return;
    m_loading = true;
    m_loader(*path).then(this, [this](const RecognizerLoadResult &result) {
        m_loading = false;
        if (m_shutDown) {
            if (result)
                result.value()->shutDown();
            return;
        }
        if (!result) {
            qCWarning(lcPending, "the downloaded speech model did not load; windows stay held");
            return;
        }
        m_real = result.value();
        qCInfo(lcPending, "speech model ready: %d held windows handed on", heldCount());
        // A window's result can end the recording, and with it the last
        // reference to this recognizer: stop as soon as it is gone.
        const QPointer<PendingModelRecognizer> self(this);
        while (!m_held.empty()) {
            Held held = std::move(m_held.front());
            m_held.pop_front();
            forward(std::move(held));
            if (!self)
                return;
        }
        emit recognizerReady();
    });
}

void PendingModelRecognizer::forward(Held held)
{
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
