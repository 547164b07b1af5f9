#pragma once

// The sentence that primes local speech recognition with the names and
// terms of a meeting, within a character budget.

#include <QString>
#include <QStringList>

#include <optional>

namespace ph::recorder::OrvoPromptBuilder {

struct Sources
{
    std::optional<QString> firstName;
    QStringList corrections;
    QStringList asrAliases;
    QStringList competitors;
    std::optional<QString> companyName;
    QStringList products;
    friend bool operator==(const Sources &, const Sources &) = default;
};

enum class Kind { Name, Correction, Alias, Competitor, Company, Product };
struct Item
{
    Kind kind;
    QString value;
};

struct Prompt
{
    QString text; // empty when there is nothing to say
    QStringList dropped; // the values that did not fit, in item order
};

// Drops items from the end (products first, the name last) until the
// sentence has at most `maxCharacters` user-perceived characters.
Prompt build(const Sources &sources, int maxCharacters);
// "A sales meeting with Ana from Acme about X, Y, and Z."
QString sentence(const QList<Item> &items);
QStringList cleaned(const QStringList &texts);
// "a", "a and b", "a, b, and c".
QString naturalJoin(const QStringList &texts);

} // namespace ph::recorder::OrvoPromptBuilder
