/*
 * Decodes what the backend holds about a call: transcript pages, insights, guidance and
 * participants, the last of which are also written back to JSON. Single records go through field
 * tables and fail when a required member is missing, while the list replies leave such elements
 * out and count them. Transcript and guidance pages share one template. A final helper picks the
 * rep's participant ids out of a participant list.
 */
#include "records/CallTranscript.h"

namespace ph::records {

using wire::field;
using wire::lenient;

namespace {

// The same field call serves required and optional keys; the member's type makes the difference.
// id and message are plain and must be present, the std::optional members may be missing, so
// changing a type in the header changes which lines decode.
constexpr std::tuple lineFields {
    field("id", &CallTranscriptMessage::id),
    field("message", &CallTranscriptMessage::message),
    field("timestamp", &CallTranscriptMessage::timestamp),
    field("call_participant_id", &CallTranscriptMessage::callParticipantId),
};

constexpr std::tuple insightFields {
    field("term", &InsightResponseItem::term),
    field("summary", &InsightResponseItem::summary),
    field("strength", &InsightResponseItem::strength),
    field("guided_till_transcript_id", &InsightResponseItem::guidedTillTranscriptId),
    field("respond", &InsightResponseItem::respond),
};

constexpr std::tuple guidanceFields {
    field("guided_till_transcript_id", &CallGuidanceMessage::guidedTillTranscriptId),
    field("guidance_type", &CallGuidanceMessage::guidanceType),
    field("message", &CallGuidanceMessage::message),
    field("timestamp", &CallGuidanceMessage::timestamp),
};

constexpr std::tuple callTranscriptContactFields {
    field("id", &CallParticipantContact::id),
    field("name", &CallParticipantContact::name),
    field("phone_number", &CallParticipantContact::phoneNumber),
    field("contact_type", &CallParticipantContact::contactType),
};

constexpr std::tuple callTranscriptParticipantFields {
    field("id", &CallParticipantInfo::id),
    field("call_id", &CallParticipantInfo::callId),
    field("contact", &CallParticipantInfo::contact),
};

// A transcript or guidance page: counters of the wrong type read 0, and the
// lines of "data" that do not decode are left out and counted.
template<typename Page> Page decodePage(const Json &value, const char *record)
{
    // The one hard failure of a page: a body that is not an object stops here, before a member is
    // read.
    const Json &object = wire::requireObject(value, record);
    // The element type is taken from the page's own data member, so a page type needs only members
    // named size, count, data and droppedCount to work with this template.
    auto data = wire::readEach<typename decltype(Page::data)::value_type>(object, "data");
    Page page;
    page.size = lenient<qint64>(object, "size").value_or(0);
    page.count = lenient<qint64>(object, "count").value_or(0);
    page.data = std::move(data.items);
    // Paging depends on this count. If 2 of 50 transcript lines do not decode, data holds 48 and
    // this 2, so receivedCount() is still 50 and the next page is still asked for.
    page.droppedCount = data.dropped;
    return page;
}

} // namespace

CallTranscriptMessage CallTranscriptMessage::fromJson(const Json &value)
{
    return wire::decodeFields<CallTranscriptMessage>(value, "transcript line", lineFields);
}

CallTranscriptResponse CallTranscriptResponse::fromJson(const Json &value)
{
    return decodePage<CallTranscriptResponse>(value, "transcript page");
}

QString InsightResponseItem::id() const
{
    // A missing id becomes empty text rather than "0", so it differs from a real id of 0 in the
    // identity.
    const QString transcriptId = guidedTillTranscriptId ? QString::number(*guidedTillTranscriptId) : QString();
    return contentIdentity({u"insight", term, transcriptId, summary});
}

InsightResponseItem InsightResponseItem::fromJson(const Json &value)
{
    return wire::decodeFields<InsightResponseItem>(value, "insight", insightFields);
}

CallInsightsResponse CallInsightsResponse::fromJson(const Json &value)
{
    const Json &object = wire::requireObject(value, "insights");
    auto responses = wire::readEach<InsightResponseItem>(object, "responses");
    // Braces fill the members in declaration order: callId, responses, droppedCount. Unlike the
    // page counters, a call_id of the wrong type stays empty instead of reading 0.
    return {lenient<qint64>(object, "call_id"), std::move(responses.items), responses.dropped};
}

QString CallGuidanceMessage::id() const
{
    return QString::number(guidedTillTranscriptId.value_or(0)) + u'-' + guidanceType.value_or(QString());
}

CallGuidanceMessage CallGuidanceMessage::fromJson(const Json &value)
{
    return wire::decodeFields<CallGuidanceMessage>(value, "guidance", guidanceFields);
}

CallGuidanceResponse CallGuidanceResponse::fromJson(const Json &value)
{
    return decodePage<CallGuidanceResponse>(value, "guidance page");
}

CallParticipantContact CallParticipantContact::fromJson(const Json &value)
{
    return wire::decodeFields<CallParticipantContact>(value, "contact", callTranscriptContactFields);
}

Json CallParticipantContact::toJson() const
{
    return wire::encodeFields(*this, callTranscriptContactFields);
}

CallParticipantInfo CallParticipantInfo::fromJson(const Json &value)
{
    return wire::decodeFields<CallParticipantInfo>(value, "participant", callTranscriptParticipantFields);
}

Json CallParticipantInfo::toJson() const
{
    return wire::encodeFields(*this, callTranscriptParticipantFields);
}

QList<qint64> repParticipantIds(const QList<CallParticipantInfo> &participants)
{
    QList<qint64> ids;
    for (const CallParticipantInfo &participant : participants) {
        // A participant without a contact, or with a contact that has no type, does not count as
        // the rep. Several matches are kept, in list order.
        if (participant.contact && participant.contact->contactType == QLatin1String(ContactType::selfRep))
            ids.append(participant.id);
    }
    // Reached with no match only: participants 7 and 8, both "prospect", give [7]. An empty
    // participant list gives an empty result, and the check keeps first() from being called on it.
    if (ids.isEmpty() && !participants.isEmpty())
        ids.append(participants.first().id);
    return ids;
}

} // namespace ph::records
