/*
 * Splits answer text in two passes: the text is cut at line feeds into views, then the lines are
 * walked once, with paragraph lines gathered in a Splitter until a blank line, a list item or a
 * fence flushes them. The streaming variant runs the same split and then passes a last block that
 * is not code through a single scan of its inline markers. The views point into the caller's text,
 * which must outlive the call; the returned blocks own their strings. Nothing is kept between
 * calls.
 */
#include "chat/StreamingMarkdownBuffer.h"

#include <QTextBoundaryFinder>

namespace ph::chat::StreamingMarkdownBuffer {

namespace {

// Horizontal white space only: not line breaks, not carriage returns.
bool isLineSpace(QChar c)
{
    // A tab is a control character to Unicode, not a space separator, so it needs its own test; a
    // no-break space passes the category test.
    return c == u'\t' || (c != u'\r' && c != u'\n' && c.category() == QChar::Separator_Space);
}

QStringView trimmedLine(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isLineSpace(line.at(begin)))
        ++begin;
    while (end > begin && isLineSpace(line.at(end - 1)))
        --end;
    return line.mid(begin, end - begin);
}

// Lines of the open paragraph wait in `pending`. It must be flushed before another block is
// appended, or blocks would come out of text order and take the wrong ids.
struct Splitter
{
    QList<Block> result;
    QList<QStringView> pending;

    void append(Block::Kind kind, QString text)
    {
        Block block;
        // Read before the append, so the id equals the index the block is about to take.
        block.id = result.size();
        block.kind = kind;
        block.text = std::move(text);
        result.append(std::move(block));
    }

    void flushParagraph()
    {
        if (pending.isEmpty())
            return;
        QString joined;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            if (i > 0)
                joined += u'\n';
            joined += pending.at(i);
        }
        pending.clear();
        // trimmed() also strips carriage returns, which trimmedLine() leaves, so a pending "\r" on
        // its own ends up empty and yields no block.
        joined = joined.trimmed();
        if (!joined.isEmpty())
            append(Block::Kind::Paragraph, std::move(joined));
    }
};

} // namespace

bool isListItem(QStringView line)
{
    // The space is required: "**bold**" and "-5" stay paragraph text.
    if (line.size() >= 2 && (line.at(0) == u'-' || line.at(0) == u'*' || line.at(0) == u'+') && line.at(1) == u' ')
        return true;
    // In "12. a" the dot is at 2 and the number is "12". "3.5 m" fails because a 5 follows the
    // dot, and a missing or leading dot fails at once.
    const qsizetype dot = line.indexOf(u'.');
    if (dot <= 0 || dot + 1 >= line.size() || line.at(dot + 1) != u' ')
        return false;
    const QStringView number = line.first(dot);
    for (qsizetype i = 0; i < number.size(); ++i) {
        // Number characters beyond the basic plane take two UTF-16 units and must be joined before
        // their category can be tested.
        if (number.at(i).isHighSurrogate() && i + 1 < number.size()) {
            if (!QChar::isNumber(QChar::surrogateToUcs4(number.at(i), number.at(i + 1))))
                return false;
            ++i;
            continue;
        }
        if (!number.at(i).isNumber())
            return false;
    }
    return true;
}

