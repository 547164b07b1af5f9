#pragma once

// The user's word corrections for local transcription, and the word helpers
// of the transcript pipeline.

#include "core/Json.h"
#include "recorder/TranscriptLine.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

namespace ph::recorder {

namespace OrvoVocabulary {

// One correction; `id` only tells entries apart within one run.
struct Entry
{
    QUuid id = QUuid::createUuid();
    QString from;
    QString to;
    bool caseInsensitive = false;

    // "from", "to" and "caseInsensitive" are required; every read gets a new id.
    static Entry fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const Entry &, const Entry &) = default;
};

// Replaces each entry's `from` standing as a whole word (ICU "\b" on both
// sides) by its `to`, taken literally; entries apply in order.
QString apply(const QList<Entry> &entries, const QString &text);

// The entries with their patterns compiled once, for applying them to many
// texts (a transcript's turns); the same result as apply(). Copies share the
// compiled patterns; apply may be called from several threads at once.
class Compiled
{
public:
    explicit Compiled(const QList<Entry> &entries = {});
    QString apply(const QString &text) const;
    bool isEmpty() const { return !m_rules || m_rules->empty(); }

private:
    struct Rule;
    std::shared_ptr<const std::vector<Rule>> m_rules;
};
// The words of a line of at least two characters, each once, in order.
QStringList distinctWords(const QString &text);

} // namespace OrvoVocabulary

// The recognizer's segment texts as one line: trimmed, bracketed non-speech
// markers and empty texts dropped, joined with single spaces.
QString joinSegmentText(const QStringList &segmentTexts);
// The lines worth summarising: not empty, not punctuation only, not a lone
// web address, not a video sign-off.
QList<TranscriptLine> filterNoiseLines(const QList<TranscriptLine> &lines);

} // namespace ph::recorder
