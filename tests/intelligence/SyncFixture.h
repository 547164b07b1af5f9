#pragma once

// Stored meetings for the sync and re-summarising tests.

#include "recorder/OrvoMeeting.h"

#include <QTimeZone>

namespace ph::intelligence::test {

using recorder::OrvoMeeting;
using recorder::OrvoSummary;
using recorder::TranscriptLine;

inline QDateTime syncEpoch()
{
    return QDateTime(QDate(2025, 3, 4), QTime(15, 6, 7, 89), QTimeZone::utc());
}

// Meeting `index` starts `index` hours after the epoch; ids differ in their
// last digits, so id order and start order are unrelated only through `ids`.
inline OrvoMeeting syncMeeting(int index, int lineCount = 3)
{
    const QDateTime start = syncEpoch().addSecs(qint64(index) * 3600);
    QList<TranscriptLine> lines;
    for (int i = 0; i < lineCount; ++i) {
        const auto speaker = i % 2 == 0 ? TranscriptLine::Speaker::Me : TranscriptLine::Speaker::Them;
        lines.append(TranscriptLine::make(
            speaker,
            QStringLiteral("We agreed the pilot budget is $%1 thousand and I'll send the contract by Friday.")
                .arg(index * 10 + i),
            start.addSecs(i * 5), qint64(i) * 5000, qint64(i) * 5000 + 4000,
            speaker == TranscriptLine::Speaker::Them ? std::optional<QString>(QStringLiteral("S1")) : std::nullopt));
    }
    const QUuid id = QUuid::fromString(QStringLiteral("%1-0000-4000-8000-%2")
                                           .arg(quint32(0x10000000u + quint32(index) * 7919u), 8, 16, QLatin1Char('0'))
                                           .arg(index, 12, 10, QLatin1Char('0')));
    return OrvoMeeting::make(id, start, start.addSecs(1800), 1800, QStringLiteral("Zoom"), lines);
}

} // namespace ph::intelligence::test
