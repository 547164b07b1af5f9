#include "knowledge/KnowledgeService.h"

#include "records/KnowledgeEndpoints.h"

#include <QLoggingCategory>

namespace ph::knowledge {

namespace {
Q_LOGGING_CATEGORY(lcKnowledgeService, "com.Tarnwick.Mirel.knowledge.KnowledgeService", QtInfoMsg)
}

void KnowledgeService::fetchPage(const NetworkClient &client, int page, const std::optional<QString> &search,
                                 QObject *context, PageDone done)
{
    const bool searching = search && !search->isEmpty();
    qCInfo(lcKnowledgeService) << "fetching page" << page << (searching ? "with a search" : "without a search");
    client.request<records::KnowledgeListResponse>(
        records::KnowledgeEndpoints::listKnowledge(page, search), context,
        [page, done = std::move(done)](const APIResult<records::KnowledgeListResponse> &result) {
            if (result)
                qCInfo(lcKnowledgeService) << "page" << page << "holds" << result->data.size() << "files of"
                                           << result->count << "dropped" << result->droppedCount;
            else
                qCInfo(lcKnowledgeService)
                    << "page" << page << "failed:" << int(result.error().kind()) << result.error().statusCode();
            done(result);
        });
}

void KnowledgeService::deleteFile(const NetworkClient &client, const QString &knowledgeUuid, QObject *context,
                                  DeleteDone done)
{
    qCInfo(lcKnowledgeService) << "deleting" << knowledgeUuid;
    client.send(records::KnowledgeEndpoints::deleteKnowledge(knowledgeUuid), context,
                [knowledgeUuid, done = std::move(done)](const APIResult<void> &result) {
                    if (result)
                        qCInfo(lcKnowledgeService) << "deleted" << knowledgeUuid;
                    else
                        qCInfo(lcKnowledgeService)
                            << "deleting" << knowledgeUuid << "failed:" << int(result.error().kind())
                            << result.error().statusCode();
                    done(result);
                });
}

} // namespace ph::knowledge
