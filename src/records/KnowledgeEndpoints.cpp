#include "records/KnowledgeEndpoints.h"

namespace ph::records::KnowledgeEndpoints {
namespace {

QString knowledgePath(const QString &knowledgeId)
{
    return QStringLiteral("api/knowledge/") + APIEndpoint::pathSegment(knowledgeId) + u'/';
}

} // namespace

APIEndpoint listKnowledge(int page, const std::optional<QString> &search)
{
    QList<APIEndpoint::QueryItem> query {
        {QStringLiteral("ordering"), QStringLiteral("-created_at")},
        {QStringLiteral("knowledge_type__in"), QStringLiteral("ask_ai")},
        {QStringLiteral("page"), QString::number(page)},
        {QStringLiteral("limit"), QStringLiteral("10")},
    };
    if (search && !search->isEmpty())
        query.append({QStringLiteral("file_name__icontains"), *search});
    return APIEndpoint::get(QStringLiteral("api/knowledge/"), std::move(query))
        .withMaxReplyBytes(APIEndpoint::kPageReply);
}

APIEndpoint createKnowledge(const KnowledgeCreateRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/knowledge/"), request.toJson())
        .withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint updateKnowledge(const QString &knowledgeId, const KnowledgeUpdateRequest &request)
{
    return APIEndpoint::patch(knowledgePath(knowledgeId), request.toJson()).withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint deleteKnowledge(const QString &knowledgeId)
{
    return APIEndpoint::remove(knowledgePath(knowledgeId)).withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint chat(const ChatRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/chat/"), request.toJson()).withMaxReplyBytes(APIEndpoint::kLargeReply);
}

} // namespace ph::records::KnowledgeEndpoints
