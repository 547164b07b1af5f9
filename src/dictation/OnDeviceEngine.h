#pragma once

#include "core/Expected.h"
#include "speech/SpeechRecognizer.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ph::speech {
class OrvoModelManager;
}

namespace ph::dictation {

// Why the on-device route could not transcribe: no model in place, or the
// model could not be loaded. `description` is for the log.
struct OnDeviceError
{
    QString description;
};

// 16-bit little-endian samples as floats in [-1, 1): an odd last byte is
// ignored, fewer than 2 bytes give none.
std::vector<float> pcm16ToFloat(const QByteArray &pcm);

// Dictation's on-device speech: the recording engine's recognizer loader over
// the process's one model manager, so dictation never keeps a second model
// manager of its own. The engine is loaded and warmed (one second of
// silence) at the first on-device dictation and kept for the process; a
// dictation that asks while it loads waits for that load (never a second
// one), and a failed load is not kept, so the next dictation tries again.
// Without a model in place a dictation starts the download and waits for it:
// it is transcribed once the model arrives, or fails when the download does.
// Lives on the main thread.
class OnDeviceEngine : public QObject
{
    Q_OBJECT
public:
    using Engine = std::shared_ptr<speech::SpeechRecognizer>;
    using EngineResult = Expected<Engine, OnDeviceError>;
    using TextResult = Expected<QString, OnDeviceError>;

    // `loader` empty: the model manager's own loader.
    OnDeviceEngine(speech::OrvoModelManager &models, speech::RecognizerLoader loader = {}, QObject *parent = nullptr);
    ~OnDeviceEngine() override;

    // The cached engine, or the outcome of the load every waiter shares.
    void withEngine(std::function<void(const EngineResult &)> done);
    bool isLoaded() const { return m_engine != nullptr; }
    // A model file is in place (it may still have to be loaded).
    bool hasModel() const;
    bool isWaitingForModel() const { return m_waitingForModel; }
    int loadsStarted() const { return m_loads; }

    // The text of 16 kHz PCM bytes (no header) with the bias prompt (none
    // when empty): segments joined by single spaces and trimmed. No samples
    // give the empty text at once, without loading anything.
    QFuture<TextResult> transcribe(const QByteArray &pcm, const QString &prompt);

    // The process's engine for dictation, made on first use over the
    // application's model manager.
    static void installShared(OnDeviceEngine *engine);
    static OnDeviceEngine *shared();

private:
    void load(const QString &path);
    void modelDownloadEnded();
    void finishLoad(const EngineResult &result);

    speech::OrvoModelManager &m_models;
    speech::RecognizerLoader m_loader;
    Engine m_engine;
    bool m_loading = false;
    bool m_waitingForModel = false;
    int m_loads = 0;
    std::vector<std::function<void(const EngineResult &)>> m_waiters;
};

} // namespace ph::dictation
