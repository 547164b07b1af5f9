/*
 * Cuts text into runs of code points and builds the recorder's word rules on that. forEachRun does
 * the scanning, and the two splitters differ only in the test they hand it. The check for too
 * little speech uses both splitters, while icuLiteral works alone, character by character.
 */
#include "recorder/TextRules.h"

#include <unicode/uchar.h>

namespace ph::recorder {

namespace {

// Calls `take(begin, end)` for each maximal run of code points that `inRun` accepts.
template<typename InRun, typename Take> void forEachRun(const QString &text, InRun inRun, Take take)
{
    // Start of the open run, or -1 between runs. Offsets count UTF-16 units and the end is
    // exclusive, so they fit QString::mid directly.
    qsizetype begin = -1;
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t code = text.at(i).unicode();
        qsizetype width = 1;
        // A surrogate pair is tested as one code point, so a letter outside the basic plane is not
        // split; a lone surrogate is tested by itself.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        if (inRun(code)) {
            if (begin < 0)
                begin = i;
        } else if (begin >= 0) {
            take(begin, i);
            begin = -1;
        }
        i += width;
    }
    // A run that reaches the end of the text has no following character to close it.
    if (begin >= 0)
        take(begin, text.size());
}

bool isWhiteSpace(char32_t code)
{
    return u_hasBinaryProperty(UChar32(code), UCHAR_WHITE_SPACE);
}

bool isLetterOrNumber(char32_t code)
{
    return QChar::isLetterOrNumber(code);
}

} // namespace

QStringList splitOnWhitespace(const QString &text)
{
    QStringList pieces;
    forEachRun(
        text, [](char32_t code) { return !isWhiteSpace(code); },
        [&](qsizetype begin, qsizetype end) { pieces.append(text.mid(begin, end - begin)); });
    return pieces;
}

QStringList splitWords(const QString &text)
{
    QStringList words;
    forEachRun(text, isLetterOrNumber,
               [&](qsizetype begin, qsizetype end) { words.append(text.mid(begin, end - begin)); });
    return words;
}

QString normalizedText(const QString &text)
{
    return splitOnWhitespace(text.toLower()).join(u' ');
}

std::optional<QString> insufficientTranscriptReason(qint64 durationSeconds, const QStringList &lines)
{
    constexpr qint64 kMinimumSeconds = 20;
    constexpr qint64 kMinimumWords = 12;
    // Length is judged first, so a short recording without lines is reported as too short. Exactly
    // 20 seconds passes.
    if (durationSeconds < kMinimumSeconds)
        return QStringLiteral("too short: %1s < %2s").arg(durationSeconds).arg(kMinimumSeconds);
    if (lines.isEmpty())
        return QStringLiteral("nothing was transcribed");
    qint64 words = 0;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        // A line wholly in brackets, such as "[music]", adds no words.
        if ((trimmed.startsWith(u'[') && trimmed.endsWith(u']'))
            || (trimmed.startsWith(u'(') && trimmed.endsWith(u')')))
            continue;
        for (const QString &piece : splitOnWhitespace(trimmed)) {
            // Counts pieces between white space that hold a letter or number. "Q3's plan - ok"
            // makes three, where splitWords alone would make four.
            if (!splitWords(piece).isEmpty())
                ++words;
        }
    }
    if (words >= kMinimumWords)
        return std::nullopt;
    return QStringLiteral("too little speech: %1 words < %2").arg(words).arg(kMinimumWords);
}

QString icuLiteral(const QString &text)
{
    // A backslash before any ASCII character that is not a letter or digit
    // stands for that character itself.
    QString quoted;
    quoted.reserve(text.size() * 2);
    for (const QChar c : text) {
        // Letters and digits stay bare because a backslash can give them a meaning, as in \d.
        // "a.b" becomes "a\.b".
        if (c.unicode() < 128 && !c.isLetterOrNumber())
            quoted.append(u'\\');
        quoted.append(c);
    }
    return quoted;
}

} // namespace ph::recorder
