#include "recorder/AudioLengthText.h"

namespace ph::recorder {

QString audioLengthText(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

QString keptAudioText(qint64 keptSeconds, qint64 recordedSeconds)
{
    if (keptSeconds <= 0)
        return QStringLiteral("none of the recording's %1 of audio").arg(audioLengthText(recordedSeconds));
    return QStringLiteral("only the first %1 of the recording's %2 of audio")
        .arg(audioLengthText(keptSeconds), audioLengthText(recordedSeconds));
}

QString noTranscriptText(std::optional<qint64> fromSeconds)
{
    if (!fromSeconds)
        return QStringLiteral("What was said after that is in the transcript, made while the call went on.");
    if (*fromSeconds <= 0)
        return QStringLiteral("The call has no transcript.");
    return QStringLiteral("The call from %1 on has no transcript.").arg(audioLengthText(*fromSeconds));
}

} // namespace ph::recorder
