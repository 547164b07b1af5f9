#pragma once

// What is owed right now: the open commitment threads turned into at most
// three lines, each with its evidence (who owes whom, and why now: the
// company is met soon, or the thread has been open a week or more). A pure
// function over its input; any thread.

#include "recorder/OrvoThread.h"
#include "recorder/OrvoUpcomingMonitor.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace ph::intelligence::AideRanking {

constexpr int kMaxItems = 3;
constexpr qint64 kVerySoonSeconds = 900;
constexpr qint64 kWithinDaySeconds = 86400;
constexpr qint64 kLongOpenSeconds = 604800;

// One meeting of one company, past or future.
using Meeting = recorder::RankedMeeting;
// One owed item: the commitment and its evidence.
using Item = recorder::RankedItem;

struct Input
{
    QDateTime now;
    QList<recorder::OrvoThread> threads;
    QList<Meeting> meetings;
    QHash<QString, QString> companyNames; // company key to name, for companies not met soon
};

// At most three items, best first: meetings within 15 minutes, then within a
// day, then threads open a week or more; what the user owes first within each.
QList<Item> rank(const Input &input);

} // namespace ph::intelligence::AideRanking
