/*
 * Builds short, repeatable identities by hashing texts with SHA-1; a whole JSON value gets one by
 * being serialized and hashed as a single text.
 */
#include "records/Wire.h"

#include "records/Tolerant.h"

#include <QCryptographicHash>

namespace ph::records {

QString contentIdentity(std::initializer_list<QStringView> parts)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QStringView part : parts) {
        hash.addData(part.toUtf8());
        hash.addData(QByteArrayView("\x1f", 1)); // keeps ("ab","c") apart from ("a","bc")
    }
    // Sixteen hex digits keep the first 8 of the digest's 20 bytes.
    return QString::fromLatin1(hash.result().toHex().left(16));
}

QString encodedIdentity(const Json &encoded)
{
    const std::string text = encoded.dump();
    return contentIdentity({QString::fromStdString(text)});
}

} // namespace ph::records
