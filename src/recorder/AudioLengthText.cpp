#include "recorder/AudioLengthText.h"

namespace ph::recorder {

QString audioLengthText(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

} // namespace ph::recorder
