/*
 * Reads and writes the calls of a list, and derives a duration and a score from the raw fields of
 * a call. Times and scores are stored as they came and interpreted only when durationMinutes() or
 * callScore() is asked, so writing a call back does not change their form. A page is accepted in
 * several shapes, all of which end in pageOf(), where the calls are decoded and the dropped ones
 * counted.
 */
#include "models/CallList.h"

#include "models/TimeText.h"

#include <charconv>
#include <cmath>

namespace ph::models {

using wire::optional;
using wire::put;

DashCallOpener DashCallOpener::fromJson(const Json &value)
{
    return {optional<QStringList>(wire::object(value, "call_opener"), "opener")};
}

Json DashCallOpener::toJson() const
{
    Json object = Json::object();
    put(object, "opener", opener);
    return object;
}

// Whole minutes only: from 10:00:00 to 10:29:59 is 1,799,000 ms, which gives 29. There is no value
// when either time is absent or cannot be parsed.
std::optional<qint64> CallListItem::durationMinutes() const
{
    if (!startedAt || !endedAt)
        return std::nullopt;
    const auto start = parseInternetDateTime(*startedAt);
    const auto end = parseInternetDateTime(*endedAt);
    if (!start || !end)
        return std::nullopt;
    const qint64 minutes = start->msecsTo(*end) / 60000; // truncates toward zero
    // An end before the start would give a negative length; it is reported as 0, which is distinct
    // from having no value.
    return std::max<qint64>(minutes, 0);
}

namespace {

// A text that is wholly a floating-point number: no blank before or after.
std::optional<double> numberFromText(const std::string &text)
{
    // The cast matters: std::isspace is undefined for a negative char, which a byte of non-ASCII
    // UTF-8 text can be.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    const char *begin = text.data();
    const char *end = begin + text.size();
    // std::from_chars accepts no leading plus, so "+7.5" is read from the 7. The sign stays in
    // place before a second one, so "+-3" is refused instead of being read as -3.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-' && begin[1] != '+')
        ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Reading must also reach the end of the text: "7.5/10" stops at the slash and gives no value.
    // A number too large for a double is refused through the error code.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

// Brings scores of two scales to one: a value up to 10 is multiplied by 10, a larger one is kept.
// So 7.5 and "7.5" give 75, 10 gives 100 and 82 stays 82.
std::optional<double> CallListItem::callScore() const
{
    if (!callScoreRaw)
        return std::nullopt;
    std::optional<double> score;
    // Numbers and numeric texts are the two forms understood; a boolean, list or object leaves the
    // score without a value.
    if (callScoreRaw->is_number() && !callScoreRaw->is_boolean())
        score = callScoreRaw->get<double>();
    else if (callScoreRaw->is_string())
        score = numberFromText(callScoreRaw->get_ref<const std::string &>());
    if (!score)
        return std::nullopt;
    return *score > 10 ? *score : *score * 10;
}

CallListItem CallListItem::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "call");
    CallListItem call;
    // The id is the one field a call cannot be read without.
    call.id = wire::required<qint64>(object, "id");
    call.callTitle = optional<QString>(object, "call_title");
    call.timestamp = optional<QString>(object, "timestamp");
    call.accountName = optional<QString>(object, "account_name");
    call.accountWebsite = optional<QString>(object, "account_website");
    call.callType = optional<QString>(object, "call_type");
    // Kept as raw JSON because the score may come as a number or as text.
    call.callScoreRaw = optional<Json>(object, "call_score");
    call.callHealthRating = optional<QString>(object, "call_health_rating");
    call.callHealthOverview = optional<QString>(object, "call_health_overview");
    call.callStage = optional<QString>(object, "call_stage");
    call.callSchedule = optional<QString>(object, "call_schedule");
    call.startedAt = optional<QString>(object, "started_at");
    call.endedAt = optional<QString>(object, "ended_at");
    call.callSummary = optional<QString>(object, "call_summary");
    call.callPreparationStatus = optional<QString>(object, "call_preparation_status");
    call.prospectAiResearch = optional<QString>(object, "prospect_ai_research");
    call.prospectPainPoints = optional<QStringList>(object, "prospect_pain_points");
    call.callObjectives = optional<QStringList>(object, "call_objectives");
    call.prospectCompanyOverview = optional<QString>(object, "prospect_company_overview");
    call.callOpener = optional<DashCallOpener>(object, "call_opener");
    call.callPrepareNotes = optional<QString>(object, "call_prepare_notes");
    call.followUp = optional<QString>(object, "follow_up");
    call.callParticipants = optional<QList<CallParticipantInfo>>(object, "call_participants");
    return call;
}

Json CallListItem::toJson() const
{
    Json object = Json::object();
    put(object, "id", id);
    put(object, "call_title", callTitle);
    put(object, "timestamp", timestamp);
    put(object, "account_name", accountName);
    put(object, "account_website", accountWebsite);
    put(object, "call_type", callType);
    // The raw value is written, not the result of callScore(): a score that came as 8 goes back as
    // 8, not as 80.
    if (callScoreRaw) // a score that is no plain value goes back as null
        object["call_score"] = callScoreRaw->is_primitive() ? *callScoreRaw : Json(nullptr);
    put(object, "call_health_rating", callHealthRating);
    put(object, "call_health_overview", callHealthOverview);
    put(object, "call_stage", callStage);
    put(object, "call_schedule", callSchedule);
    put(object, "started_at", startedAt);
    put(object, "ended_at", endedAt);
    put(object, "call_summary", callSummary);
    put(object, "call_preparation_status", callPreparationStatus);
    put(object, "prospect_ai_research", prospectAiResearch);
    put(object, "prospect_pain_points", prospectPainPoints);
    put(object, "call_objectives", callObjectives);
    put(object, "prospect_company_overview", prospectCompanyOverview);
    put(object, "call_opener", callOpener);
    put(object, "call_prepare_notes", callPrepareNotes);
    put(object, "follow_up", followUp);
    put(object, "call_participants", callParticipants);
    return object;
}

namespace {

PaginatedCallResponse pageOf(const Json &list)
{
    // Calls are decoded one by one, and the number left out is passed on with the page, so a
    // caller can tell a short list from a complete one.
    auto decoded = wire::readEach<CallListItem>(list);
    return {std::move(decoded.items), decoded.dropped};
}

} // namespace

// Takes a bare list, or an object with the list under "data" or "results". When both hold a list,
// "data" wins.
PaginatedCallResponse PaginatedCallResponse::fromJson(const Json &value)
{
    if (value.is_array())
        return pageOf(value);
    const Json &object = wire::object(value, "calls page");
    const Json *data = wire::member(object, "data");
    const Json *results = wire::member(object, "results");
    if (data && data->is_array())
        return pageOf(*data);
    // Reached also when "data" is there but is no list, so {"data": 5, "results": []} is read as
    // an empty page and not reported.
    if (results && results->is_array())
        return pageOf(*results);
    // No list was found, but a member that should hold one exists: this is reported, "data" first,
    // rather than taken for an empty page.
    if (data)
        wire::fail("data", "a list of calls");
    if (results)
        wire::fail("results", "a list of calls");
    // An object with neither member counts as a page without calls.
    return {};
}

// Writes the bare list, a shape fromJson() accepts. The surrounding object and the count of
// dropped calls are not kept.
Json PaginatedCallResponse::toJson() const
{
    return wire::write(calls);
}

} // namespace ph::models
