#include "harness/ChatFixtures.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "records/Wire.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

namespace ph::harness {

namespace {

std::string uuidText(const QUuid &id)
{
    return records::ChatThread::idText(id).toStdString();
}

Json storedTurn(const char *role, const QString &text)
{
    return {{"id", uuidText(QUuid::createUuid())}, {"role", role},       {"text", text.toStdString()},
            {"citations", Json::array()},          {"isDecline", false}, {"isStopped", false}};
}

// Local time with its offset: "2026-03-08T09:59:30+05:30", or "Z" at a zero offset.
std::string localTimeText(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate).toStdString();
}

} // namespace

QList<records::ChatThread> fixtureChatThreads(const Clock *clock)
{
    const QDateTime now = (clock ? *clock : Clock::shared()).now().toUTC();
    const struct
    {
        const char *title;
        qint64 age;
        const char *question;
        const char *answer;
    } threads[] = {
        {"CRM Bridge Architecture", 240,
         "How does our CRM bridge integrate with a customer's existing Salesforce instance?",
         "It runs a nightly sync through the customer's standard REST interface, so there is nothing to migrate "
         "and no data leaves their instance outside that window. The only setup step worth confirming with their "
         "admin is field-level security on the opportunity object, so the sync can read the stage and amount."},
        {"Brightmart Renewal Pricing", 5400, "What pricing did we quote Brightmart on renewal?",
         "Per-seat at the existing tier, with the volume discount held over from last year."},
        {"Harborview Clinics QBR Prep", 93600, "What should I have ready for Harborview's QBR?",
         "Bring the per-clinic pricing defense -- budget was the one open objection last time."},
        {"Team Coverage This Quarter", 345600, "Who's covering the West region while I'm out?",
         "Nothing on your calendar names a backup yet -- worth confirming with your manager."},
        {"Competitor Positioning Notes", 777600, "How do I position against Northwind Sync on integration depth?",
         "Lead with the nightly two-way sync; theirs is read-only, so updates never flow back."},
    };
    QList<records::ChatThread> out;
    for (const auto &thread : threads) {
        const QDateTime at = now.addSecs(-thread.age);
        const std::string date = records::ChatThread::dateText(at).toStdString();
        const Json json {
            {"id", uuidText(QUuid::createUuid())},
            {"title", thread.title},
            {"createdAt", date},
            {"updatedAt", date},
            {"turns",
             Json::array({storedTurn("user", QString::fromUtf8(thread.question)),
                          storedTurn("assistant", QString::fromUtf8(thread.answer))})},
            {"draft", ""},
        };
        out.append(records::ChatThread::fromJson(json));
    }
    return out;
}

qint64 minutesUntilTomorrowTen(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    const QDateTime tomorrow = QDateTime(local.date().addDays(1), QTime(0, 0), Qt::LocalTime);
    return now.secsTo(tomorrow.addSecs(36000)) / 60;
}

QList<records::CalendarEvent> fixtureCalendarEvents(const Clock *clock)
{
    const Clock &source = clock ? *clock : Clock::shared();
    const Json organizer {{"name", "Priya Raghunath"}, {"email", "priya@harborview.invalid"}};
    const std::string meet = "https://meet.google.com/fixture";
    const std::string zoom = "https://zoom.us/j/9876543210";
    const auto call = [](const char *status) {
        return Json {{"call_id", 42}, {"call_preparation_status", status}, {"please_wait_lock", false}};
    };
    const struct
    {
        const char *id;
        const char *title;
        qint64 startSeconds; // from now; tomorrow's review is computed apart
        qint64 minutes;
        const std::string *link;
        const char *location;
        const char *preparation; // none: no call link
        bool tomorrow;
    } events[] = {
        {"fx-1", "Intro call \u2014 Brightmart Stores", -3 * 3600, 30, &meet, nullptr, "s3_preparation_complete",
         false},
        {"fx-2", "Discovery \u2014 Harborview Clinic Group multi-site rollout (12 loc.)", -600, 40, &meet, nullptr,
         "s3_preparation_complete", false},
        {"fx-3", "Product demo for Quillon Labs facilities team", 45 * 60, 30, &meet, nullptr, nullptr, false},
        {"fx-4", "Pricing follow-up with Ostrava", 2 * 3600, 30, &meet, nullptr, "s1_preparing_context", false},
        {"fx-5", "Renewal negotiation \u2014 Pellucid", 3 * 3600 + 1800, 60, &meet, nullptr, "failed", false},
        {"fx-6", "Quarterly business review \u2014 Harborview leadership", 0, 45, &zoom, nullptr,
         "s3_preparation_complete", true},
        {"fx-7", "Site visit \u2014 Brightmart distribution centre", 5400, 60, nullptr, "1200 Harbor Way, Springfield",
         nullptr, false},
        {"fx-8", "1:1 pipeline review with Sam", 9000, 30, nullptr, "Phone", nullptr, false},
    };
    QList<records::CalendarEvent> out;
    for (const auto &event : events) {
        const QDateTime now = source.now();
        const qint64 offset = event.tomorrow ? 60 * minutesUntilTomorrowTen(now) : event.startSeconds;
        const QDateTime start = now.addSecs(offset);
        Json json {
            {"event_id", event.id},
            {"title", event.title},
            {"start_time", localTimeText(start)},
            {"end_time", localTimeText(start.addSecs(event.minutes * 60))},
            {"source", std::string(event.id) == "fx-8" ? "local" : "google"},
            {"organizer", organizer},
        };
        if (event.link)
            json["meeting_link"] = *event.link;
        if (event.location)
            json["location"] = event.location;
        if (event.preparation)
            json["parley_hound_call"] = call(event.preparation);
        out.append(records::CalendarEvent::fromJson(json));
    }
    return out;
}

} // namespace ph::harness
