#pragma once

// The summary written without a language model: the best-scoring sentences
// of the transcript as key points, sentences with a commitment phrase as
// action items, and a headline with the length of the recording. Also the
// filter for the stock phrases a speech recogniser produces over silence.

#include "intelligence/SummaryProvider.h"

#include <QString>
#include <QStringList>

namespace ph::intelligence {

class LocalExtractiveSummarizer : public OrvoSummaryProvider
{
public:
    // The "source" of every summary written here.
    static QString sourceLabel();

    recorder::OrvoSummary summarize(const QList<recorder::TranscriptLine> &lines, qint64 durationSeconds) override;

    // The score of one sentence: keywords, numbers, prices, commitments.
    static int lineScore(const QString &text);
    // The sentences of one line's text: split at ".", "!" and "?", except at
    // a "." between two digits ("$1.5", "2.0"); trimmed, empty ones dropped.
    static QStringList sentences(const QString &text);
};

// The lower-cased text contains "i'll", "next step", "follow up", ...
bool hasCommitmentCue(const QString &text);
// The line's text is only recogniser filler ("Thank you.", "Bye bye!!").
bool isOnlySilenceArtifacts(const QString &text);
// Lower-cased, trimmed, runs of spaces collapsed, trailing ".!?" removed.
QString normalizedFillerText(const QString &text);

// "<minutes> min · both sides captured" or "... · your side only", the
// minutes rounded half up and at least 1.
QString durationCaption(const QList<recorder::TranscriptLine> &lines, qint64 durationSeconds);

} // namespace ph::intelligence
