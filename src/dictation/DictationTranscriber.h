#pragma once

#include "core/Expected.h"
#include "dictation/DictationInterfaces.h"
#include "dictation/DictationSettings.h"
#include "dictation/TranscriptionService.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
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
    // Whether the take's audio is worth keeping for a later transcription:
    // every failure but the service's finding that nobody spoke.
    bool keepsTake() const;
};

// The sentence the heads-up display shows for a failure: the provider's own
// sentence for a cloud error, "No speech model" on the device, and whether
// the take was kept for a later transcription.
QString failureText(const TranscriptionFailure &failure, bool kept);

// The final text of one dictation and whether it is an action-mode
// instruction rather than text to insert. An instruction also carries the
// whole take as text (its trigger word included), inserted when no action
// can be taken.
struct TranscriptOutcome
{
    QString text;
    bool isAction = false;
    QString asText;
};

using TranscriptResult = Expected<TranscriptOutcome, TranscriptionFailure>;

// The transcription routes as the coordinator sees them: whether the stored
// provider can be used at all (checked at each start, without waiting for
// the key store), and a take's WAV to its final text.
class DictationTranscriber
{
public:
    using NoteHandler = std::function<void(const QString &note)>;

    virtual ~DictationTranscriber() = default;
    virtual bool hasRoute(APIProvider provider) const = 0;
    virtual QFuture<TranscriptResult> transcribe(const QByteArray &wav, const DictationTarget &target) = 0;

    // Told, during transcribe(), what a take waits for that the user should
    // know of ("Waiting for the speech model…"); none: nobody is told.
    void setNoteHandler(NoteHandler handler) { m_onNote = std::move(handler); }

protected:
    void note(const QString &text) const
    {
        if (m_onNote)
            m_onNote(text);
    }

private:
    NoteHandler m_onNote;
};

} // namespace ph::dictation
