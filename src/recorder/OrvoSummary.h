#pragma once

// The summary of one recorded meeting, as stored inside the meeting file, and
// the small text rules that every summary reader shares.

#include "core/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ph::recorder {

struct OrvoSummary
{
    struct ActionItem
    {
        QString task;
        std::optional<QString> owner;
        std::optional<QString> due; // free wording, not a date

        // Cleans the values: placeholders give absent owner and due, and an
        // "owner:" prefix is taken off the task.
        static ActionItem make(const QString &task, const std::optional<QString> &owner,
                               const std::optional<QString> &due);
        // owner + "|" + due + "|" + task.
        QString identity() const;
        // "Sam: send the deck (due Friday)".
        QString displayText() const;

        // A plain string is the older form, kept exactly; an object is cleaned.
        static ActionItem fromJson(const Json &value);
        Json toJson() const;
        friend bool operator==(const ActionItem &, const ActionItem &) = default;
    };

    struct Topic
    {
        QString title;
        double offset = 0; // seconds from the meeting start
        double endOffset = 0;

        // "75.0-Pricing".
        QString identity() const;
        static Topic fromJson(const Json &value);
        Json toJson() const;
        friend bool operator==(const Topic &, const Topic &) = default;
    };

    struct Person
    {
        enum class Side { Ours, Theirs, Unknown };

        QString name;
        std::optional<QString> role;
        Side side = Side::Unknown;
        std::optional<QString> context;

        QString identity() const { return name.toLower(); }
        static Person fromJson(const Json &value);
        Json toJson() const;
        friend bool operator==(const Person &, const Person &) = default;
    };

    QString headline;
    QStringList bullets;
    QList<ActionItem> actionItems;
    std::optional<QStringList> openLoops;
    QString source; // the producer's label
    std::optional<QList<Topic>> topics;
    std::optional<QList<Person>> people;
    std::optional<QStringList> systems;

    // Written by the on-device model ("on-device AI", "on-device AI (partial)").
    bool isModelSummary() const;

    // Strict in the four required members; an element of a list that does not
    // decode is left out and counted in `dropped`.
    static OrvoSummary decode(const Json &value, qint64 &dropped);
    static OrvoSummary fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const OrvoSummary &, const OrvoSummary &) = default;
};

QString personSideText(OrvoSummary::Person::Side side);
std::optional<OrvoSummary::Person::Side> personSideFromText(QStringView text);

// The trimmed text, or none when it is absent or a placeholder ("unknown",
// "n/a", "tbd", ... with or without one trailing ".").
std::optional<QString> nilIfPlaceholder(const std::optional<QString> &text);
// The headline without its closing dots, or none when it is a generic label
// ("Meeting summary") that says nothing about the meeting.
std::optional<QString> nilIfGenericHeadline(const QString &headline);
// Takes "owner:", "owner -" or "owner —" off the front of the task.
QString stripOwnerPrefix(const QString &task, const std::optional<QString> &owner);
// Equal names, or the shorter one's words are the first words of the other.
bool namesMatch(const QString &first, const QString &second);

} // namespace ph::recorder
