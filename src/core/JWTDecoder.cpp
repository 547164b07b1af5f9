/*
 * Reads the second dot-separated segment of a token as a JSON object and looks up claims in it.
 * Each failed step of decode gives nullopt, and the lookups treat a missing or non-object
 * "user_info" as an absent claim.
 */
#include "core/JWTDecoder.h"

#include <QStringList>

namespace ph::JWTDecoder {

std::optional<QString> Payload::userInfoString(const char *key) const
{
    const auto info = raw.find("user_info");
    if (info == raw.end() || !info->is_object())
        return std::nullopt;
    return json::optionalMember<QString>(*info, key);
}

bool Payload::isEmailVerified() const
{
    const auto info = raw.find("user_info");
    if (info == raw.end() || !info->is_object())
        return false;
    // The first name holding a Boolean decides, so a false there hides a true under the second.
    for (const char *key : {"is_email_verified", "email_verified"}) {
        if (const auto flag = json::optionalMember<bool>(*info, key))
            return *flag;
    }
    return false;
}

std::optional<Payload> decode(const QString &token)
{
    const QStringList segments = token.split(u'.', Qt::SkipEmptyParts);
    if (segments.size() < 2)
        return std::nullopt;
    QByteArray segment = segments.at(1).toLatin1();
    segment.replace('-', '+').replace('_', '/');
    // Four base64 characters carry three bytes, so one left over cannot complete a byte. Otherwise
    // padding fills the group: 10 characters get two '='.
    if (segment.size() % 4 == 1)
        return std::nullopt;
    if (segment.size() % 4 != 0)
        segment.append(4 - segment.size() % 4, '=');
    const auto decoded = QByteArray::fromBase64Encoding(segment, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    auto parsed = json::parse(*decoded);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return Payload {std::move(*parsed)};
}

} // namespace ph::JWTDecoder
