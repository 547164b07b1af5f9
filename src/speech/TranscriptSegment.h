#pragma once

#include <QString>
#include <QUuid>

namespace ph::speech {

// One recognised stretch of speech, timed in milliseconds from the first
// sample of the call.
struct TranscriptSegment
{
    QUuid id;
    QString text; // trimmed of spaces and tabs at both ends; never empty
    qint64 startMs = 0;
    qint64 endMs = 0;

    bool operator==(const TranscriptSegment &) const = default;
};

} // namespace ph::speech
