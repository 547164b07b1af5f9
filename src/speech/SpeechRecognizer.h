#pragma once

#include "core/Expected.h"
#include "speech/TranscriptSegment.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ph::speech {

enum class LocalSTTError;

// Why a transcription gave no text. A call that succeeds with no segments
// heard no speech; a failed one says so here.
enum class TranscriptionError {
    DecodeFailed, // the decoder failed on the audio (it stays usable)
    GivenUp, // it took far longer than the audio, or the application closed
    NoModel, // no speech model could be loaded
};

// The sentence for a log line or a status.
QString transcriptionErrorText(TranscriptionError error);

// The segments heard (none: no speech), or why there are none.
using TranscriptionResult = Expected<QList<TranscriptSegment>, TranscriptionError>;

// What turns 16 kHz mono samples into timed text: whisper.cpp in the app
// (`LocalSTT`), a script of known texts in tests. Calls of one recognizer
// complete in the order they were made.
class SpeechRecognizer
{
public:
    virtual ~SpeechRecognizer() = default;

    // `prompt`, when present and not empty, primes the decoding. The future
    // completes once with the result; callers continue it on an object of
    // theirs (`.then(context, …)`), which skips the result once the object is
    // gone. A call that is given up (below) completes canceled.
    virtual QFuture<TranscriptionResult> transcribe(std::vector<float> samples, const QString &language,
                                                    const std::optional<QString> &prompt)
        = 0;

    // Gives up the call being decoded now, if any: it stops at its next step
    // and completes canceled; the calls after it go on.
    virtual void cancelCurrent() { }

    // Ends the recognizer's work for good: the call being decoded stops at
    // its next step, every call not yet done and every later one completes
    // canceled. Returns once no decode runs any more (from the main thread,
    // never from a completion of this recognizer's).
    virtual void shutDown() { }
};

using RecognizerLoadResult = Expected<std::shared_ptr<SpeechRecognizer>, LocalSTTError>;

// Loads a recognizer for a model file off the calling thread. The app loads
// whisper models (`LocalSTT::loadInBackground`); tests hand in a scripted one.
using RecognizerLoader = std::function<QFuture<RecognizerLoadResult>(const QString &modelPath)>;

} // namespace ph::speech
