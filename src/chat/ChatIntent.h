#pragma once

// What a question is about, settled by fixed phrase rules before it leaves
// this computer, and the text rules the context builder shares with them.
// Phrase tests are plain substring tests on the lower-cased question. Pure
// functions; any thread.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ph::chat {

enum class ChatIntent { Calendar, DealRecall, Product, SelfCoaching, Comparative, Person, Activity, None };

// A company known from the stored meetings.
struct KnownCompany
{
    QString key;
    QString name;
    friend bool operator==(const KnownCompany &, const KnownCompany &) = default;
};

namespace Intent {

enum class CalendarTimeScope { Upcoming, Past, Any };

// "calendar", "dealRecall", ... and back.
QString name(ChatIntent intent);
std::optional<ChatIntent> fromName(const QString &name);
// "CALENDAR", "DEAL_RECALL", "PRODUCT", "SELF_COACHING", "COMPARATIVE",
// "PERSON", "ACTIVITY", "NONE".
QString wireName(ChatIntent intent);

ChatIntent classify(const QString &question, const QList<KnownCompany> &companies);

// Runs of letters, marks and numbers, in the text's letter case:
// "don't stop-loss 2x" gives don, t, stop, loss, 2x.
QStringList words(const QString &text);
// The key of every company the question names, in list order.
QStringList matchedCompanies(const QString &question, const QList<KnownCompany> &companies);
// Every name the question names, in list order.
QStringList matchedNames(const QString &question, const QStringList &names);
CalendarTimeScope calendarTimeScope(const QString &question);
bool isActivityQuestion(const QString &question);
bool refersToEarlierContext(const QString &question);
bool asksAboutLastCall(const QString &question);
bool asksAboutPresent(const QString &question);

} // namespace Intent

} // namespace ph::chat
