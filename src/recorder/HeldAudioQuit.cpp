/*
 * Puts what a quit would lose into words, as a question beforehand or as a log entry once the quit
 * goes ahead. Both functions read the same figure from the coordinator and stop when it is zero or
 * less; only the question has the coordinator try to write the audio first.
 */
#include "recorder/HeldAudioQuit.h"

#include "core/Diagnostics.h"
#include "recorder/AudioLengthText.h"
#include "recorder/OrvoTranscriptionCoordinator.h"

#include <QDir>
#include <QLoggingCategory>

#include <algorithm>

namespace ph::recorder {

namespace {

Q_LOGGING_CATEGORY(lcHeldAudioQuit, "com.Tarnwick.Mirel.recorder.HeldAudioQuit", QtInfoMsg)

// What would be lost, never said as less than it is: whole seconds, rounded up.
QString heldLength(qint64 ms)
{
    // 1 ms gives (1 + 999) / 1000 = 1, and 1001 ms gives 2.
    return audioLengthText(std::max<qint64>(1, (ms + 999) / 1000));
}

} // namespace

std::optional<HeldAudioQuestion> heldAudioQuitQuestion(OrvoTranscriptionCoordinator &coordinator)
{
    // Comes before the reading, so the question counts only what is left after the attempt.
    coordinator.retryAudioAwaitingRoom();
    const qint64 held = coordinator.audioAwaitingRoomMs();
    if (held <= 0)
        return std::nullopt;
    qCInfo(lcHeldAudioQuit).noquote() << QStringLiteral("ORVO a quit would lose %1 of audio").arg(heldLength(held));
    // Both values go into one arg call, so a folder name that contains "%2" is not itself filled
    // in.
    return HeldAudioQuestion {
        QStringLiteral("Quit and lose the recording's audio?"),
        QStringLiteral("The disk that holds %1 is full: %2 of the recording's audio waits in memory for room there. "
                       "If you quit now, what does not fit on the disk is lost. Free some space on it while this "
                       "stays open: the audio is written, then Parleyhound quits. Or keep Parleyhound open and quit "
                       "once there is room.")
            .arg(QDir::toNativeSeparators(coordinator.workingAudioFolder()), heldLength(held))};
}

void noteQuitWithHeldAudio(const OrvoTranscriptionCoordinator &coordinator)
{
    const qint64 held = coordinator.audioAwaitingRoomMs();
    if (held <= 0)
        return;
    const QString line = QStringLiteral("ORVO quitting with %1 ms of audio waiting for room — what the disk still "
                                        "takes is written, the rest let go")
                             .arg(held);
    qCWarning(lcHeldAudioQuit).noquote() << line;
    orvoDiagnosticsLog(QStringLiteral("capture"), line);
}

} // namespace ph::recorder
