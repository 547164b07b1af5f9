#pragma once

// The day's vector index file "index.svec": an 8-byte header ("PHWM",
// version 1 and dimension 512 as little-endian 16-bit integers) followed by
// rows of 1056 bytes: the capture's 16 UUID bytes, its time in milliseconds
// (signed 64-bit), the chunk's start and count (signed 32-bit) and 512
// half-precision values. All integers little-endian.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace ph::workmemory::WorkMemoryVectorIndex {

inline constexpr qsizetype kHeaderSize = 8;
inline constexpr qsizetype kDimension = 512;
inline constexpr qsizetype kRowSize = 16 + 8 + 4 + 4 + 2 * kDimension; // 1056

struct Row
{
    QUuid captureID;
    qint64 capturedAtMillis = 0;
    qint32 start = 0;
    qint32 count = 0;
    std::vector<float> vector; // 512 unit-length values
    // Which embedder made the vector ("" for the built-in hashed vectors).
    // Not part of the row's bytes: the store keeps it for the whole index
    // (LocalWorkMemoryStore.h), and decoded rows leave it empty.
    QString embedder = {};
    friend bool operator==(const Row &, const Row &) = default;
};

// "PHWM".
QByteArray magic();
// The magic, version 1 and dimension 512.
QByteArray header();

// The rows' bytes without a header. A vector shorter than 512 values is
// padded with zeros, a longer one cut.
QByteArray encodeRows(const QList<Row> &rows);

// The rows of a whole file, or nothing unless the header is right and the
// length is the header plus whole rows.
std::optional<QList<Row>> decode(QByteArrayView file);

// The whole rows after a right header, a torn last row left out; nothing
// when the header is wrong. For the store, which keeps what an interrupted
// append left whole.
std::optional<QList<Row>> decodeWholeRows(QByteArrayView file);

// What names a row, read without its vector.
struct RowKey
{
    QUuid captureID;
    qint64 capturedAtMillis = 0;
};

// The keys of the whole rows after a right header, in file order; nothing
// when the header is wrong. Row k starts at kHeaderSize + k * kRowSize.
std::optional<QList<RowKey>> wholeRowKeys(QByteArrayView file);

// Whether a whole row after the header carries `id` (the header is not read).
bool containsCapture(QByteArrayView file, const QUuid &id);

// IEEE 754 binary16 conversions: round to nearest, ties to even; NaN becomes
// the quiet NaN 0x7E00 with its sign.
quint16 toHalf(float value);
float fromHalf(quint16 half);

} // namespace ph::workmemory::WorkMemoryVectorIndex
