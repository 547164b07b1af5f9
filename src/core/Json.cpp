/*
 * Converts between text and JSON values, and between times and ISO text. The QDateTime converters
 * go through formatIsoDate and parseIsoDate, so record members and direct callers share one
 * format. Bad input makes the parse functions return nullopt, while from_json throws type_error.
 */
#include "core/Json.h"

#include "core/JsonDepth.h"

#include <QTimeZone>

namespace nlohmann {

void adl_serializer<QDateTime>::to_json(json &j, const QDateTime &t)
{
    j = ph::json::formatIsoDate(t).toStdString();
}

void adl_serializer<QDateTime>::from_json(const json &j, QDateTime &t)
{
    if (!j.is_string())
        throw json::type_error::create(302, "type must be a time string, but is " + std::string(j.type_name()), &j);
    const auto parsed = ph::json::parseIsoDate(QString::fromStdString(j.get<std::string>()));
    if (!parsed)
        throw json::type_error::create(302, "text is not an ISO 8601 time", &j);
    t = *parsed;
}

} // namespace nlohmann

namespace ph::json {

std::optional<Json> parse(QByteArrayView text)
{
    if (nestsDeeperThan(text))
        return std::nullopt;
    // With no callback and exceptions off, a syntax error yields a discarded value, which must be
    // tested before use.
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QByteArray dump(const Json &value)
{
    // Invalid UTF-8 in a string becomes U+FFFD here; the default handler would throw.
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QByteArray dumpPretty(const Json &value)
{
    return QByteArray::fromStdString(value.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

std::optional<QDateTime> parseIsoDate(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

QString formatIsoDate(const QDateTime &time)
{
    // The 'Z' is literal text, so the conversion must come first: 16:05 at +02:00 is written as
    // 14:05Z.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

} // namespace ph::json
