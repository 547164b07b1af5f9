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

// What turns 16 kHz mono samples into timed text: whisper.cpp in the app
// (`LocalSTT`), a script of known texts in tests. Calls of one recognizer
// complete in the order they were made.
class SpeechRecognizer
{
public:
    virtual ~SpeechRecognizer() = default;

    // `prompt`, when present and not empty, primes the decoding.
    virtual QFuture<QList<TranscriptSegment>> transcribe(std::vector<float> samples, const QString &language,
                                                         const std::optional<QString> &prompt)
        = 0;
};

using RecognizerLoadResult = Expected<std::shared_ptr<SpeechRecognizer>, LocalSTTError>;

// Loads a recognizer for a model file off the calling thread. The app loads
// whisper models (`LocalSTT::loadInBackground`); tests hand in a scripted one.
using RecognizerLoader = std::function<QFuture<RecognizerLoadResult>(const QString &modelPath)>;

} // namespace ph::speech
