#pragma once

// A capture's text cut into overlapping chunks for sentence embedding: units
// end after a line break, after a sentence's full stop, exclamation or
// question mark followed by white space, or at the chunk size; a chunk is as
// many whole units as fit, and the next repeats the last units that fit in
// the overlap. Lengths count user-perceived characters. Pure; any thread.

#include <QList>
#include <QString>

namespace ph::workmemory::WorkMemoryChunk {

inline constexpr int kMaxCharacters = 400;
inline constexpr int kMaxOverlap = 60;
inline constexpr int kMaxChunks = 48;

struct Chunk
{
    qint64 start = 0; // characters into the text
    qint64 count = 0;
    QString text;
    friend bool operator==(const Chunk &, const Chunk &) = default;
};

QList<Chunk> chunk(const QString &text, int maxCharacters = kMaxCharacters, int maxOverlap = kMaxOverlap,
                   int maxChunks = kMaxChunks);

} // namespace ph::workmemory::WorkMemoryChunk
