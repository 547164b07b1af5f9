/*
 * Parses an internet date-time such as "2024-03-05T14:07:09.5+02:00" and returns it in UTC. The
 * first 19 characters are read at fixed positions, then an optional fraction, then a mandatory
 * zone that must end the text.
 */
#include "records/TimeText.h"

namespace ph::records {

namespace {

// The number written by `count` ASCII digits at `pos`, or -1.
int digits(QStringView text, qsizetype pos, int count)
{
    // Checked before any character is read, so callers may probe positions past the end of a short
    // text.
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool is(QStringView text, qsizetype pos, char16_t c)
{
    return pos < text.size() && text[pos].unicode() == c;
}

// The offset in seconds east of UTC written at `pos` to the end: "Z",
// "±hh:mm", "±hhmm" or "±hh".
std::optional<int> zoneOffset(QStringView text, qsizetype pos)
{
    const qsizetype rest = text.size() - pos;
    if (rest == 1 && (is(text, pos, u'Z') || is(text, pos, u'z')))
        return 0;
    if (!is(text, pos, u'+') && !is(text, pos, u'-'))
        return std::nullopt;
    const int hours = digits(text, pos + 1, 2);
    // Stays -1 when the remaining length fits no form, so "+5:30" or trailing text fails the range
    // test below.
    int minutes = -1;
    if (rest == 3)
        minutes = 0;
    else if (rest == 5)
        minutes = digits(text, pos + 3, 2);
    else if (rest == 6 && is(text, pos + 3, u':'))
        minutes = digits(text, pos + 4, 2);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return std::nullopt;
    // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800.
    return (is(text, pos, u'-') ? -1 : 1) * (hours * 3600 + minutes * 60);
}

} // namespace

std::optional<QDateTime> parseInternetDateTime(QStringView text)
{
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || !is(text, 4, u'-')
        || !is(text, 7, u'-') || !(is(text, 10, u'T') || is(text, 10, u't')) || !is(text, 13, u':')
        || !is(text, 16, u':'))
        return std::nullopt;

    // The position just after the seconds.
    qsizetype pos = 19;
    int millis = 0;
    if (is(text, pos, u'.')) {
        const qsizetype start = ++pos;
        while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128)
            ++pos;
        const qsizetype count = pos - start;
        if (count == 0 || count > 9)
            return std::nullopt;
        // Pads or cuts the fraction to three digits: ".5" gives 500, ".123456" gives 123 without
        // rounding.
        for (qsizetype i = 0; i < 3; ++i)
            millis = millis * 10 + (i < count ? text[start + i].unicode() - u'0' : 0);
    }

    const std::optional<int> offsetSeconds = zoneOffset(text, pos);
    if (!offsetSeconds)
        return std::nullopt;
    // The digit checks allow any two-digit number; QDate and QTime reject February 30, hour 24 and
    // second 60.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millis);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Subtracting the eastward offset gives UTC: 14:00 at +02:00 becomes 12:00, and the date rolls
    // over where needed.
    return QDateTime(date, time, Qt::UTC).addSecs(-*offsetSeconds);
}

} // namespace ph::records
