#pragma once

// Rows for the calls tests: backend calls and stored meetings built from a
// few fields.

#include "calls/MeetingSource.h"
#include "records/CallList.h"

namespace ph::test {

inline records::CallListItem call(qint64 id, std::optional<QString> startedAt = std::nullopt,
                                  std::optional<QString> account = std::nullopt,
                                  std::optional<QString> title = std::nullopt)
{
    records::CallListItem item;
    item.id = id;
    item.startedAt = std::move(startedAt);
    item.accountName = std::move(account);
    item.callTitle = std::move(title);
    return item;
}

inline calls::LocalMeeting meeting(const QString &uuid, const QDateTime &startedAt,
                                   std::optional<QString> company = std::nullopt, QStringList searchTexts = {})
{
    calls::LocalMeeting m;
    m.id = QUuid::fromString(uuid);
    m.startedAt = startedAt;
    m.companyName = std::move(company);
    m.title = QStringLiteral("Meeting ") + uuid.left(4);
    m.durationText = QStringLiteral("3m 07s");
    m.searchTexts = std::move(searchTexts);
    return m;
}

inline QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

} // namespace ph::test
