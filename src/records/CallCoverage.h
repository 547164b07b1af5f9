#pragma once

// The qualification scorecard of a finished call: ten fixed terms, each with
// how strongly the call's insights covered it and the next question to ask.

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

namespace ph::records::CallCoverage {

enum class Strength { NotCovered = 0, Weak = 1, Medium = 2, Strong = 3 };

// The case of a raw value; nothing for any other integer.
std::optional<Strength> strengthFromRawValue(int rawValue);
// Trimmed and lower-cased "strong", "medium" or "weak"; anything else is not covered.
Strength readStrength(const std::optional<QString> &text);

struct Item
{
    QString term;
    QString label;
    Strength strength = Strength::NotCovered;
    QString status;
    QString nextQuestion;

    friend bool operator==(const Item &, const Item &) = default;
};

// (term, strength text) pairs in the order of the call's insight items.
using TermStrengths = QList<QPair<QString, std::optional<QString>>>;

// The strongest strength per term, as "weak", "medium" or "strong"; terms
// never covered are left out.
QMap<QString, QString> strengthByTerm(const TermStrengths &insights);

// The ten rows, weakest first; equal strengths keep the fixed term order.
QList<Item> items(const QMap<QString, QString> &strengths);

} // namespace ph::records::CallCoverage
