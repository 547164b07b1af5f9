#pragma once

#include "speech/SpeechRecognizer.h"

#include <QObject>
#include <QPointer>
#include <QPromise>

#include <deque>
#include <memory>

namespace ph::speech {

class OrvoModelManager;

// Stands in for the recognizer of a recording started while its model is
// still being downloaded: the windows are held in the order they come and
// handed to the real recognizer once the model is in place and loaded, so
// the recording loses nothing. A failed download keeps them waiting for the
// retry. Lives on the GUI thread.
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

    // Windows still held for the model.
    int heldCount() const { return int(m_held.size()); }
    bool hasRecognizer() const { return m_real != nullptr; }

signals:
    // The model is loaded; held windows have been handed on.
    void recognizerReady();

private:
    struct Held
    {
        std::vector<float> samples;
        QString language;
        std::optional<QString> prompt;
        std::shared_ptr<QPromise<TranscriptionResult>> promise;
    };
    void tryLoad();
    void forward(Held held);
    void releaseHeld();

    QPointer<OrvoModelManager> m_models;
    RecognizerLoader m_loader;
    std::shared_ptr<SpeechRecognizer> m_real;
    std::deque<Held> m_held;
    bool m_loading = false;
    bool m_shutDown = false;
};

} // namespace ph::speech
