#include "models/CallTranscript.h"

namespace ph::models {

using wire::lenient;
using wire::optional;
using wire::put;
using wire::required;

CallTranscriptMessage CallTranscriptMessage::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "transcript line");
    return {
        required<qint64>(object, "id"),
        required<QString>(object, "message"),
        optional<QString>(object, "timestamp"),
        optional<qint64>(object, "call_participant_id"),
    };
}

CallTranscriptResponse CallTranscriptResponse::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "transcript page");
    auto data = wire::readEach<CallTranscriptMessage>(object, "data");
    return {
        lenient<qint64>(object, "size").value_or(0),
        lenient<qint64>(object, "count").value_or(0),
        std::move(data.items),
        data.dropped,
    };
}

QString InsightResponseItem::id() const
{
    const QString transcriptId = guidedTillTranscriptId ? QString::number(*guidedTillTranscriptId) : QString();
    return contentIdentity({u"insight", term, transcriptId, summary});
}

InsightResponseItem InsightResponseItem::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "insight");
    return {
        required<QString>(object, "term"),     required<QString>(object, "summary"),
        optional<QString>(object, "strength"), optional<qint64>(object, "guided_till_transcript_id"),
        optional<QString>(object, "respond"),
    };
}

CallInsightsResponse CallInsightsResponse::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "insights");
    auto responses = wire::readEach<InsightResponseItem>(object, "responses");
    return {lenient<qint64>(object, "call_id"), std::move(responses.items), responses.dropped};
}

QString CallGuidanceMessage::id() const
{
    return QString::number(guidedTillTranscriptId.value_or(0)) + u'-' + guidanceType.value_or(QString());
}

CallGuidanceMessage CallGuidanceMessage::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "guidance");
    return {
        optional<qint64>(object, "guided_till_transcript_id"),
        optional<QString>(object, "guidance_type"),
        optional<QString>(object, "message"),
        optional<QString>(object, "timestamp"),
    };
}

CallGuidanceResponse CallGuidanceResponse::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "guidance page");
    auto data = wire::readEach<CallGuidanceMessage>(object, "data");
    return {
        lenient<qint64>(object, "count").value_or(0),
        lenient<qint64>(object, "size").value_or(0),
        std::move(data.items),
        data.dropped,
    };
}

CallParticipantContact CallParticipantContact::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "contact");
    return {
        optional<qint64>(object, "id"),
        optional<QString>(object, "name"),
        optional<QString>(object, "phone_number"),
        optional<QString>(object, "contact_type"),
    };
}

Json CallParticipantContact::toJson() const
{
    Json object = Json::object();
    put(object, "id", id);
    put(object, "name", name);
    put(object, "phone_number", phoneNumber);
    put(object, "contact_type", contactType);
    return object;
}

CallParticipantInfo CallParticipantInfo::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "participant");
    return {
        required<qint64>(object, "id"),
        optional<qint64>(object, "call_id"),
        optional<CallParticipantContact>(object, "contact"),
    };
}

Json CallParticipantInfo::toJson() const
{
    Json object = Json::object();
    put(object, "id", id);
    put(object, "call_id", callId);
    put(object, "contact", contact);
    return object;
}

QList<qint64> repParticipantIds(const QList<CallParticipantInfo> &participants)
{
    QList<qint64> ids;
    for (const CallParticipantInfo &participant : participants) {
        if (participant.contact && participant.contact->contactType == QLatin1String(ContactType::selfRep))
            ids.append(participant.id);
    }
    if (ids.isEmpty() && !participants.isEmpty())
        ids.append(participants.first().id);
    return ids;
}

} // namespace ph::models
