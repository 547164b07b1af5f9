/*
 * Converts dates and identifiers between Qt types and the forms stored in JSON. The codecs lean on
 * the free functions for the conversion and add the error handling: where the date parser returns
 * none, its codec throws a decode error. Normalizing a QDateTime runs it through the same
 * formatter and parser, so it loses exactly what a save and a load would lose.
 */
#include "recorder/MeetingDate.h"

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
    // The Z is quoted, a plain letter to the formatter, so without toUTC a local time would be
    // labelled as UTC.
    return date.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'");
}

std::optional<QDateTime> parseMeetingDate(QStringView text)
{
    // "YYYY-MM-DDTHH:MM:SS.f+" then "Z" or "+HH:MM"/"-HH:MM", read by hand:
    // every line of every meeting file goes through here at start-up.
    const auto digits = [&text](qsizetype at, qsizetype count) -> int {
        // Gives -1 at the first character that is not an ASCII digit. It checks no bounds: the
        // caller makes sure that the range lies within the text.
        int value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    // 21 is the shortest length with a fraction: 19 characters up to the seconds, the point and
    // one digit. Tested first, it keeps the fixed positions below within the text.
    if (text.size() < 21 || text.at(4) != u'-' || text.at(7) != u'-' || (text.at(10) != u'T' && text.at(10) != u't')
        || text.at(13) != u':' || text.at(16) != u':' || text.at(19) != u'.')
        return std::nullopt;
    qsizetype end = 20;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps the scan to those the
    // lambda can read.
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128)
        ++end;
    if (end == 20)
        return std::nullopt;
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
    // Digits past the millisecond are cut, as the formatter does.
    int milliseconds = digits(20, std::min<qsizetype>(3, end - 20));
    // ".5" reads as 5 and is padded twice, to 500.
    for (qsizetype n = end - 20; n < 3; ++n)
        milliseconds *= 10;
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || milliseconds < 0)
        return std::nullopt;
    int offsetSeconds = 0;
    const QStringView zone = text.mid(end);
    if (zone.size() == 6 && (zone.at(0) == u'+' || zone.at(0) == u'-') && zone.at(3) == u':') {
        const int hours = digits(end + 1, 2);
        const int minutes = digits(end + 4, 2);
        if (hours < 0 || minutes < 0 || hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60 * (zone.at(0) == u'-' ? -1 : 1);
    } else if (zone != u"Z" && zone != u"z") {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, milliseconds);
    // Catches what the digit checks let through, such as 30 February or a second of 60.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // "14:00:00.0+05:30" has an offset of 19800 seconds, and taking it away gives 08:30 UTC.
    return QDateTime(date, time, QTimeZone::utc()).addSecs(-offsetSeconds);
}

QDateTime normalizeMeetingDate(const QDateTime &date)
{
    if (!date.isValid())
        return date;
    // A year below zero is written with a minus sign and does not parse, so such a date comes back
    // unchanged.
    return parseMeetingDate(meetingDateText(date)).value_or(date);
}

QDateTime normalizeMeetingDate(std::chrono::system_clock::time_point date)
{
    // floor rounds towards the past on both sides of 1970: half a millisecond before it becomes
    // -1, not 0.
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(date.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(milliseconds.count(), QTimeZone::utc());
}

double referenceSeconds(const QDateTime &date)
{
    return double(referenceDate().msecsTo(date)) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    // Rounded, since the product can land just under a whole millisecond and a plain cast would
    // then lose one.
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
    // llround has no defined result for NaN or infinity.
    if (!std::isfinite(seconds))
        wire::fail(key, "a date");
    return fromReferenceSeconds(seconds);
}

Json ReferenceDateCodec::write(const QDateTime &date)
{
    return referenceSeconds(date);
}

} // namespace ph::recorder
