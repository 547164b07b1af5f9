#pragma once

// The bound on how deeply JSON may nest, for every JSON the application reads
// from disk or the network. The parsers behind `ph::json::parse` and every
// reader of ours that walks a parsed value recurse once per level, so a
// document nested 100,000 deep (a damaged settings file, a hostile reply)
// would exhaust the stack. Text past the bound is refused before it is
// parsed; readers that recurse over an already parsed value can rely on it.
//
// Header only and free of the rest of core, so the platform layer (the
// settings file) shares it.

#include <QByteArrayView>

namespace ph::json {

// Far beyond any record the backend sends or a file we write (under 20).
inline constexpr int kMaxDepth = 128;

// Whether `text` opens more than `maxDepth` arrays or objects inside each
// other. Brackets inside strings do not count; the text need not be valid
// JSON (a parser refuses what is not). One pass, no recursion.
inline bool nestsDeeperThan(QByteArrayView text, int maxDepth = kMaxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return true;
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default: break;
        }
    }
    return false;
}

} // namespace ph::json
