#pragma once

// Stored meetings and commitment threads for the accounts tests and the
// benchmark: a meeting of a company, a thread of an owner and state.

#include "recorder/OrvoMeeting.h"
#include "recorder/OrvoThread.h"

#include <QDateTime>
#include <QUuid>

namespace ph::test::accounts {

using recorder::OrvoThread;
using Owner = OrvoThread::Owner;
using State = OrvoThread::State;

// A meeting with a company (none for an empty key) and, optionally, people.
inline recorder::OrvoMeeting meeting(const QString &key, const QString &name, const QDateTime &at,
                                     const QString &title = QStringLiteral("Weekly sync"),
                                     const QList<recorder::OrvoSummary::Person> &people = {})
{
    recorder::OrvoSummary summary;
    summary.headline = title;
    summary.source = QStringLiteral("on-device AI");
    summary.people = people;
    std::optional<recorder::OrvoCompany> company;
    if (!key.isEmpty())
        company = recorder::OrvoCompany {key, name};
    return recorder::OrvoMeeting::make(QUuid::createUuid(), at, at.addSecs(1800), 1800, QStringLiteral("Zoom"), {},
                                       summary, std::nullopt, std::nullopt, company);
}

inline OrvoThread commitment(const QString &key, const QString &text, Owner owner, State state = State::Open,
                             const QDateTime &updatedAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC))
{
    return {OrvoThread::makeId(key, text, owner), key, text, owner, QUuid::createUuid(), state, updatedAt};
}

inline recorder::OrvoSummary::Person person(const QString &name, const std::optional<QString> &role = std::nullopt)
{
    return {name, role, recorder::OrvoSummary::Person::Side::Theirs, std::nullopt};
}

} // namespace ph::test::accounts
