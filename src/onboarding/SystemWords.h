#pragma once

#include <QSet>
#include <QString>

namespace ph::onboarding {

// The system's list of ordinary words (one a line, as the word list package
// installs it): a heard word found there is never taught as a correction,
// since the correction would rewrite that word in every later transcript.
class SystemWords
{
public:
    static constexpr char kDefaultPath[] = "/usr/share/dict/words";

    // Reads the list; a missing file gives an empty list.
    explicit SystemWords(const QString &path = QString::fromLatin1(kDefaultPath));

    // Ignoring case; possessive forms in the list count as their word.
    bool contains(const QString &word) const;
    bool isEmpty() const { return m_words.isEmpty(); }

    // The list at `path`, read once per path and kept.
    static const SystemWords &at(const QString &path);

private:
    QSet<QString> m_words;
};

} // namespace ph::onboarding
