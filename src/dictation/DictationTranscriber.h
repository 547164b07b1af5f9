#pragma once

#include "core/Expected.h"
#include "dictation/DictationInterfaces.h"
#include "dictation/DictationSettings.h"
#include "dictation/TranscriptionService.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <optional>

namespace ph::dictation {

// The number of characters (grapheme clusters) of a text: what the log says
// of a transcript instead of its words.
qsizetype characterCount(const QString &text);

// Why a dictation's transcription failed: the cloud service's error, or the
// on-device engine could not be had (no speech model, or it did not load).
struct TranscriptionFailure
{
    APIProvider provider = APIProvider::Local;
    std::optional<TranscriptionService::Error> cloud; // none: on-device
    QString description; // on-device: for the log; never transcript text

    static TranscriptionFailure onDevice(QString description)
    {
        return {APIProvider::Local, std::nullopt, std::move(description)};
    }
    static TranscriptionFailure service(APIProvider provider, TranscriptionService::Error error)
    {
        return {provider, error, {}};
    }
    // For the log: the cloud case ("http(502)") or the engine's reason.
    QString describe() const;
};

// The sentence the heads-up display shows for a failure: the provider's own
// sentence for a cloud error, "Speech model unavailable" on the device.
QString failureText(const TranscriptionFailure &failure);

// The final text of one dictation and whether it is an action-mode
// instruction rather than text to insert.
struct TranscriptOutcome
{
    QString text;
    bool isAction = false;
};

using TranscriptResult = Expected<TranscriptOutcome, TranscriptionFailure>;

// The transcription routes as the coordinator sees them: whether the stored
// provider can be used at all (checked at each start, without waiting for
// the key store), and a take's WAV to its final text.
class DictationTranscriber
{
public:
    virtual ~DictationTranscriber() = default;
    virtual bool hasRoute(APIProvider provider) const = 0;
    virtual QFuture<TranscriptResult> transcribe(const QByteArray &wav, const DictationTarget &target) = 0;
};

} // namespace ph::dictation
