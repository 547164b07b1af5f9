#include "records/Wire.h"

#include <QCryptographicHash>

namespace ph::records {

QString contentIdentity(std::initializer_list<QStringView> parts)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QStringView part : parts) {
        hash.addData(part.toUtf8());
        hash.addData(QByteArrayView("\x1f", 1)); // keeps ("ab","c") apart from ("a","bc")
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

} // namespace ph::records
