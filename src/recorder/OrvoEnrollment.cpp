/*
 * Builds up to two sentences holding the given names, then checks text heard from the reader for
 * those names. Blank inputs count as absent, so the wording adapts to the names that are there.
 * The names put into the sentences are merged into one list without repeats, and each is searched
 * in the heard text as a whole word. A name not found is paired with the closest heard word, if
 * one is near enough by edit distance. The functions keep no state between calls.
 */
#include "recorder/OrvoEnrollment.h"

#include "recorder/TextRules.h"

#include <unicode/regex.h>

#include <memory>

namespace ph::recorder::OrvoEnrollment {

namespace {

std::optional<QString> present(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// Works on whole code points, so a character stored as two UTF-16 units counts as one in lengths
// and distances.
QList<char32_t> codePoints(const QString &text)
{
    QList<char32_t> points;
    for (const char32_t point : text.toUcs4())
        points.append(point);
    return points;
}

// The token is quoted, so its characters match literally. An ICU failure returns false, which
// match then counts as a miss.
bool containsWord(const QString &token, const QString &heard)
{
    UErrorCode status = U_ZERO_ERROR;
    const QString pattern = QStringLiteral("\\b") + icuLiteral(token) + QStringLiteral("\\b");
    const icu::UnicodeString icuPattern(reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()));
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icuPattern, UREGEX_CASE_INSENSITIVE, status));
    if (U_FAILURE(status) || !compiled)
        return false;
    // Kept as a named local because the ICU matcher refers to this string without copying it.
    const icu::UnicodeString subject(reinterpret_cast<const UChar *>(heard.utf16()), int32_t(heard.size()));
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    return matcher->find();
}

} // namespace

QList<Phrase> script(const std::optional<QString> &firstName, const std::optional<QString> &company,
                     const std::optional<QString> &competitor)
{
    const auto n = present(firstName);
    const auto c = present(company);
    const auto k = present(competitor);
    QList<Phrase> phrases;
    // The two-argument arg() replaces both places in one go, so a name that itself contains "%2"
    // is not filled in again.
    if (n && c)
        phrases.append({QStringLiteral("Hi, this is %1 from %2. Thanks for making time today.").arg(*n, *c), {*n, *c}});
    else if (n)
        phrases.append({QStringLiteral("Hi, this is %1. Thanks for making time today.").arg(*n), {*n}});
    else if (c)
        phrases.append({QStringLiteral("Thanks for making time today. I\u2019m calling from %1.").arg(*c), {*c}});
    // With only a first name, both sentences carry it, so knownTokens repeats across phrases;
    // uniqueTokens removes that.
    if (k && n)
        phrases.append({QStringLiteral("A lot of folks ask %1 how we stack up against %2.").arg(*n, *k), {*n, *k}});
    else if (k)
        phrases.append({QStringLiteral("A lot of folks ask how we stack up against %1.").arg(*k), {*k}});
    else if (n)
        phrases.append({QStringLiteral("So %1 can show you exactly what we do. Let\u2019s dive in.").arg(*n), {*n}});
    return phrases;
}

QStringList uniqueTokens(const QList<Phrase> &phrases)
{
    QStringList tokens;
    QStringList seen;
    for (const Phrase &phrase : phrases) {
        for (const QString &token : phrase.knownTokens) {
            if (seen.contains(token.toLower()))
                continue;
            seen.append(token.toLower());
            tokens.append(token);
        }
    }
    return tokens;
}

QStringList heardWords(const QString &text)
{
    return splitWords(text);
}

int editDistance(const QString &a, const QString &b)
{
    const QList<char32_t> x = codePoints(a);
    const QList<char32_t> y = codePoints(b);
    if (x.isEmpty())
        return int(y.size());
    if (y.isEmpty())
        return int(x.size());
    // Two rows replace the full table: previous[j] is the distance from the first i - 1 characters
    // of x to the first j of y.
    QList<int> previous(y.size() + 1);
    QList<int> current(y.size() + 1);
    for (qsizetype j = 0; j <= y.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const int substitution = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    // The swap after each row leaves the finished one in previous.
    return previous[y.size()];
}

std::optional<QString> nearestHeardWord(const QString &token, const QString &heard)
{
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(u' '))
        return std::nullopt;
    const int length = int(codePoints(trimmed).size());
    // A 2-character token allows 1 edit, 5 characters allow 1, and 9 allow 3.
    const int budget = length < 3 ? 1 : length / 3;
    std::optional<QString> best;
    int bestDistance = 0;
    for (const QString &word : heardWords(heard)) {
        if (codePoints(word).size() < 2)
            continue;
        const int d = editDistance(trimmed.toLower(), word.toLower());
        // Distance 0 is the token itself, not a near miss. d < length rules out a word sharing
        // nothing with the token, so a 1-character token gets no suggestion. On a tie the earlier
        // word stays.
        if (d > 0 && d <= budget && d < length && (!best || d < bestDistance)) {
            best = word;
            bestDistance = d;
        }
    }
    return best;
}

QList<Match> match(const QStringList &tokens, const QString &heard)
{
    QList<Match> matches;
    for (const QString &token : tokens) {
        // The search uses the trimmed text, but the result carries the token as passed in.
        const QString trimmed = token.trimmed();
        if (!trimmed.isEmpty() && containsWord(trimmed, heard))
            matches.append({Match::Kind::Hit, token, std::nullopt});
        else
            matches.append({Match::Kind::Miss, token, nearestHeardWord(token, heard)});
    }
    return matches;
}

} // namespace ph::recorder::OrvoEnrollment
