#include "workmemory/WorkMemoryVectorIndex.h"

#include <QtEndian>

#include <bit>
#include <cstring>

namespace ph::workmemory::WorkMemoryVectorIndex {

namespace {

constexpr quint16 kVersion = 1;

QByteArray uuidBytes(const QUuid &id)
{
    return id.toRfc4122();
}

bool headerIsRight(QByteArrayView file)
{
    return file.size() >= kHeaderSize && file.first(kHeaderSize) == QByteArrayView(header());
}

Row readRow(const char *at)
{
    Row row;
    row.captureID = QUuid::fromRfc4122(QByteArrayView(at, 16));
    row.capturedAtMillis = qFromLittleEndian<qint64>(at + 16);
    row.start = qFromLittleEndian<qint32>(at + 24);
    row.count = qFromLittleEndian<qint32>(at + 28);
    row.vector.resize(size_t(kDimension));
    for (qsizetype i = 0; i < kDimension; ++i)
        row.vector[size_t(i)] = fromHalf(qFromLittleEndian<quint16>(at + 32 + 2 * i));
    return row;
}

QList<Row> readRows(QByteArrayView file, qsizetype count)
{
    QList<Row> rows;
    rows.reserve(count);
    for (qsizetype k = 0; k < count; ++k)
        rows.append(readRow(file.data() + kHeaderSize + k * kRowSize));
    return rows;
}

} // namespace

QByteArray magic()
{
    return QByteArrayLiteral("PHWM");
}

QByteArray header()
{
    QByteArray bytes = magic();
    bytes.resize(kHeaderSize);
    qToLittleEndian<quint16>(kVersion, bytes.data() + 4);
    qToLittleEndian<quint16>(quint16(kDimension), bytes.data() + 6);
    return bytes;
}

QByteArray encodeRows(const QList<Row> &rows)
{
    QByteArray bytes(rows.size() * kRowSize, '\0');
    char *at = bytes.data();
    for (const Row &row : rows) {
        const QByteArray id = uuidBytes(row.captureID);
        std::memcpy(at, id.constData(), 16);
        qToLittleEndian<qint64>(row.capturedAtMillis, at + 16);
        qToLittleEndian<qint32>(row.start, at + 24);
        qToLittleEndian<qint32>(row.count, at + 28);
        const qsizetype values = std::min<qsizetype>(qsizetype(row.vector.size()), kDimension);
        for (qsizetype i = 0; i < values; ++i)
            qToLittleEndian<quint16>(toHalf(row.vector[size_t(i)]), at + 32 + 2 * i);
        at += kRowSize;
    }
    return bytes;
}

std::optional<QList<Row>> decode(QByteArrayView file)
{
    if (!headerIsRight(file) || (file.size() - kHeaderSize) % kRowSize != 0)
        return std::nullopt;
    return readRows(file, (file.size() - kHeaderSize) / kRowSize);
}

std::optional<QList<Row>> decodeWholeRows(QByteArrayView file)
{
    if (!headerIsRight(file))
        return std::nullopt;
    return readRows(file, (file.size() - kHeaderSize) / kRowSize);
}

std::optional<QList<RowKey>> wholeRowKeys(QByteArrayView file)
{
    if (!headerIsRight(file))
        return std::nullopt;
    const qsizetype count = (file.size() - kHeaderSize) / kRowSize;
    QList<RowKey> keys;
    keys.reserve(count);
    for (qsizetype k = 0; k < count; ++k) {
        const char *at = file.data() + kHeaderSize + k * kRowSize;
        keys.append({QUuid::fromRfc4122(QByteArrayView(at, 16)), qFromLittleEndian<qint64>(at + 16)});
    }
    return keys;
}

bool containsCapture(QByteArrayView file, const QUuid &id)
{
    const QByteArray wanted = uuidBytes(id);
    for (qsizetype at = kHeaderSize; at + kRowSize <= file.size(); at += kRowSize)
        if (std::memcmp(file.data() + at, wanted.constData(), 16) == 0)
            return true;
    return false;
}

quint16 toHalf(float value)
{
    const quint32 f = std::bit_cast<quint32>(value);
    const quint16 sign = quint16((f >> 16) & 0x8000u);
    quint32 exponent = f & 0x7f800000u;
    // Infinity, NaN, and values too large for binary16.
    if (exponent >= 0x47800000u) {
        if (exponent == 0x7f800000u && (f & 0x007fffffu) != 0)
            return quint16(sign | 0x7e00u);
        return quint16(sign | 0x7c00u);
    }
    // Subnormal binary16 values, or zero.
    if (exponent <= 0x38000000u) {
        if (exponent < 0x33000000u)
            return sign;
        exponent >>= 23;
        quint32 significand = 0x00800000u + (f & 0x007fffffu);
        const quint32 lost = f & 0x000007ffu;
        significand >>= (113 - exponent);
        // Round to nearest, ties to even: skip the increment only for an exact tie on an even result.
        if ((significand & 0x00003fffu) != 0x00001000u || lost)
            significand += 0x00001000u;
        return quint16(sign + quint16(significand >> 13));
    }
    const quint16 halfExponent = quint16((exponent - 0x38000000u) >> 13);
    quint32 significand = f & 0x007fffffu;
    if ((significand & 0x00003fffu) != 0x00001000u)
        significand += 0x00001000u;
    // A carry out of the significand moves into the exponent, up to infinity.
    return quint16(sign + quint16((significand >> 13) + halfExponent));
}

float fromHalf(quint16 half)
{
    const quint32 sign = quint32(half & 0x8000u) << 16;
    const quint32 exponent = (half >> 10) & 0x1fu;
    quint32 significand = half & 0x03ffu;
    quint32 bits = 0;
    if (exponent == 0) {
        if (significand == 0) {
            bits = sign;
        } else {
            // Subnormal: normalise into a float.
            int shift = 0;
            while ((significand & 0x0400u) == 0) {
                significand <<= 1;
                ++shift;
            }
            significand &= 0x03ffu;
            bits = sign | (quint32(127 - 15 - shift + 1) << 23) | (significand << 13);
        }
    } else if (exponent == 0x1f) {
        bits = sign | 0x7f800000u | (significand << 13);
    } else {
        bits = sign | ((exponent + 127 - 15) << 23) | (significand << 13);
    }
    return std::bit_cast<float>(bits);
}

} // namespace ph::workmemory::WorkMemoryVectorIndex
