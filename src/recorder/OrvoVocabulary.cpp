/*
 * Applies the user's word corrections as ICU regular expressions and cleans recognised text.
 * Compiling turns the entries into a shared, read-only rule list, which apply then runs one after
 * another over a text. The remaining helpers work on plain Qt strings and keep no state between
 * calls.
 */
#include "recorder/OrvoVocabulary.h"

#include "core/JsonRecord.h"
#include "recorder/TextRules.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace ph::recorder {

namespace {

// One table serves both reading and writing, so the two stay in step. The id is left out and
// therefore never stored.
constexpr std::tuple entryFields {
    wire::field("from", &OrvoVocabulary::Entry::from),
    wire::field("to", &OrvoVocabulary::Entry::to),
    wire::field("caseInsensitive", &OrvoVocabulary::Entry::caseInsensitive),
};

icu::UnicodeString toIcu(const QString &text)
{
    // Both libraries hold UTF-16, so the units are copied without conversion and the lengths
    // agree.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

OrvoVocabulary::Entry OrvoVocabulary::Entry::fromJson(const Json &value)
{
    Entry entry = wire::decodeFields<Entry>(value, "entry", entryFields);
    entry.id = QUuid::createUuid();
    return entry;
}

Json OrvoVocabulary::Entry::toJson() const
{
    return wire::encodeFields(*this, entryFields);
}

struct OrvoVocabulary::Compiled::Rule
{
    // Matchers refer to this pattern, so the rule has to outlive them.
    std::unique_ptr<icu::RegexPattern> pattern;
    icu::UnicodeString replacement;
};

OrvoVocabulary::Compiled::Compiled(const QList<Entry> &entries)
{
    auto rules = std::make_shared<std::vector<Rule>>();
    for (const Entry &entry : entries) {
        // An empty word would leave only the two boundaries, which match at every word edge and
        // would insert the replacement there.
        if (entry.from.isEmpty())
            continue;
        UErrorCode status = U_ZERO_ERROR;
        // The boundaries keep a correction for "cat" from touching "concatenate".
        const icu::UnicodeString pattern
            = toIcu(QStringLiteral("\\b") + icuLiteral(entry.from) + QStringLiteral("\\b"));
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(pattern, entry.caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, status));
        // An entry that does not compile is skipped, and the others still apply.
        if (U_FAILURE(status) || !compiled)
            continue;
        QString replacement = entry.to;
        // ICU reads "$" and backslash in a replacement as syntax. Backslashes must be escaped
        // first: "$5" becomes "\$5", whereas the reverse order would double the new backslash and
        // leave "$5" as a group reference.
        replacement.replace(u'\\', QStringLiteral("\\\\")).replace(u'$', QStringLiteral("\\$"));
        rules->push_back(Rule {std::move(compiled), toIcu(replacement)});
    }
    m_rules = std::move(rules);
}

QString OrvoVocabulary::Compiled::apply(const QString &text) const
{
    if (isEmpty())
        return text;
    icu::UnicodeString result = toIcu(text);
    // Each rule sees the output of the one before: with a to b and then b to c, the text "a" ends
    // as "c".
    for (const Rule &rule : *m_rules) {
        UErrorCode status = U_ZERO_ERROR;
        // A matcher of its own: the compiled pattern is shared, read-only.
        std::unique_ptr<icu::RegexMatcher> matcher(rule.pattern->matcher(result, status));
        if (U_FAILURE(status) || !matcher)
            continue;
        // The matcher reads from the current text, so the output goes to a separate string and
        // replaces it only on success; a failed rule leaves the text as it was.
        icu::UnicodeString replaced = matcher->replaceAll(rule.replacement, status);
        if (U_SUCCESS(status))
            result = std::move(replaced);
    }
    return fromIcu(result);
}

QString OrvoVocabulary::apply(const QList<Entry> &entries, const QString &text)
{
    return Compiled(entries).apply(text);
}

QStringList OrvoVocabulary::distinctWords(const QString &text)
{
    QStringList words;
    for (const QString &word : splitWords(text)) {
        // The comparison is case-sensitive, so "The" and "the" are both kept.
        if (word.size() >= 2 && !words.contains(word))
            words.append(word);
    }
    return words;
}

QString joinSegmentText(const QStringList &segmentTexts)
{
    QStringList kept;
    for (const QString &text : segmentTexts) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Only a text enclosed as a whole is dropped: "[music]" goes, "hello [music]" stays.
        if ((trimmed.startsWith(u'[') && trimmed.endsWith(u']'))
            || (trimmed.startsWith(u'(') && trimmed.endsWith(u')')))
            continue;
        kept.append(trimmed);
    }
    return kept.join(u' ').trimmed();
}

QList<TranscriptLine> filterNoiseLines(const QList<TranscriptLine> &lines)
{
    static const QStringList signOffs {
        QStringLiteral("thank you for watching"),    QStringLiteral("thanks for watching"),
        QStringLiteral("please subscribe"),          QStringLiteral("subscribe to our channel"),
        QStringLiteral("see you in the next video"), QStringLiteral("all rights reserved"),
    };
    QList<TranscriptLine> kept;
    for (const TranscriptLine &line : lines) {
        const QString trimmed = line.text.trimmed();
        // This also holds for an empty text, so blank lines need no check of their own.
        if (std::none_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            continue;
        const QString lower = trimmed.toLower();
        // An address followed by five words makes six pieces and is dropped; with six words it
        // makes seven and stays.
        if ((lower.startsWith(u"www.") || lower.startsWith(u"http"))
            && lower.split(u' ', Qt::SkipEmptyParts).size() < 7)
            continue;
        // A sign-off anywhere in the line drops the whole line.
        if (std::any_of(signOffs.begin(), signOffs.end(),
                        [&lower](const QString &signOff) { return lower.contains(signOff); }))
            continue;
        // The line is kept as it came, not trimmed or lowercased.
        kept.append(line);
    }
    return kept;
}

} // namespace ph::recorder
