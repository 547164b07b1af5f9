#pragma once

// The text forms the recorder's files use for identifiers and dates.
//
// Meeting files write every date in UTC with exactly three fractional digits
// ("2025-03-01T14:05:09.123Z"); "threads.json" writes dates as seconds since
// 1 January 2001 UTC. Identifiers are written upper-case without braces.

#include "core/JsonRecord.h"

#include <QDateTime>
#include <QUuid>

#include <chrono>
#include <optional>

namespace ph::recorder {

// "2025-03-01T14:05:09.123Z".
QString meetingDateText(const QDateTime &date);
// A date in the meeting form: an internet date-time with fractional seconds
// ("Z" or a numeric offset). Anything else, whole seconds included, is none.
std::optional<QDateTime> parseMeetingDate(QStringView text);
// The date as it reads back from a meeting file: UTC, whole milliseconds.
QDateTime normalizeMeetingDate(const QDateTime &date);
QDateTime normalizeMeetingDate(std::chrono::system_clock::time_point date);

// Seconds since 2001-01-01T00:00:00Z, and back.
double referenceSeconds(const QDateTime &date);
QDateTime fromReferenceSeconds(double seconds);

// "1B4E28BA-2FA1-11D2-883F-0016D3CCA427".
QString uuidText(const QUuid &id);

// Field codecs for wire::fieldAs.
struct UuidCodec
{
    static QUuid read(const Json &value, const char *key);
    static Json write(const QUuid &id);
};

// Fails with "bad date: <text>" for a string that is not in the meeting form.
struct MeetingDateCodec
{
    static QDateTime read(const Json &value, const char *key);
    static Json write(const QDateTime &date);
};

struct ReferenceDateCodec
{
    static QDateTime read(const Json &value, const char *key);
    static Json write(const QDateTime &date);
};

// Reads each element of a JSON list with `read`; elements that throw are left
// out and counted in `dropped`. Anything but a list gives an empty list and
// counts one.
template<typename Read> QList<wire::ReadResult<Read>> readEachWith(const Json &list, qint64 &dropped, Read read)
{
    QList<wire::ReadResult<Read>> result;
    if (!list.is_array()) {
        ++dropped;
        return result;
    }
    result.reserve(qsizetype(list.size()));
    for (const Json &element : list) {
        try {
            result.append(read(element));
        } catch (const wire::DecodeError &) {
            ++dropped;
        } catch (const Json::exception &) {
            ++dropped;
        }
    }
    return result;
}

} // namespace ph::recorder
