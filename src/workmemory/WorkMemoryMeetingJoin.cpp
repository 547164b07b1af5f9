#include "workmemory/WorkMemoryMeetingJoin.h"

namespace ph::workmemory::WorkMemoryMeetingJoin {

std::optional<QString> placeLabel(const WorkMemoryDigest::Visit &visit)
{
    return WorkMemoryDigest::placeLabel(visit);
}

QStringList labels(const QDateTime &start, const QDateTime &end, const QList<WorkMemoryDigest::Visit> &sorted)
{
    QStringList result;
    for (const auto &visit : sorted) {
        if (visit.capturedAt < start || visit.capturedAt >= end)
            continue;
        const WorkMemorySurfaceClass surface = classifySurface(visit.domain, visit.appName);
        if (surface == WorkMemorySurfaceClass::Personal || surface == WorkMemorySurfaceClass::Ambient)
            continue;
        const std::optional<QString> label = placeLabel(visit);
        if (!label || result.contains(*label))
            continue;
        result.append(*label);
        if (result.size() >= kMaxLabels)
            break;
    }
    return result;
}

Join join(const Meeting &meeting, const QList<WorkMemoryDigest::Visit> &sorted)
{
    return {meeting, labels(meeting.startedAt.addSecs(-kBeforeSeconds), meeting.startedAt, sorted),
            labels(meeting.startedAt, meeting.endedAt, sorted),
            labels(meeting.endedAt, meeting.endedAt.addSecs(kAfterSeconds), sorted)};
}

QString render(const Join &join, const WorkMemoryCalendar &calendar)
{
    const QString separator = QStringLiteral(" \u00b7 ");
    QStringList lines {join.meeting.title + QStringLiteral(" - ") + calendar.hourMinute(join.meeting.startedAt)
                       + u'\u2013' + calendar.hourMinute(join.meeting.endedAt)};
    if (!join.before.isEmpty())
        lines.append(QStringLiteral("  before: ") + join.before.join(separator));
    if (!join.during.isEmpty())
        lines.append(QStringLiteral("  during: ") + join.during.join(separator));
    if (!join.after.isEmpty())
        lines.append(QStringLiteral("  after: ") + join.after.join(separator));
    return lines.join(u'\n');
}

} // namespace ph::workmemory::WorkMemoryMeetingJoin
