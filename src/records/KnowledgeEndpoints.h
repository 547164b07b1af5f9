#pragma once

// The backend's knowledge files (records/Knowledge.h) and the chat grounded in
// them (records/Chat.h).

#include "core/APIEndpoint.h"
#include "records/Chat.h"
#include "records/Knowledge.h"

namespace ph::records::KnowledgeEndpoints {

// Ten files a page, newest first; an empty search is left out.
APIEndpoint listKnowledge(int page, const std::optional<QString> &search = std::nullopt);
// Replies: KnowledgeListResponse, KnowledgeCreateResponse, KnowledgeItem.
APIEndpoint createKnowledge(const KnowledgeCreateRequest &request);
APIEndpoint updateKnowledge(const QString &knowledgeId, const KnowledgeUpdateRequest &request);
APIEndpoint deleteKnowledge(const QString &knowledgeId);
// POST "api/chat/"; the reply is a ChatAnswer.
APIEndpoint chat(const ChatRequest &request);

} // namespace ph::records::KnowledgeEndpoints
