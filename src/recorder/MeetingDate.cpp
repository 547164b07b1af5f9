#include "recorder/MeetingDate.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace ph::recorder {

namespace {

const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

} // namespace

QString meetingDateText(const QDateTime &date)
{
    return date.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'");
}

std::optional<QDateTime> parseMeetingDate(QStringView text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d+)(Z|[+-]\d{2}:\d{2})$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.capturedView(1).toInt(), match.capturedView(2).toInt(), match.capturedView(3).toInt());
    // Digits past the millisecond are cut, as the formatter does.
    const int milliseconds = match.captured(7).left(3).leftJustified(3, u'0').toInt();
    const QTime time(match.capturedView(4).toInt(), match.capturedView(5).toInt(), match.capturedView(6).toInt(),
                     milliseconds);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    const QStringView zone = match.capturedView(8);
    if (zone.compare(u"Z", Qt::CaseInsensitive) != 0) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60 * (zone.front() == u'-' ? -1 : 1);
    }
    return QDateTime(day, time, QTimeZone::utc()).addSecs(-offsetSeconds);
}

QDateTime normalizeMeetingDate(const QDateTime &date)
{
    if (!date.isValid())
        return date;
    return parseMeetingDate(meetingDateText(date)).value_or(date);
}

QDateTime normalizeMeetingDate(std::chrono::system_clock::time_point date)
{
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(date.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(milliseconds.count(), QTimeZone::utc());
}

double referenceSeconds(const QDateTime &date)
{
    return double(referenceDate().msecsTo(date)) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QUuid UuidCodec::read(const Json &value, const char *key)
{
    const QUuid id = QUuid::fromString(wire::read<QString>(value, key));
    if (id.isNull())
        wire::fail(key, "a UUID");
    return id;
}

Json UuidCodec::write(const QUuid &id)
{
    return uuidText(id).toStdString();
}

QDateTime MeetingDateCodec::read(const Json &value, const char *key)
{
    const QString text = wire::read<QString>(value, key);
    const auto date = parseMeetingDate(text);
    if (!date)
        throw wire::DecodeError("bad date: " + text.toStdString());
    return *date;
}

Json MeetingDateCodec::write(const QDateTime &date)
{
    return meetingDateText(date).toStdString();
}

QDateTime ReferenceDateCodec::read(const Json &value, const char *key)
{
    const double seconds = wire::read<double>(value, key);
    if (!std::isfinite(seconds))
        wire::fail(key, "a date");
    return fromReferenceSeconds(seconds);
}

Json ReferenceDateCodec::write(const QDateTime &date)
{
    return referenceSeconds(date);
}

} // namespace ph::recorder
