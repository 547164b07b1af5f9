#pragma once

// Keyword recall over stored captures: the words of a question (less its
// stop words) counted as whole words in each capture's text, title and site,
// ranked with a length-normalised weighting, a freshness factor and at most
// two hits per window, each hit with a readable excerpt around its words.
// Pure functions; any thread.

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace ph::workmemory::WorkMemoryRetrieval {

struct Candidate
{
    QUuid id;
    QDateTime capturedAt;
    QString appName;
    std::optional<QString> windowTitle;
    std::optional<QString> domain;
    QString text;
    friend bool operator==(const Candidate &, const Candidate &) = default;
};

struct Hit
{
    Candidate candidate;
    double score = 0;
    QString snippet;
    friend bool operator==(const Hit &, const Hit &) = default;
};

inline constexpr int kSnippetBudget = 1400;

// The 62 words a question's terms leave out.
const QSet<QString> &stopWords();
// Runs of letters, marks and digits, lower-cased, in order.
QStringList tokens(QStringView text);
// The tokens less the stop words, repeats kept.
QStringList terms(QStringView question);
// Whole-word occurrences of a lower-case term in UTF-8 text: ASCII capitals
// fold, anything else is compared as it is, and a letter, digit, underscore
// or non-ASCII byte beside a match makes it part of a longer word.
qsizetype wordCount(QByteArrayView term, QByteArrayView text);
// The best `limit` candidates for the question, best first.
QList<Hit> rank(const QString &question, const QList<Candidate> &candidates, const QDateTime &now, qsizetype limit);
// What groups captures of one window: the site or the application, and the
// title without spinners, terminal sizes and unread counters.
QString surfaceKey(const Candidate &candidate);
// At most three windows of the text around the terms (case and accents
// ignored), cut at spaces and marked "..." where text was left out; the text
// itself when it has at most `budget` characters.
QString snippet(const QString &text, const QStringList &terms, int budget);

} // namespace ph::workmemory::WorkMemoryRetrieval
