#include "workmemoryui/WorkMemoryText.h"

#include "recorder/OrvoMeeting.h"

#include <QLocale>

namespace ph::workmemoryui::WorkMemoryText {

using workmemory::WorkMemoryPause::Duration;

QString rangeKey(DeleteRange range)
{
    switch (range) {
    case DeleteRange::Hour: return QStringLiteral("hour");
    case DeleteRange::Day: return QStringLiteral("day");
    case DeleteRange::Everything: return QStringLiteral("everything");
    }
    return {};
}

std::optional<DeleteRange> rangeFromKey(QStringView key)
{
    for (const DeleteRange range : kAllDeleteRanges) {
        if (key == rangeKey(range))
            return range;
    }
    return std::nullopt;
}

QString rangeLabel(DeleteRange range)
{
    switch (range) {
    case DeleteRange::Hour: return QStringLiteral("Last hour");
    case DeleteRange::Day: return QStringLiteral("Last day");
    case DeleteRange::Everything: return QStringLiteral("Everything");
    }
    return {};
}

QString rangeConfirmation(DeleteRange range)
{
    switch (range) {
    case DeleteRange::Hour: return QStringLiteral("Delete everything captured in the last hour?");
    case DeleteRange::Day: return QStringLiteral("Delete everything captured in the last day?");
    case DeleteRange::Everything: return QStringLiteral("Delete every capture on this computer?");
    }
    return {};
}

std::optional<qint64> rangeSeconds(DeleteRange range)
{
    switch (range) {
    case DeleteRange::Hour: return 3600;
    case DeleteRange::Day: return 86400;
    case DeleteRange::Everything: return std::nullopt;
    }
    return std::nullopt;
}

QString pauseLabel(Duration duration)
{
    switch (duration) {
    case Duration::FiveMinutes: return QStringLiteral("Pause for 5 minutes");
    case Duration::OneHour: return QStringLiteral("Pause for 1 hour");
    case Duration::UntilRelaunch: return QStringLiteral("Pause until I quit");
    }
    return {};
}

QString byteCount(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("Zero KB");
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    const QLocale locale;
    // Kilobytes whole, megabytes to one place, gigabytes and up to two.
    const struct
    {
        double size;
        const char *unit;
        int places;
    } units[] = {{1e3, "KB", 0}, {1e6, "MB", 1}, {1e9, "GB", 2}, {1e12, "TB", 2}};
    qsizetype chosen = 0;
    for (qsizetype i = 1; i < qsizetype(std::size(units)); ++i) {
        if (double(bytes) >= units[i].size * 0.9995)
            chosen = i;
    }
    const auto &unit = units[chosen];
    QString amount = locale.toString(double(bytes) / unit.size, 'f', unit.places);
    // "1.0 MB" reads "1 MB".
    const QString zeros = locale.decimalPoint() + QString(unit.places, locale.zeroDigit().at(0));
    if (unit.places > 0 && amount.endsWith(zeros))
        amount.chop(zeros.size());
    return amount + u' ' + QLatin1String(unit.unit);
}

QString kept(qsizetype onDisk, qint64 bytes)
{
    if (onDisk <= 0)
        return QStringLiteral("Nothing");
    return QStringLiteral("%1 capture%2, %3")
        .arg(onDisk)
        .arg(onDisk == 1 ? QString() : QStringLiteral("s"), byteCount(bytes));
}

QString listedFooter(qsizetype listed, qsizetype onDisk)
{
    return QStringLiteral("Showing the most recent %1 of %2 captures. ").arg(listed).arg(onDisk)
        + QStringLiteral("Delete below removes all of them, not only the ones listed here.");
}

QString redactionLabel(const workmemory::RedactionRecord &record)
{
    if (record.detector == QLatin1String("Scrollback"))
        return QStringLiteral("Earlier scrollback, %1 lines").arg(record.count);
    return record.detector + QStringLiteral(" x") + QString::number(record.count);
}

QString characterCount(const QString &text)
{
    return QString::number(recorder::graphemeCount(text)) + QStringLiteral(" characters");
}

QString timeOfDay(const QDateTime &at)
{
    return QLocale().toString(at.toLocalTime().time(), QLocale::ShortFormat);
}

QString capturedOn(const QString &trigger)
{
    return QStringLiteral("Captured on ") + trigger;
}

} // namespace ph::workmemoryui::WorkMemoryText
