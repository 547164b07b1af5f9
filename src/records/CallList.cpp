/*
 * Decodes the calls history and derives figures from it. PaginatedCallResponse::fromJson finds the
 * list in whichever shape the body has, and pageOf decodes it call by call, so one bad call does
 * not cost the page. A CallListItem keeps times and score as received; duration() and callScore()
 * interpret them at each call and give nothing for values they cannot read.
 */
#include "records/CallList.h"

#include "records/TimeText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace ph::records {

using wire::field;

namespace {

constexpr std::tuple callListOpenerFields {field("opener", &DashCallOpener::opener)};

// "call_score" fills callScoreRaw, the untouched JSON value; callScore() is computed from it and
// has no entry of its own.
constexpr std::tuple callFields {
    field("id", &CallListItem::id),
    field("call_title", &CallListItem::callTitle),
    field("timestamp", &CallListItem::timestamp),
    field("account_name", &CallListItem::accountName),
    field("account_website", &CallListItem::accountWebsite),
    field("call_type", &CallListItem::callType),
    field("call_score", &CallListItem::callScoreRaw),
    field("call_health_rating", &CallListItem::callHealthRating),
    field("call_health_overview", &CallListItem::callHealthOverview),
    field("call_stage", &CallListItem::callStage),
    field("call_schedule", &CallListItem::callSchedule),
    field("started_at", &CallListItem::startedAt),
    field("ended_at", &CallListItem::endedAt),
    field("call_summary", &CallListItem::callSummary),
    field("call_preparation_status", &CallListItem::callPreparationStatus),
    field("prospect_ai_research", &CallListItem::prospectAiResearch),
    field("prospect_pain_points", &CallListItem::prospectPainPoints),
    field("call_objectives", &CallListItem::callObjectives),
    field("prospect_company_overview", &CallListItem::prospectCompanyOverview),
    field("call_opener", &CallListItem::callOpener),
    field("call_prepare_notes", &CallListItem::callPrepareNotes),
    field("follow_up", &CallListItem::followUp),
    field("call_participants", &CallListItem::callParticipants),
};

} // namespace

DashCallOpener DashCallOpener::fromJson(const Json &value)
{
    return wire::decodeFields<DashCallOpener>(value, "call_opener", callListOpenerFields);
}

Json DashCallOpener::toJson() const
{
    return wire::encodeFields(*this, callListOpenerFields);
}

std::optional<std::chrono::minutes> CallListItem::duration() const
{
    if (!startedAt || !endedAt)
        return std::nullopt;
    const auto start = parseInternetDateTime(*startedAt);
    const auto end = parseInternetDateTime(*endedAt);
    if (!start || !end)
        return std::nullopt;
    // duration_cast truncates toward zero.
    const auto minutes
        = std::chrono::duration_cast<std::chrono::minutes>(std::chrono::milliseconds(start->msecsTo(*end)));
    // 119 seconds give 1 minute. An end 90 seconds before the start gives -1, which is raised to
    // 0.
    return std::max(minutes, std::chrono::minutes::zero());
}

namespace {

// A text that is wholly a floating-point number: no blank before or after.
std::optional<double> numberFromText(const std::string &text)
{
    // The cast matters: std::isspace is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    const char *begin = text.data();
    const char *end = begin + text.size();
    // std::from_chars does not accept a leading plus, so "+7.5" is read from the 7. In "+-3" the
    // plus stays, so the text is refused instead of being read as -3.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-' && begin[1] != '+')
        ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Parsing may stop early without an error, so the end is compared too: "7/10" stops at the
    // slash and gives nothing, as does "7 ". A number out of double's range is reported as an
    // error.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> CallListItem::callScore() const
{
    if (!callScoreRaw)
        return std::nullopt;
    std::optional<double> score;
    if (callScoreRaw->is_number() && !callScoreRaw->is_boolean())
        score = callScoreRaw->get<double>();
    else if (callScoreRaw->is_string())
        score = numberFromText(callScoreRaw->get_ref<const std::string &>());
    // Reached without a score for booleans, null, lists, objects and texts that are not numbers.
    if (!score)
        return std::nullopt;
    // 7.5 becomes 75 and 10 becomes 100, while 10.5 and 72 stay as they are.
    return *score > 10 ? *score : *score * 10;
}

CallListItem CallListItem::fromJson(const Json &value)
{
    return wire::decodeFields<CallListItem>(value, "call", callFields);
}

Json CallListItem::toJson() const
{
    Json object = wire::encodeFields(*this, callFields);
    // Replaces what the table has just written for lists and objects; callScoreRaw itself is
    // unchanged.
    if (callScoreRaw && !callScoreRaw->is_primitive())
        object["call_score"] = nullptr; // a score that is no plain value goes back as null
    return object;
}

namespace {

// Of 25 entries with 2 that do not decode, calls holds 23 and droppedCount is 2, so
// receivedCount() still reports 25.
PaginatedCallResponse pageOf(const Json &list)
{
    auto decoded = wire::readEach<CallListItem>(list);
    return {std::move(decoded.items), decoded.dropped};
}

} // namespace

PaginatedCallResponse PaginatedCallResponse::fromJson(const Json &value)
{
    // Has to come before requireObject, which would fail a bare list.
    if (value.is_array())
        return pageOf(value);
    const Json &object = wire::requireObject(value, "calls page");
    const Json *data = wire::member(object, "data");
    const Json *results = wire::member(object, "results");
    // Both keys are tried for a list before either can fail, so a "data" of another type does not
    // hide a usable "results". When both are lists, "data" wins.
    if (data && data->is_array())
        return pageOf(*data);
    if (results && results->is_array())
        return pageOf(*results);
    if (data)
        wire::fail("data", "a list of calls");
    if (results)
        wire::fail("results", "a list of calls");
    // An object with neither key counts as an empty page, not as a failure.
    return {};
}

Json PaginatedCallResponse::toJson() const
{
    // droppedCount is not written, so a page read back from this starts again from the calls that
    // decoded.
    return wire::write(calls);
}

} // namespace ph::records
