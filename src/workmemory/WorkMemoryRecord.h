#pragma once

// One kept capture and its file: a JSON object named by the capture time in
// milliseconds and the content hash ("<ms>-<hash>.json"), in a folder per
// local day ("yyyy-MM-dd") under the work-memory folder.

#include "workmemory/WorkMemoryCapture.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ph::workmemory {

struct WorkMemoryRecord
{
    QUuid id;
    QDateTime capturedAt;
    QString bundleId;
    QString appName;
    std::optional<QString> windowTitle; // redacted
    std::optional<QString> domain; // normalised host, browsers only
    QString text; // flattened and redacted
    QList<RedactionRecord> redactions;
    qint64 nodes = 0;
    QString trigger; // "quiet", "ceiling" or "focus"
    QString contentHash; // sha256Hex(text)
    std::optional<qint64> representedCount;

    friend bool operator==(const WorkMemoryRecord &, const WorkMemoryRecord &) = default;

    // Throws wire::DecodeError: "capturedAt" must be UTC with whole seconds
    // ("2025-01-06T09:00:00Z"), every key but "windowTitle", "domain" and
    // "representedCount" must be present.
    static WorkMemoryRecord fromJson(const Json &value);
    Json toJson() const;
};

// The first 12 bytes of the SHA-256 of the text's UTF-8, as 24 lower-case hex digits.
QString sha256Hex(const QString &text);

// Milliseconds since 1970 of a capture time, as in file names and index rows.
qint64 captureMillis(const QDateTime &capturedAt);

// The local day folder of a capture time: "yyyy-MM-dd".
QString dayFolderName(const QDateTime &capturedAt);

// "<ms>-<hash>.json".
QString recordFileName(const WorkMemoryRecord &record);

// The milliseconds that lead a record file's name (any path works); 0 when
// the name does not start with a decimal number.
qint64 recordFileTime(const QString &path);
// The same for a bare file name's bytes, as a folder listing gives them.
qint64 recordFileNameTime(QByteArrayView name);

// Compact JSON of the record; empty when it cannot be encoded.
QByteArray encodeRecord(const WorkMemoryRecord &record);
// The record of a file's bytes, or nothing when they do not decode.
std::optional<WorkMemoryRecord> decodeRecord(const QByteArray &bytes);

} // namespace ph::workmemory
