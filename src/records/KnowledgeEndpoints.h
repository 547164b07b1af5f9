#pragma once

// The backend's knowledge files (records/Knowledge.h) and the chat grounded in
// them. The chat's body is passed as JSON until the chat screen owns its
// records.

#include "core/APIEndpoint.h"
#include "records/Knowledge.h"

namespace ph::records::KnowledgeEndpoints {

// Ten files a page, newest first; an empty search is left out.
APIEndpoint listKnowledge(int page, const std::optional<QString> &search = std::nullopt);
// Replies: KnowledgeListResponse, KnowledgeCreateResponse, KnowledgeItem.
APIEndpoint createKnowledge(const KnowledgeCreateRequest &request);
APIEndpoint updateKnowledge(const QString &knowledgeId, const KnowledgeUpdateRequest &request);
APIEndpoint deleteKnowledge(const QString &knowledgeId);
APIEndpoint chat(const Json &request);

} // namespace ph::records::KnowledgeEndpoints
