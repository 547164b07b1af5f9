/*
 * Finds competitor names and dollar amounts in transcript text and turns them into labelled
 * signals or counts. The lines are first joined into one text, which is then used in two forms.
 * Prices are matched in the joined text itself, because their pattern allows white space and the
 * matched characters become the label. Names are looked for in a copy without spaces and in lower
 * case, and each name is folded the same way, so a plain substring search is enough.
 */
#include "intelligence/OrvoSignal.h"

#include "intelligence/CleanupRules.h"

#include <algorithm>

namespace ph::intelligence {

using recorder::TranscriptLine;

namespace {

// The separator goes between lines only, so a price split over two lines stays readable to the
// pattern: "$10" and "k a month" become "$10 k a month".
QString joinedText(const QList<TranscriptLine> &lines)
{
    QString joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += u' ';
        joined += lines.at(i).text;
    }
    return joined;
}

// Text and names must both pass through here, or they stop matching: "North Star" and "northstar"
// both become "northstar". Only the plain space character is removed; tabs and other white space
// stay.
QString haystackOf(const QString &text)
{
    QString haystack = text;
    haystack.remove(u' ');
    return haystack.toLower();
}

} // namespace

QString OrvoSignal::kindName(Kind kind)
{
    return kind == Kind::Competitor ? QStringLiteral("competitor") : QStringLiteral("pricing");
}

OrvoSignal OrvoSignal::competitor(const QString &name)
{
    return {Kind::Competitor, QStringLiteral("Competitor \u00b7 ") + name};
}

OrvoSignal OrvoSignal::pricing(const QString &amount)
{
    // The pattern may take one white space after the digits even when no suffix follows: in
    // "$1,500 per seat" it captures "$1,500 " and the trim drops the last character.
    return {Kind::Pricing, QStringLiteral("Pricing \u00b7 ") + trimSpacesAndTabs(amount)};
}

const QRegularExpression &priceExpression()
{
    // Compiled here, once, so that matching from several threads only reads it.
    // The word suffixes come before the letters: alternatives are tried in
    // order, and "$ 5 million" must keep its whole word ("$10 milestone"
    // still ends at its "m").
    static const QRegularExpression expression = [] {
        QRegularExpression compiled(QStringLiteral(R"(\$\s?\d[\d,\.]*\s?(thousand|million|k|m)?)"),
                                    QRegularExpression::CaseInsensitiveOption
                                        | QRegularExpression::UseUnicodePropertiesOption);
        compiled.optimize();
        return compiled;
    }();
    return expression;
}

QString competitorNeedle(const QString &name)
{
    return haystackOf(name);
}

QList<OrvoSignal> OrvoSignal::detect(const QList<TranscriptLine> &lines, const QStringList &competitors)
{
    return detectInText(joinedText(lines), competitors);
}

QList<OrvoSignal> OrvoSignal::detectInText(const QString &joined, const QStringList &competitors)
{
    QList<OrvoSignal> signalList;
    if (joined.isEmpty())
        return signalList;
    const QString haystack = haystackOf(joined);
    for (const QString &name : competitors) {
        const QString needle = competitorNeedle(name);
        // An empty needle is contained in any text, so a blank name would match every time without
        // the first test.
        if (!needle.isEmpty() && haystack.contains(needle)) {
            signalList.append(competitor(name));
            // The order of the competitor list decides, not the order in which the names were
            // spoken.
            break;
        }
    }
    if (const QRegularExpression &expression = priceExpression(); expression.isValid()) {
        if (const QRegularExpressionMatch match = expression.match(joined); match.hasMatch())
            signalList.append(pricing(match.captured(0)));
    }
    return signalList;
}

QList<std::pair<QString, int>> countCompetitorMentions(const QList<TranscriptLine> &lines,
                                                       const QStringList &competitors)
{
    QList<std::pair<QString, int>> counts;
    const QString haystack = haystackOf(joinedText(lines));
    if (haystack.isEmpty())
        return counts;
    for (const QString &name : competitors) {
        const QString needle = competitorNeedle(name);
        if (needle.isEmpty())
            continue;
        int count = 0;
        // Each search resumes behind the last hit, so "aa" counts twice in "aaaa", not three
        // times. The loop relies on a needle that is not empty; otherwise it would find the same
        // place forever.
        for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.size()))
            ++count;
        if (count > 0)
            counts.append({name, count});
    }
    std::stable_sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return counts;
}

int totalCompetitorMentions(const QList<TranscriptLine> &lines, const QStringList &competitors)
{
    int total = 0;
    for (const auto &[name, count] : countCompetitorMentions(lines, competitors))
        total += count;
    return total;
}

} // namespace ph::intelligence
