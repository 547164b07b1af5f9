#pragma once

// A loose end a recorded meeting left with a company: a sentence in which
// somebody committed to a next step, or a substantial question nobody on the
// other side answered. Picked out of the transcript by fixed word rules.

#include "core/Json.h"
#include "recorder/TranscriptLine.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace ph::recorder {

struct OrvoThread
{
    enum class Owner { You, Them, Unknown };
    enum class State { Open, Resolved };

    QString id; // companyKey|owner|normalised text
    QString companyKey;
    QString text; // the sentence as spoken, trimmed
    Owner owner = Owner::Unknown;
    QUuid sourceMeetingId;
    State state = State::Open;
    QDateTime updatedAt;

    // The threads of a meeting's lines, in sentence order, each id once.
    static QList<OrvoThread> extract(const QList<TranscriptLine> &lines, const QString &companyKey,
                                     const QUuid &meetingId, const QDateTime &now);
    static QString makeId(const QString &companyKey, const QString &text, Owner owner);
    // Sentences end after ".", "!" or "?"; the rest of the text is the last one.
    static QStringList splitSentences(const QString &text);

    static QString ownerText(Owner owner);
    static QString stateText(State state);

    // All seven keys required; "updatedAt" in seconds since 2001.
    static OrvoThread fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const OrvoThread &, const OrvoThread &) = default;
};

// By updatedAt, the latest first; equal times keep their order.
void sortThreadsNewestFirst(QList<OrvoThread> &threads);

} // namespace ph::recorder
