#include "records/Knowledge.h"

#include "records/TimeText.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcKnowledge, "com.Tarnwick.Mirel.records.Knowledge", QtInfoMsg)

namespace ph::records {

using wire::field;

namespace {

QStringList fileNames(const Json &object)
{
    if (auto list = wire::lenient<QStringList>(object, "file_name"))
        return *list;
    if (auto name = wire::lenient<QString>(object, "file_name"))
        return {*name};
    return {};
}

constexpr std::tuple createRequestFields {
    field("knowledge_type", &KnowledgeCreateRequest::knowledgeType),
    field("file_name", &KnowledgeCreateRequest::fileName),
};

constexpr std::tuple createResponseFields {
    field("knowledge", &KnowledgeCreateResponse::knowledge),
    field("upload_presigned_url", &KnowledgeCreateResponse::uploadPresignedUrl),
};

constexpr std::tuple updateRequestFields {field("is_uploaded", &KnowledgeUpdateRequest::isUploaded)};

} // namespace

QString KnowledgeItem::displayDate(const QLocale &locale, const QTimeZone &zone) const
{
    const std::optional<QDateTime> instant = parseInternetDateTime(timestamp);
    if (!instant)
        return timestamp;
    return locale.toString(instant->toTimeZone(zone), u"MMM d, yyyy");
}

KnowledgeItem KnowledgeItem::fromJson(const Json &value)
{
    const Json &object = wire::requireObject(value, "knowledge file");
    KnowledgeItem item;
    item.knowledgeUuid = wire::required<QString>(object, "knowledge_uuid");
    item.knowledgeType = wire::lenient<QString>(object, "knowledge_type");
    item.fileName = fileNames(object);
    item.isUploaded = wire::lenient<bool>(object, "is_uploaded").value_or(false);
    item.isIndexed = wire::lenient<bool>(object, "is_indexed").value_or(false);
    item.timestamp = wire::lenient<QString>(object, "timestamp").value_or(QString());
    return item;
}

Json KnowledgeItem::toJson() const
{
    Json object = Json::object();
    wire::put(object, "knowledge_uuid", knowledgeUuid);
    wire::put(object, "knowledge_type", knowledgeType);
    wire::put(object, "file_name", fileName);
    wire::put(object, "is_uploaded", isUploaded);
    wire::put(object, "is_indexed", isIndexed);
    wire::put(object, "timestamp", timestamp);
    return object;
}

Json KnowledgeCreateRequest::toJson() const
{
    return wire::encodeFields(*this, createRequestFields);
}

KnowledgeCreateResponse KnowledgeCreateResponse::fromJson(const Json &value)
{
    return wire::decodeFields<KnowledgeCreateResponse>(value, "created knowledge file", createResponseFields);
}

Json KnowledgeUpdateRequest::toJson() const
{
    return wire::encodeFields(*this, updateRequestFields);
}

KnowledgeListResponse KnowledgeListResponse::fromJson(const Json &value)
{
    const Json &object = wire::requireObject(value, "knowledge page");
    KnowledgeListResponse page;
    page.count = wire::lenient<qint64>(object, "count").value_or(0);
    page.size = wire::lenient<qint64>(object, "size").value_or(0);
    auto files = wire::readEach<KnowledgeItem>(object, "data");
    page.data = std::move(files.items);
    page.droppedCount = files.dropped;
    if (page.droppedCount > 0)
        qCWarning(lcKnowledge, "Left out %lld knowledge files of a page that did not decode", page.droppedCount);
    return page;
}

} // namespace ph::records
