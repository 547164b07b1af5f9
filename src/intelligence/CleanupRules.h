#pragma once

// The rules that turn a language model's noisy lists into clean ones: people
// without pronouns or speaker labels and without doubles, items that recur
// or nest, de-duplication by key, and system names checked against what was
// actually said. Pure functions; any thread.

#include "recorder/OrvoSummary.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ph::intelligence {

using Person = recorder::OrvoSummary::Person;
using Side = recorder::OrvoSummary::Person::Side;

// Measuring in user-perceived characters (grapheme clusters).
int graphemeLength(const QString &text);
// The first `count` user-perceived characters.
QString graphemeLeft(const QString &text, int count);
// Trims white space and line breaks (QString::trimmed) / only spaces and tabs.
QString trimSpacesAndTabs(const QString &text);

// The letters, marks and numbers of the text, in order; the case is kept.
QString alphanumericKey(QStringView text);
// alphanumericKey of the lower-cased text.
QString lowerKey(const QString &text);
// Lower-cased, every character that is neither a letter nor a number turned
// into a space, single spaces: "Sales-Force, CRM!" -> "sales force crm".
QString normalizedForMatching(const QString &text);
// The space-separated words of normalizedForMatching.
QStringList matchWords(const QString &text);
// Maximal runs of letters and numbers.
QStringList splitWords(QStringView text);
// Pieces between U+0020 spaces, empty ones dropped.
QStringList spaceWords(const QString &text);

// People
// "ours", "our side", "customer", ... as written by a model; whole labels only.
Side parseSide(const QString &label);
// "Speaker 2", "speaker12", "Speaker S1".
bool isGenericSpeakerLabel(const QString &text);
// Two records of one person; the first is the one already kept.
Person mergePerson(const Person &first, const Person &second);
// Drops pronouns, role words, speaker labels and names without letters;
// merges people whose names match (namesMatch) into the first one kept.
QList<Person> cleanPeople(const QList<Person> &people);
// Drops unnamed people; with known far-side names, a "theirs" person not among
// them becomes "unknown".
QList<Person> reconcilePeople(const QList<Person> &people, const QSet<QString> &knownNames);

// Lists and texts
// One text's match words contain the other's (either way; both non-empty).
bool wordSetsNest(const QString &a, const QString &b);
// The items that nest with at least one reference text.
QStringList keepOverlapping(const QStringList &items, const QStringList &reference);
// The items, in first appearance, that nest with items of at least `minimum`
// of the lists; each once.
QStringList recurringAcross(const QList<QStringList> &lists, int minimum);
// Groups nesting items and keeps each group's longest spelling.
QStringList clusterKeepLongest(const QStringList &items);
// Drops items whose key is empty or contains, or is contained in, the key of a
// reference text or of an item kept before. `keyOf` defaults to lowerKey.
QStringList dedupeByKey(const QStringList &items, const QStringList &reference,
                        const std::function<QString(const QString &)> &keyOf = {});
// "Them: we sign Friday" -> "we sign Friday"; "Note to self: call" stays.
QString stripSpeakerLabel(const QString &line);

// Systems
// A sentence rather than a product name.
bool looksLikeProse(const QString &candidate);
// The candidates that are no web address, no prose, and whose words were said.
QStringList groundedSystems(const QStringList &candidates, const QString &transcript);
// Drops systems that are, or share a long word with, a person's name.
QStringList dropSystemsNamingPeople(const QStringList &systems, const QList<Person> &people);

using recorder::nilIfGenericHeadline;

} // namespace ph::intelligence
