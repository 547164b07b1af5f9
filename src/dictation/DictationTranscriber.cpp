#include "dictation/DictationTranscriber.h"

#include "core/Log.h"
#include "dictation/DictationInterfaces.h"

#include <QTextBoundaryFinder>

namespace ph::dictation {

qsizetype characterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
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

QString failureText(const TranscriptionFailure &failure)
{
    if (failure.cloud)
        return errorSentence(failure.provider, *failure.cloud);
    return QStringLiteral("No speech model - take not kept");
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
    Log::dictation().info(QStringLiteral("Action mode requested (%1 chars) but the Actions layer is not lifted yet — "
                                         "see DictationActionHandling. No action taken.")
                              .arg(characterCount(instruction)));
    return false;
}

} // namespace ph::dictation
