#include "workmemory/WorkMemoryRecord.h"

#include "core/JsonRecord.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace ph::workmemory {

namespace {

// The canonical 36-character form; the writer uses upper case.
struct UuidCodec
{
    static QUuid read(const Json &value, const char *key)
    {
        static const QRegularExpression canonical(
            QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
        const QString text = wire::read<QString>(value, key);
        if (!canonical.match(text).hasMatch())
            wire::fail(key, "a UUID");
        return QUuid::fromString(text);
    }
    static Json write(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }
};

// RFC 3339 in UTC with whole seconds: "2025-01-06T09:00:00Z".
struct SecondsCodec
{
    static QDateTime read(const Json &value, const char *key)
    {
        static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
        const QString text = wire::read<QString>(value, key);
        if (!form.match(text).hasMatch())
            wire::fail(key, "a UTC time with whole seconds");
        QDateTime time = QDateTime::fromString(text.chopped(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        if (!time.isValid())
            wire::fail(key, "a UTC time with whole seconds");
        time.setTimeZone(QTimeZone::utc());
        return time;
    }
    static Json write(const QDateTime &time)
    {
        return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).append(u'Z').toStdString();
    }
};

auto recordFields()
{
    using R = WorkMemoryRecord;
    return std::tuple {wire::fieldAs<UuidCodec>("id", &R::id),
                       wire::fieldAs<SecondsCodec>("capturedAt", &R::capturedAt),
                       wire::field("bundleId", &R::bundleId),
                       wire::field("appName", &R::appName),
                       wire::field("windowTitle", &R::windowTitle),
                       wire::field("domain", &R::domain),
                       wire::field("text", &R::text),
                       wire::field("redactions", &R::redactions),
                       wire::field("nodes", &R::nodes),
                       wire::field("trigger", &R::trigger),
                       wire::field("contentHash", &R::contentHash),
                       wire::field("representedCount", &R::representedCount)};
}

} // namespace

WorkMemoryRecord WorkMemoryRecord::fromJson(const Json &value)
{
    return wire::decodeFields<WorkMemoryRecord>(value, "work-memory record", recordFields());
}

Json WorkMemoryRecord::toJson() const
{
    return wire::encodeFields(*this, recordFields());
}

QString sha256Hex(const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.first(12).toHex());
}

qint64 captureMillis(const QDateTime &capturedAt)
{
    return capturedAt.toMSecsSinceEpoch();
}

QString dayFolderName(const QDateTime &capturedAt)
{
    return capturedAt.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString recordFileName(const WorkMemoryRecord &record)
{
    return QString::number(captureMillis(record.capturedAt)) + u'-' + record.contentHash + QStringLiteral(".json");
}

qint64 recordFileTime(const QString &path)
{
    return recordFileNameTime(QFileInfo(path).fileName().toUtf8());
}

qint64 recordFileNameTime(QByteArrayView name)
{
    // The first run of characters between dashes, one leading '+' allowed.
    qsizetype begin = 0;
    while (begin < name.size() && name[begin] == '-')
        ++begin;
    qsizetype end = begin;
    while (end < name.size() && name[end] != '-')
        ++end;
    QByteArrayView part = name.sliced(begin, end - begin);
    if (part.startsWith('+'))
        part = part.sliced(1);
    if (part.isEmpty())
        return 0;
    qint64 value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9')
            return 0;
        const int digit = c - '0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

QByteArray encodeRecord(const WorkMemoryRecord &record)
{
    try {
        return json::dump(record.toJson());
    } catch (const Json::exception &) {
        return {};
    }
}

std::optional<WorkMemoryRecord> decodeRecord(const QByteArray &bytes)
{
    const auto value = json::parse(bytes);
    if (!value)
        return std::nullopt;
    try {
        return WorkMemoryRecord::fromJson(*value);
    } catch (const wire::DecodeError &) {
        return std::nullopt;
    } catch (const Json::exception &) {
        return std::nullopt;
    }
}

} // namespace ph::workmemory
