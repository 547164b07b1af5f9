#pragma once

// Meetings and stores in a temporary folder for the meeting library's tests.

#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoMeeting.h"
#include "recorder/OrvoStores.h"

#include <QTemporaryDir>

namespace ph::test {

inline const QUuid kMeetingId = QUuid::fromString(QStringLiteral("3b1f6a52-7c1e-4c59-9a5e-2f7d1c0a9e11"));
inline const QDateTime kStart = QDateTime(QDate(2026, 3, 12), QTime(14, 5), Qt::UTC);

// A meeting whose first line comes 3 s after the start; a far-end voice S1
// speaks twice 40 s apart (one turn), then 50 s later (a new turn); the user
// and an unknown voice in between. Its summary has owned and unowned action
// items, open questions, people and two topics.
inline recorder::OrvoMeeting sampleMeeting(const QUuid &id = kMeetingId)
{
    using recorder::TranscriptLine;
    using Speaker = TranscriptLine::Speaker;
    const auto at = [](int seconds) {
        return kStart.addSecs(seconds);
    };
    const QList<TranscriptLine> lines {
        TranscriptLine::make(Speaker::Them, QStringLiteral("We looked at Sales Force and cooper netties."), at(3),
                             std::nullopt, std::nullopt, QStringLiteral("S1")),
        TranscriptLine::make(Speaker::Them, QStringLiteral("Sales force is what the team uses."), at(43), std::nullopt,
                             std::nullopt, QStringLiteral("S1")),
        TranscriptLine::make(Speaker::Them, QStringLiteral("A sales force question."), at(93), std::nullopt,
                             std::nullopt, QStringLiteral("S1")),
        TranscriptLine::make(Speaker::Me, QStringLiteral("I will send the deck."), at(100)),
        TranscriptLine::make(Speaker::Them, QStringLiteral("Thanks."), at(110)),
    };
    recorder::OrvoSummary summary;
    summary.headline = QStringLiteral("Pricing review with Acme");
    summary.bullets = {QStringLiteral("They use Salesforce"), QStringLiteral("Budget is set for Q3")};
    summary.actionItems = {
        recorder::OrvoSummary::ActionItem::make(QStringLiteral("Send the deck"), QStringLiteral(" You\t"),
                                                QStringLiteral("Friday")),
        recorder::OrvoSummary::ActionItem::make(QStringLiteral("Book the room"), QStringLiteral("Sam"), std::nullopt),
        recorder::OrvoSummary::ActionItem::make(QStringLiteral("Share notes"), std::nullopt, std::nullopt),
    };
    summary.openLoops = QStringList {QStringLiteral("Who signs off?")};
    summary.source = QStringLiteral("on-device AI");
    summary.topics
        = QList<recorder::OrvoSummary::Topic> {{QStringLiteral("Intro"), 0, 40}, {QStringLiteral("Pricing"), 40, 110}};
    recorder::OrvoSummary::Person person;
    person.name = QStringLiteral("Dana Reyes");
    person.role = QStringLiteral("VP Sales");
    person.side = recorder::OrvoSummary::Person::Side::Theirs;
    person.context = QStringLiteral("Owns the budget");
    summary.people = QList<recorder::OrvoSummary::Person> {person};
    return recorder::OrvoMeeting::make(id, kStart, kStart.addSecs(723), 723, QStringLiteral("Zoom"), lines, summary);
}

// The recorder's stores in one temporary folder.
struct Stores
{
    QTemporaryDir dir;
    recorder::OrvoHistoryStore history {dir.filePath(QStringLiteral("Meetings"))};
    recorder::OrvoDecisionStore decisions {dir.filePath(QStringLiteral("Decisions"))};
    recorder::OrvoDictionaryStore dictionary {dir.filePath(QStringLiteral("Dictionary"))};
    recorder::OrvoThreadStore threads {dir.filePath(QStringLiteral("Memory"))};
};

} // namespace ph::test