QList<Block> parse(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype feed = text.indexOf(u'\n', start);
        if (feed < 0) {
            // The rest after the last feed counts as a line even when empty, so "a\n" gives "a"
            // and "".
            lines.append(text.mid(start));
            break;
        }
        lines.append(text.mid(start, feed - start));
        start = feed + 1;
    }

    Splitter splitter;
    const QStringView fence = u"```";
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QStringView trimmed = trimmedLine(lines.at(index));
        if (trimmed.startsWith(fence)) {
            splitter.flushParagraph();
            const QStringView word = trimmedLine(trimmed.mid(3));
            Block block;
            block.id = splitter.result.size();
            block.kind = Block::Kind::Code;
            if (!word.isEmpty())
                block.language = word.toString();
            qsizetype line = index + 1;
            QStringList code;
            for (; line < lines.size(); ++line) {
                // The whole trimmed line must equal the fence, so "```cpp" inside a block stays
                // code. Code lines are stored untrimmed to keep their indentation.
                if (trimmedLine(lines.at(line)) == fence) {
                    block.closed = true;
                    break;
                }
                code.append(lines.at(line).toString());
            }
            block.text = code.join(u'\n');
            splitter.result.append(std::move(block));
            // The loop's own increment then steps past the fence. An unclosed block has taken all
            // remaining lines, so the loop ends.
            index = line; // the closing fence, or past the end
            continue;
        }
        if (isListItem(trimmed)) {
            splitter.flushParagraph();
            splitter.append(Block::Kind::ListItem, trimmed.toString());
        } else if (!trimmed.isEmpty()) {
            // The untrimmed line is kept; the trimmed view serves to classify it.
            splitter.pending.append(lines.at(index));
        } else {
            splitter.flushParagraph();
        }
    }
    splitter.flushParagraph();
    return splitter.result;
}

QList<Block> parseStreaming(QStringView text, bool isFinal)
{
    QList<Block> blocks = parse(text);
    // Code is exempt because backticks and asterisks in it are not markup. A block cut to nothing
    // stays in the list, so ids do not shift.
    if (!isFinal && !blocks.isEmpty() && blocks.last().kind != Block::Kind::Code)
        blocks.last().text = stablePrefix(blocks.last().text);
    return blocks;
}

// Scans once, toggling a flag per marker, and moves `stableEnd` forward when no flag is set. For
// "a **b" it stops at 2, giving "a "; once "**" closes the word, the prefix reaches past it.
QString stablePrefix(QStringView text)
{
    bool codeSpan = false;
    bool strong = false;
    bool emphasis = false;
    bool underscore = false;
    bool link = false;
    bool fenceSeen = false;
    qsizetype stableEnd = 0;

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    // The start of the user-perceived character after the one at `at`.
    const auto nextCharacter = [&](qsizetype at) {
        // Stepping by grapheme keeps a cut from splitting a surrogate pair or a letter from its
        // combining accent.
        finder.setPosition(at);
        const qsizetype next = finder.toNextBoundary();
        return next < 0 ? text.size() : next;
    };

    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size) {
        const QChar c = text.at(at);
        if (c == u'`') {
            qsizetype run = at;
            while (run < size && text.at(run) == u'`')
                ++run;
            // `fenceSeen` is not reset, so the prefix ends before the run: "ab``c" gives "ab".
            if (run - at >= 2)
                fenceSeen = true;
            else
                codeSpan = !codeSpan;
            at = run;
        } else if (codeSpan) {
            at = nextCharacter(at);
        } else if (c == u'*') {
            // The double marker is tested first; otherwise "**" would open and close emphasis and
            // count as nothing.
            if (at + 1 < size && text.at(at + 1) == u'*') {
                strong = !strong;
                at += 2;
            } else {
                emphasis = !emphasis;
                at += 1;
            }
        } else if (c == u'_') {
            underscore = !underscore;
            at += 1;
        } else if (c == u'[') {
            link = true;
            at += 1;
        } else if (c == u']' && link) {
            // A "]" at the very end keeps the link open, since "(" may arrive next.
            if (at + 1 >= size) {
                at += 1;
            } else if (text.at(at + 1) == u'(') {
                const qsizetype close = text.indexOf(u')', at + 2);
                if (close >= 0) {
                    link = false;
                    // Jumps over the address, so an underscore in it does not toggle a flag.
                    at = close + 1;
                } else {
                    at += 1;
                }
            } else {
                link = false;
                at += 1;
            }
        } else {
            at = nextCharacter(at);
        }
        if (!codeSpan && !strong && !emphasis && !underscore && !link && !fenceSeen)
            stableEnd = at;
    }
    return text.first(stableEnd).toString();
}

} // namespace ph::chat::StreamingMarkdownBuffer
