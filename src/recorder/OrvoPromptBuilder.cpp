/*
 * Flattens the known names and terms of a meeting into one list and renders it as a single English
 * sentence. The order of that list is its priority: build() removes the last item and has
 * sentence() render the rest again until the text fits. The functions keep no state between calls.
 */
#include "recorder/OrvoPromptBuilder.h"

#include "recorder/OrvoMeeting.h"

#include <algorithm>

namespace ph::recorder::OrvoPromptBuilder {

QStringList cleaned(const QStringList &texts)
{
    QStringList kept;
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept;
}

QString naturalJoin(const QStringList &texts)
{
    if (texts.isEmpty())
        return {};
    if (texts.size() == 1)
        return texts.first();
    if (texts.size() == 2)
        return texts.at(0) + QStringLiteral(" and ") + texts.at(1);
    return texts.mid(0, texts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(", and ") + texts.last();
}

QString sentence(const QList<Item> &items)
{
    std::optional<QString> name;
    std::optional<QString> company;
    QStringList topics;
    for (const Item &item : items) {
        // The first name and the first company win. The other kinds all become topics, and a value
        // found under two kinds is said once (exact, case-sensitive match).
        if (item.kind == Kind::Name) {
            if (!name)
                name = item.value;
        } else if (item.kind == Kind::Company) {
            if (!company)
                company = item.value;
        } else if (!topics.contains(item.value)) {
            topics.append(item.value);
        }
    }
    QString text = QStringLiteral("A sales meeting");
    if (name && company)
        text += QStringLiteral(" with ") + *name + QStringLiteral(" from ") + *company;
    else if (name)
        text += QStringLiteral(" with ") + *name;
    else if (company)
        text += QStringLiteral(" for ") + *company;
    if (!topics.isEmpty())
        text += QStringLiteral(" about ") + naturalJoin(topics);
    return text + u'.';
}

Prompt build(const Sources &sources, int maxCharacters)
{
    QList<Item> items;
    const auto addAll = [&items](Kind kind, const QStringList &texts) {
        for (const QString &text : cleaned(texts))
            items.append({kind, text});
    };
    // The order of these appends decides what survives a small budget, so moving one changes the
    // prompt.
    if (sources.firstName && !sources.firstName->trimmed().isEmpty())
        items.append({Kind::Name, sources.firstName->trimmed()});
    addAll(Kind::Correction, sources.corrections);
    addAll(Kind::Alias, sources.asrAliases);
    addAll(Kind::Competitor, sources.competitors);
    if (sources.companyName && !sources.companyName->trimmed().isEmpty())
        items.append({Kind::Company, sources.companyName->trimmed()});
    addAll(Kind::Product, sources.products);
    // Without this return, sentence() would turn an empty list into "A sales meeting."
    if (items.isEmpty())
        return {};
    Prompt prompt {sentence(items), {}};
    // With a budget of 45, "A sales meeting with Ana from Acme about X and Y." (49) loses the
    // product Y and fits at 43.
    while (graphemeCount(prompt.text) > maxCharacters && !items.isEmpty()) {
        prompt.dropped.append(items.takeLast().value);
        prompt.text = sentence(items);
    }
    // takeLast() collected the values back to front.
    std::reverse(prompt.dropped.begin(), prompt.dropped.end());
    return prompt;
}

} // namespace ph::recorder::OrvoPromptBuilder
