#pragma once

#include "core/Expected.h"
#include "core/NetworkClient.h"
#include "records/Knowledge.h"

#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace ph::knowledge {

// Puts one file into the knowledge base in three steps: the backend creates
// its record and hands over the storage service's upload form, the file is
// posted to the storage service (multipart form data, streamed from disk, no
// bearer token, HTTPS outside developer builds and loopback), and the backend
// is told that the upload finished. A failure after the record exists deletes
// it again (best effort), so no half-uploaded file stays listed.
//
// The upload runs to its end even when the caller goes away; `done` then
// lands nowhere. It completes once, on the main thread, with the record the
// backend created or the line to show the user. Logs the storage host, byte
// counts and the record's uuid, never the form, a field or a file name.
class KnowledgeUploader
{
public:
    static constexpr qint64 kMaxBytes = 25'000'000;

    using Result = Expected<records::KnowledgeItem, QString>;
    using Done = std::function<void(const Result &)>;

    // Why `path` cannot be uploaded (not readable, empty, over kMaxBytes, not
    // a PDF or a text file), as one line for the user; nothing when it can.
    static std::optional<QString> refusal(const QString &path);

    // The line under the header when an upload of `fileName` failed.
    static QString failureLine(const QString &fileName);

    // Checks the file first: a refused file sends nothing.
    static void upload(const NetworkClient &client, const QString &path, QObject *context, Done done,
                       QNetworkAccessManager *network = nullptr);

private:
    class Run;
};

} // namespace ph::knowledge
