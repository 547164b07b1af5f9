#pragma once

#include "core/NetworkClient.h"
#include "records/Knowledge.h"

#include <QString>

#include <optional>

namespace ph::knowledge {

// The two backend operations on the user's knowledge files besides the upload:
// one page of the list (ten files, newest first, optionally narrowed to file
// names containing a search text) and the deletion of one file. No state: each
// call sends one request over the client it is given and completes once, on
// the main thread, unless `context` is gone by then. Logs page numbers, counts
// and uuids, never a search text or a file name.
class KnowledgeService
{
public:
    using PageDone = std::function<void(const APIResult<records::KnowledgeListResponse> &)>;
    using DeleteDone = std::function<void(const APIResult<void> &)>;

    static void fetchPage(const NetworkClient &client, int page, const std::optional<QString> &search, QObject *context,
                          PageDone done);
    static void deleteFile(const NetworkClient &client, const QString &knowledgeUuid, QObject *context,
                           DeleteDone done);
};

} // namespace ph::knowledge
