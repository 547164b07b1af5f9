#pragma once

// The backend's knowledge files and the chat grounded in them. The bodies are
// passed as JSON until the knowledge and chat screens own their records.

#include "core/APIEndpoint.h"

namespace ph::records::KnowledgeEndpoints {

// Ten files a page, newest first; an empty search is left out.
APIEndpoint listKnowledge(int page, const std::optional<QString> &search = std::nullopt);
APIEndpoint createKnowledge(const Json &request);
APIEndpoint updateKnowledge(const QString &knowledgeId, const Json &request);
APIEndpoint deleteKnowledge(const QString &knowledgeId);
APIEndpoint chat(const Json &request);

} // namespace ph::records::KnowledgeEndpoints
