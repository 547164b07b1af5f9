#pragma once

// The chips a running recording shows about what has come up so far: a known
// competitor named, a price mentioned. Also the count of competitor mentions
// stored with a finished meeting. Pure functions; any thread.

#include "recorder/TranscriptLine.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ph::intelligence {

struct OrvoSignal
{
    enum class Kind { Competitor, Pricing };

    Kind kind = Kind::Competitor;
    QString text; // the chip's label: "Competitor · North Star", "Pricing · $1,500"

    // "competitor" or "pricing".
    static QString kindName(Kind kind);
    // The kind's name, "-" and the text: "pricing-Pricing · $1,500".
    QString id() const { return kindName(kind) + u'-' + text; }

    // At most two signals, the competitor first: the first listed competitor
    // named anywhere in the lines (spaces ignored, any case), and the first
    // dollar amount.
    static QList<OrvoSignal> detect(const QList<recorder::TranscriptLine> &lines, const QStringList &competitors);
    // The same for the lines' joined text (texts joined with one space).
    static QList<OrvoSignal> detectInText(const QString &joined, const QStringList &competitors);

    // "Competitor · " + name; "Pricing · " + the trimmed amount.
    static OrvoSignal competitor(const QString &name);
    static OrvoSignal pricing(const QString &amount);

    friend bool operator==(const OrvoSignal &, const OrvoSignal &) = default;
};

// A dollar sign, an optional white space, a digit, digits, commas and dots, an
// optional white space and "k", "m", "thousand" or "million", any case.
// Compiled once; invalid (never here) means no pricing signal.
const QRegularExpression &priceExpression();

// The competitor name as matched: spaces removed, lower-cased.
QString competitorNeedle(const QString &name);

// How often each named competitor occurs (not overlapping), most first; equal
// counts keep the given order. Names that occur nowhere are left out.
QList<std::pair<QString, int>> countCompetitorMentions(const QList<recorder::TranscriptLine> &lines,
                                                       const QStringList &competitors);
// The sum of the counts above.
int totalCompetitorMentions(const QList<recorder::TranscriptLine> &lines, const QStringList &competitors);

} // namespace ph::intelligence
