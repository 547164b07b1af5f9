#include "dictation/DictationTranscriber.h"

#include "core/Log.h"
#include "dictation/DictationInterfaces.h"

#include <QTextBoundaryFinder>

namespace ph::dictation {

qsizetype characterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // The finder starts at position 0, so each successful step passes one whole cluster: "e" plus
    // a combining accent is two QChars but counts as 1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString TranscriptionFailure::describe() const
{
    return cloud ? cloud->describe() : description;
}

bool TranscriptionFailure::keepsTake() const
{
    // An on-device failure has no cloud error, and the short circuit keeps that empty optional
    // from being read.
    return !cloud || cloud->kind != TranscriptionService::Error::Kind::NoSpeech;
}

QString failureText(const TranscriptionFailure &failure, bool kept)
{
    // This must come first: only a cloud failure can refuse to be kept, so the optional is set
    // here, and `kept` plays no part.
    if (!failure.keepsTake())
        return errorSentence(failure.provider, *failure.cloud);
    if (!failure.cloud)
        return kept ? QStringLiteral("No speech model yet - take kept")
                    : QStringLiteral("No speech model - take not kept");
    // First, so that the one-line pill never elides it.
    return (kept ? QStringLiteral("Take kept - ") : QStringLiteral("Take not kept - "))
        + errorSentence(failure.provider, *failure.cloud);
}

QString UnavailableHotkeySource::displayName(quint32 keyCode, quint32 modifiers) const
{
    Q_UNUSED(modifiers);
    // The stored code of the default key.
    if (keyCode == 96)
        return QStringLiteral("F5");
    return QStringLiteral("key %1").arg(keyCode);
}

bool UnavailableDictationActions::handle(const QString &instruction, APIProvider, LLMCleanupModel)
{
    // Logs the instruction's length, not its words; false reports that no action was taken.
    Log::dictation().info(QStringLiteral("Action mode requested (%1 chars) but the Actions layer is not lifted yet — "
                                         "see DictationActionHandling. No action taken.")
                              .arg(characterCount(instruction)));
    return false;
}

} // namespace ph::dictation
