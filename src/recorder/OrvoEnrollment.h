#pragma once

// Voice calibration: phrases for the user to read that hold the names that
// matter, and which of those names local speech recognition heard.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ph::recorder::OrvoEnrollment {

struct Phrase
{
    QString text;
    QStringList knownTokens; // the names put into the sentence
    friend bool operator==(const Phrase &, const Phrase &) = default;
};

// A token heard as a whole word, or missed (with the nearest heard word).
struct Match
{
    enum class Kind { Hit, Miss };
    Kind kind = Kind::Miss;
    QString token;
    std::optional<QString> nearest; // misses only
    friend bool operator==(const Match &, const Match &) = default;
};

QList<Phrase> script(const std::optional<QString> &firstName, const std::optional<QString> &company,
                     const std::optional<QString> &competitor);
// Every phrase's tokens, each once ignoring case, spelled as first seen.
QStringList uniqueTokens(const QList<Phrase> &phrases);
QList<Match> match(const QStringList &tokens, const QString &heard);
QStringList heardWords(const QString &text);
// Levenshtein distance over characters.
int editDistance(const QString &a, const QString &b);
// The closest heard word within a third of the token's length; none for
// multi-word tokens.
std::optional<QString> nearestHeardWord(const QString &token, const QString &heard);

} // namespace ph::recorder::OrvoEnrollment
