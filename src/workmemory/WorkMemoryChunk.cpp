#include "workmemory/WorkMemoryChunk.h"

#include "workmemory/WorkMemoryText.h"

#include <QChar>

#include <vector>

namespace ph::workmemory::WorkMemoryChunk {

namespace {

char32_t firstScalar(const QString &text, qsizetype at)
{
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[at], text[at + 1]);
    return text[at].unicode();
}

bool isLineBreak(char32_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

struct Unit
{
    qsizetype start; // characters
    qsizetype end;
};

} // namespace

QList<Chunk> chunk(const QString &text, int maxCharacters, int maxOverlap, int maxChunks)
{
    const std::vector<qsizetype> bounds = graphemeBoundaries(text);
    const qsizetype n = qsizetype(bounds.size()) - 1;
    if (n <= 0 || maxCharacters <= 0 || maxChunks <= 0)
        return {};
    const auto single = [&](qsizetype i, char16_t c) {
        return bounds[size_t(i + 1)] - bounds[size_t(i)] == 1 && text[bounds[size_t(i)]] == c;
    };
    std::vector<Unit> units;
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = firstScalar(text, bounds[size_t(i)]);
        bool ends = isLineBreak(c);
        if (!ends && (single(i, u'.') || single(i, u'!') || single(i, u'?')))
            ends = i + 1 == n || QChar::isSpace(firstScalar(text, bounds[size_t(i + 1)]));
        if (!ends && i + 1 - start >= maxCharacters)
            ends = true;
        if (ends || i + 1 == n) {
            units.push_back({start, i + 1});
            start = i + 1;
        }
    }
    const auto length = [&](size_t u) {
        return units[u].end - units[u].start;
    };
    QList<Chunk> chunks;
    size_t first = 0;
    while (true) {
        size_t last = first;
        qsizetype total = length(first);
        while (last + 1 < units.size() && total + length(last + 1) <= maxCharacters) {
            ++last;
            total += length(last);
        }
        const qsizetype from = units[first].start;
        const qsizetype to = units[last].end;
        chunks.append({from, to - from, text.sliced(bounds[size_t(from)], bounds[size_t(to)] - bounds[size_t(from)])});
        if (last + 1 == units.size() || chunks.size() >= maxChunks)
            break;
        size_t next = last + 1;
        qsizetype overlap = 0;
        for (size_t u = last; u > first; --u) {
            if (overlap + length(u) > maxOverlap)
                break;
            overlap += length(u);
            next = u;
        }
        first = next;
    }
    return chunks;
}

} // namespace ph::workmemory::WorkMemoryChunk
