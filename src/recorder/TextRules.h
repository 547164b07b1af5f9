#pragma once

// Word rules shared by the recorder's text functions.

#include <QString>
#include <QStringList>

#include <optional>

namespace ph::recorder {

// The maximal runs of characters without the Unicode White_Space property.
QStringList splitOnWhitespace(const QString &text);
// The maximal runs of letters and numbers ("Q3's plan, 2.0" -> Q3, s, plan, 2, 0).
QStringList splitWords(const QString &text);
// Lower-cased, white space collapsed to single spaces (punctuation kept).
QString normalizedText(const QString &text);
// "too short: 7s < 20s", "nothing was transcribed", "too little speech: 5 words < 12";
// none when the transcript is worth summarising. `lines` are the lines' texts.
std::optional<QString> insufficientTranscriptReason(qint64 durationSeconds, const QStringList &lines);
// A regular-expression literal for ICU: every metacharacter quoted.
QString icuLiteral(const QString &text);

} // namespace ph::recorder
