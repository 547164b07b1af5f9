#pragma once

// The knowledge files the user uploads for the assistant to draw on: one
// file (`KnowledgeItem`), a page of the list (GET "api/knowledge/"), the
// creation of a file's record with the storage form to upload its bytes to
// (POST "api/knowledge/") and the mark that the upload finished (PATCH
// "api/knowledge/<uuid>/", answered by the updated item).
//
// A file decodes forgivingly: only its uuid is required and a damaged member
// falls back to its default. A page keeps the files that decode and counts
// the ones that do not, so one broken file never empties the list.

#include "records/Wire.h"

#include <QLocale>
#include <QStringList>
#include <QTimeZone>

namespace ph::records {

// The knowledge type of every file the Files screen creates.
inline constexpr QStringView kAskAIKnowledgeType = u"ask_ai";

struct KnowledgeItem
{
    QString knowledgeUuid; // required text; also the identity
    std::optional<QString> knowledgeType; // absent when missing, null or not text
    QStringList fileName; // one text becomes a list of one; anything else an empty list
    bool isUploaded = false; // false unless a boolean
    bool isIndexed = false; // false unless a boolean
    QString timestamp; // empty unless text

    const QString &id() const { return knowledgeUuid; }

    // The file's date as "MMM d, yyyy" in `locale` and `zone` (the user's by
    // default); the timestamp itself when it is no ISO 8601 date-time.
    QString displayDate(const QLocale &locale = QLocale(), const QTimeZone &zone = QTimeZone::systemTimeZone()) const;

    static KnowledgeItem fromJson(const Json &value);
    // Every key; "knowledge_type" only when present, "file_name" as a list.
    Json toJson() const;
    friend bool operator==(const KnowledgeItem &, const KnowledgeItem &) = default;
};

struct KnowledgeCreateRequest
{
    QString knowledgeType; // "ask_ai" from the Files screen
    QString fileName; // one name, not a list

    Json toJson() const;
};

struct KnowledgeCreateResponse
{
    // A present item that does not decode, or a form that is not text, fails
    // the reply.
    std::optional<KnowledgeItem> knowledge;
    // The storage service's upload form, as the backend describes it.
    std::optional<QString> uploadPresignedUrl;

    static KnowledgeCreateResponse fromJson(const Json &value);
};

// A partial update: the key is written only when the flag is set.
struct KnowledgeUpdateRequest
{
    std::optional<bool> isUploaded;

    Json toJson() const;
};

// One page of the list. A reply that is not an object fails; "count" and
// "size" are 0 unless integers; "data" keeps the files that decode.
struct KnowledgeListResponse
{
    qint64 count = 0;
    qint64 size = 0;
    QList<KnowledgeItem> data;
    qint64 droppedCount = 0; // files of the page that did not decode

    static KnowledgeListResponse fromJson(const Json &value);
};

} // namespace ph::records
