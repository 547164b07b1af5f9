#pragma once

// Answer text as a flat list of blocks (fenced code, paragraphs, list items),
// split afresh from the whole text on every update. Ids are positions, so
// while text is only appended every block but the last keeps its id, kind and
// text: a view keyed by id redraws only its last row. While an answer still
// streams, its last block is cut back to the longest prefix that leaves no
// inline markup open, so a half-received "**bold" or "[link](" never shows.
// Pure functions; any thread.

#include <QList>
#include <QString>

#include <optional>

namespace ph::chat {

namespace StreamingMarkdownBuffer {

struct Block
{
    enum class Kind { Code, Paragraph, ListItem };

    qint64 id = 0;
    Kind kind = Kind::Paragraph;
    QString text;
    // Code blocks only: the word after the opening fence, and whether a
    // closing fence was found.
    std::optional<QString> language;
    bool closed = false;

    friend bool operator==(const Block &a, const Block &b)
    {
        if (a.id != b.id || a.kind != b.kind || a.text != b.text)
            return false;
        return a.kind != Kind::Code || (a.language == b.language && a.closed == b.closed);
    }
};

// The blocks of the whole text.
QList<Block> parse(QStringView text);
// `parse`, except that while the text is not final a last paragraph or list
// item holds only its stable prefix (it may become empty).
QList<Block> parseStreaming(QStringView text, bool isFinal);
// The longest prefix of `text` in which no code span, emphasis, strong
// emphasis, underscore or link is left open; nothing after a run of two or
// more backticks.
QString stablePrefix(QStringView text);
// Whether an already trimmed line is a list item ("- a", "* a", "+ a", "12. a").
bool isListItem(QStringView trimmedLine);

} // namespace StreamingMarkdownBuffer

} // namespace ph::chat
