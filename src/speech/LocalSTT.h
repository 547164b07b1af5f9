#pragma once

#include "core/Expected.h"
#include "speech/SpeechRecognizer.h"
#include "speech/TranscriptSegment.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;
struct whisper_context;
struct whisper_full_params;

namespace ph::speech {

// Why a speech model could not be loaded.
enum class LocalSTTError {
    ModelNotFound, // no file at the path
    CouldNotInitializeContext, // whisper refused the file: damaged or not a speech model
    // Set aside before whisper read it (OrvoModelManager::loader): its
    // checksum differs from the published model's, and
    Damaged, // it is no speech model file (cut short, overwritten)
    NotTheExpectedModel, // it looks like a speech model, but not the one pinned
};

// The sentence shown after "Couldn't load model: ".
QString localSTTErrorText(LocalSTTError error);

// Set once any whisper model has been loaded in this process; never cleared.
bool whisperContextLoaded();

// Speech-to-text on the device with whisper.cpp: one loaded model and one
// worker thread, on which every transcription of this instance runs in the
// order of the calls, so one model never decodes two buffers at once.
// Different instances decode in parallel.
class LocalSTT : public SpeechRecognizer
{
public:
    // Adjusts the decoding parameters after the standard ones are set (tests
    // and benchmarks turn the temperature fallback off with it).
    using ParameterHook = std::function<void(whisper_full_params &)>;

    using LoadResult = Expected<std::shared_ptr<LocalSTT>, LocalSTTError>;

    // Loads the model on the calling thread (it blocks for the file's read).
    static LoadResult load(const QString &modelPath);
    // Loads the model on a pool thread; the future completes with the result.
    static QFuture<LoadResult> loadInBackground(const QString &modelPath);
    // `loadInBackground` as a recognizer loader.
    static RecognizerLoader loader();

    ~LocalSTT() override;
    LocalSTT(const LocalSTT &) = delete;
    LocalSTT &operator=(const LocalSTT &) = delete;

    // 16 kHz mono samples into segments, in whisper's order, on this
    // instance's worker thread. A failed decode is an error and leaves the
    // instance usable. `prompt`, when present and not empty, primes every
    // decoding window of the call.
    QFuture<TranscriptionResult> transcribe(std::vector<float> samples, const QString &language,
                                            const std::optional<QString> &prompt) override;
    void cancelCurrent() override;
    // Also run by the destructor, so the model is freed only once its worker
    // (and whisper's compute threads) are idle.
    void shutDown() override;

    void setParameterHook(ParameterHook hook);

    // The decoding threads for a machine with `processors` processors: two
    // left free, at least 1, at most 8.
    static int threadCount(int processors);
    // The decoding parameters of one call. `language` and `prompt` must outlive
    // their use.
    static whisper_full_params decodeParameters(int threads, const char *language, const char *prompt);
    // One whisper segment (times in 10 ms units) as a segment; none when its
    // text is blank.
    static std::optional<TranscriptSegment> makeSegment(const char *text, qint64 t0, qint64 t1);

private:
    class Worker;
    explicit LocalSTT(whisper_context *context);
    // Nothing when the decode was given up.
    std::optional<TranscriptionResult> run(const std::vector<float> &samples, const QString &language,
                                           const std::optional<QString> &prompt);

    whisper_context *m_context;
    std::atomic<bool> m_closed {false};
    // Raised by cancelCurrent: a decode that began under an earlier value stops.
    std::atomic<quint64> m_cancelGeneration {0};
    std::atomic<QThread *> m_workerThread {nullptr};
    std::unique_ptr<Worker> m_worker;
    ParameterHook m_hook;
};

} // namespace ph::speech
