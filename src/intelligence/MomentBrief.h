#pragma once

// The moment brief: in a few lines, each with the source behind it, what is
// happening now (a meeting, or what the screen shows), who is involved and
// what matters (the account and open commitments). Pure functions over the
// plain input the caller gathers; any thread.

#include "workmemory/WorkMemorySurfaceClass.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace ph::intelligence {

// What kind of moment it is.
enum class MomentClass { CustomerMeeting, InternalMeeting, Research, Personal, Unknown };

// "customer meeting", "internal meeting", "research or preparation",
// "personal or excluded", "unknown".
QString momentClassText(MomentClass moment);
// The class of one of the texts above (exact), or none.
std::optional<MomentClass> momentClassFromText(QStringView text);
// Personal for a personal or ambient screen; else from the meeting's kind
// ("external", "internal", exact), falling back on the screen's class.
MomentClass classifyMoment(workmemory::WorkMemorySurfaceClass surface, const std::optional<QString> &meetingKind);

namespace MomentWindow {

struct Meeting
{
    QString id; // the key of the brief's meeting titles
    double startedAt = 0; // seconds on the caller's clock
    double endedAt = 0;
    std::optional<QString> kind; // "external", "internal" or anything else
    friend bool operator==(const Meeting &, const Meeting &) = default;
};

// The meeting under way at `now` (start inclusive, end exclusive); of several,
// the shortest, and of equally short ones the first listed.
std::optional<Meeting> current(const QList<Meeting> &meetings, double now);

} // namespace MomentWindow

struct MomentBrief
{
    static constexpr int kMaxInvolved = 5;
    static constexpr int kMaxCommitments = 5;

    struct Line
    {
        QString text;
        QString evidence; // "calendar", "your screen", "the account this is about", "open commitment"
        friend bool operator==(const Line &, const Line &) = default;
    };

    struct Input
    {
        double now = 0;
        QList<MomentWindow::Meeting> meetings;
        QHash<QString, QString> meetingTitles; // meeting id to title
        std::optional<workmemory::WorkMemorySurfaceClass> surface; // what the screen shows now
        std::optional<QString> screenLabel;
        QStringList attendees;
        std::optional<QString> account;
        QStringList commitments;
    };

    MomentClass moment = MomentClass::Unknown;
    std::optional<Line> happening;
    QList<Line> involved; // at most five
    QList<Line> matters; // the account, then at most five commitments

    static MomentBrief build(const Input &input);
    // No happening, no one involved and nothing that matters; the class does not count.
    bool isEmpty() const { return !happening && involved.isEmpty() && matters.isEmpty(); }

    friend bool operator==(const MomentBrief &, const MomentBrief &) = default;
};

} // namespace ph::intelligence
