/*
 * Turns the strengths noted in a call's insights into a scorecard of fixed rows. strengthByTerm
 * folds repeated terms to their strongest value and writes that out as a word. items then joins
 * those words to the terms table and sorts the gaps to the top. The words pass between the two as
 * text, so word and readStrength have to stay inverses of each other.
 */
#include "records/CallCoverage.h"

#include <algorithm>
#include <array>

namespace ph::records::CallCoverage {

namespace {

// Holds only pointers to string literals, which live as long as the program, so the table can be
// constexpr; items makes the QStrings.
struct Term
{
    const char16_t *term;
    const char16_t *label;
    const char16_t *question;
};

// Row order is the order shown among equal strengths. The first column must match the insight
// terms exactly, since items looks them up by it; a term with no row here never reaches the
// scorecard.
constexpr std::array<Term, 10> terms {{
    {u"metrics", u"Business impact", u"What is this costing you per month, in dollars or lost deals?"},
    {u"economic_buyer", u"Decision maker", u"Besides you, who signs off on a purchase like this?"},
    {u"decision_criteria", u"Buying priorities", u"What are the must-haves you'll judge any solution against?"},
    {u"decision_process", u"Buying process", u"Walk me through how a decision like this gets made internally."},
    {u"paper_process", u"Paper process", u"Once you decide, what do procurement, legal, or security need?"},
    {u"pain_point", u"Pain points", u"What's the biggest problem this is causing day to day?"},
    {u"champion", u"Internal support", u"Who else internally feels this pain and would back a change?"},
    {u"competition", u"Competitors", u"Are you evaluating any other options or vendors?"},
    {u"current_situation", u"Current situation", u"How are you handling this today?"},
    {u"timeline", u"Timeline", u"When do you need this solved by, and what's driving that date?"},
}};

// NotCovered has no word and gives a null string, so strengthByTerm filters it out first.
QString word(Strength strength)
{
    switch (strength) {
    case Strength::Weak: return QStringLiteral("weak");
    case Strength::Medium: return QStringLiteral("medium");
    case Strength::Strong: return QStringLiteral("strong");
    case Strength::NotCovered: break;
    }
    return {};
}

QString statusOf(Strength strength)
{
    switch (strength) {
    case Strength::NotCovered: return QStringLiteral("Not yet covered");
    case Strength::Weak: return QStringLiteral("Briefly mentioned");
    case Strength::Medium: return QStringLiteral("Discussed, not quantified");
    case Strength::Strong: return QStringLiteral("Confirmed & quantified");
    }
    return {};
}

} // namespace

std::optional<Strength> strengthFromRawValue(int rawValue)
{
    // The bounds follow the enumerators: 3 gives Strong, 4 and -1 give nothing. The cast below
    // would accept any int, so a new enumerator needs a new bound.
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return Strength(rawValue);
}

Strength readStrength(const std::optional<QString> &text)
{
    if (!text)
        return Strength::NotCovered;
    const QString normalized = text->trimmed().toLower();
    if (normalized == u"strong")
        return Strength::Strong;
    if (normalized == u"medium")
        return Strength::Medium;
    if (normalized == u"weak")
        return Strength::Weak;
    return Strength::NotCovered;
}

QMap<QString, QString> strengthByTerm(const TermStrengths &insights)
{
    QMap<QString, Strength> strongest;
    // For one term with "weak", "strong", "medium" in turn, Weak is inserted, Strong replaces it
    // and Medium is ignored. The comparison relies on the enumerators' rising numbers.
    for (const auto &[term, text] : insights) {
        const Strength strength = readStrength(text);
        const auto it = strongest.find(term);
        if (it == strongest.end())
            strongest.insert(term, strength);
        else if (strength > *it)
            *it = strength;
    }
    QMap<QString, QString> result;
    for (auto it = strongest.cbegin(); it != strongest.cend(); ++it) {
        if (*it != Strength::NotCovered)
            result.insert(it.key(), word(*it));
    }
    return result;
}

QList<Item> items(const QMap<QString, QString> &strengths)
{
    QList<Item> rows;
    rows.reserve(qsizetype(terms.size()));
    for (const Term &entry : terms) {
        const QString term = QString::fromUtf16(entry.term);
        const auto found = strengths.constFind(term);
        // A term absent from the map is read as no text, which gives NotCovered, so its row still
        // appears.
        const Strength strength = readStrength(found == strengths.cend() ? std::nullopt : std::optional(*found));
        rows.append(
            {term, QString::fromUtf16(entry.label), strength, statusOf(strength), QString::fromUtf16(entry.question)});
    }
    // The sort must be stable: with a plain sort, rows of equal strength could lose the table's
    // order.
    std::stable_sort(rows.begin(), rows.end(), [](const Item &a, const Item &b) { return a.strength < b.strength; });
    return rows;
}

} // namespace ph::records::CallCoverage
