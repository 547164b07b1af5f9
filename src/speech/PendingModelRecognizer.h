#pragma once

#include "speech/LocalSTT.h"
#include "speech/SpeechRecognizer.h"

#include <QObject>
#include <QPointer>
#include <QPromise>

#include <deque>
#include <memory>

namespace ph::speech {

class OrvoModelManager;

// Stands in for the recognizer of a recording, so that the recording never
// waits for its speech model: the windows are held in the order they come
// and handed to the real recognizer once the model is in place (it may still
// be downloading) and loaded and warmed, so the recording loses nothing. A
// failed download keeps them waiting for the retry. A model that does not
// load gives them up as NoModel (their audio is what remains of them; they
// are transcribed from it later), and so every later window, until the
// model manager has news of a model. Windows may wait, too, for the prompt
// that primes them (awaitPrompt): they go on once it is settled and the model
// is loaded, primed with it. Lives on the GUI thread.
class PendingModelRecognizer
    : public QObject
    , public SpeechRecognizer
{
    Q_OBJECT
public:
    PendingModelRecognizer(OrvoModelManager &models, RecognizerLoader loader, QObject *parent = nullptr);
    ~PendingModelRecognizer() override;

    QFuture<TranscriptionResult> transcribe(std::vector<float> samples, const QString &language,
                                            const std::optional<QString> &prompt) override;
    void cancelCurrent() override;
    // Held windows are given up (canceled), and nothing is held or loaded
    // after.
    void shutDown() override;

    // Loads the model in place now, not at the first window.
    void load() { tryLoad(); }

    // Windows are held until settlePrompt, whatever the model does.
    void awaitPrompt() { m_awaitingPrompt = true; }
    // The prompt is known (nullopt: none): it primes the windows held for it,
    // in place of the one they came with, and they are handed on once the
    // model is loaded.
    void settlePrompt(std::optional<QString> prompt);
    bool awaitsPrompt() const { return m_awaitingPrompt; }

    // Windows still held for the model.
    int heldCount() const { return int(m_held.size()); }
    bool hasRecognizer() const { return m_real != nullptr; }
    // The model is loaded and the prompt settled: windows go on as they come.
    bool isReady() const { return m_real && !m_awaitingPrompt; }
    // The last load failed and no model has come since.
    bool loadFailed() const { return m_failed; }

signals:
    // The real recognizer is loaded (it is warmed and handed the held
    // windows next).
    void recognizerLoaded(std::shared_ptr<ph::speech::SpeechRecognizer> recognizer);
    // The model is loaded and the prompt settled; held windows have been
    // handed on.
    void recognizerReady();
    // The model did not load; held windows have been given up.
    void modelFailed(ph::speech::LocalSTTError error);

private:
    struct Held
    {
        std::vector<float> samples;
        QString language;
        std::optional<QString> prompt;
        std::shared_ptr<QPromise<TranscriptionResult>> promise;
        bool awaitsPrompt = false; // came before the prompt was settled
    };
    void tryLoad();
    void handOnHeld();
    void modelChanged();
    void forward(Held held);
    void releaseHeld();
    void failHeld();

    QPointer<OrvoModelManager> m_models;
    RecognizerLoader m_loader;
    std::shared_ptr<SpeechRecognizer> m_real;
    std::deque<Held> m_held;
    bool m_loading = false;
    bool m_failed = false;
    bool m_shutDown = false;
    bool m_awaitingPrompt = false;
};

} // namespace ph::speech
