/*
 * Converts meeting summaries between JSON and typed records, and tidies the loose text found in
 * them. Field tables pair JSON keys with members and serve both directions for topics, people and
 * action items. OrvoSummary::decode reads its lists element by element, so that a bad element can
 * be left out without losing the rest. Action items given as objects also pass through
 * ActionItem::make, which drops placeholder values and a repeated owner. The remaining helpers
 * compare names, build identity strings and filter headlines.
 */
#include "recorder/OrvoSummary.h"

#include "core/JsonRecord.h"
#include "recorder/HorizontalSpace.h"
#include "recorder/MeetingDate.h"

#include <QSet>

namespace ph::recorder {

namespace {

// Lets the person table store the side as text. Reading relies on wire::fail not returning, as the
// line after it dereferences the optional.
struct SideCodec
{
    static OrvoSummary::Person::Side read(const Json &value, const char *key)
    {
        const auto side = personSideFromText(wire::read<QString>(value, key));
        if (!side)
            wire::fail(key, "\"ours\", \"theirs\" or \"unknown\"");
        return *side;
    }
    static Json write(OrvoSummary::Person::Side side) { return personSideText(side).toStdString(); }
};

// Used by both fromJson and toJson, so a renamed key changes reading and writing together, and
// summaries stored under the old key no longer supply that field.
constexpr std::tuple topicFields {
    wire::field("title", &OrvoSummary::Topic::title),
    wire::field("offset", &OrvoSummary::Topic::offset),
    wire::field("endOffset", &OrvoSummary::Topic::endOffset),
};

constexpr std::tuple personFields {
    wire::field("name", &OrvoSummary::Person::name),
    wire::field("role", &OrvoSummary::Person::role),
    wire::fieldAs<SideCodec>("side", &OrvoSummary::Person::side),
    wire::field("context", &OrvoSummary::Person::context),
};

constexpr std::tuple actionItemFields {
    wire::field("task", &OrvoSummary::ActionItem::task),
    wire::field("owner", &OrvoSummary::ActionItem::owner),
    wire::field("due", &OrvoSummary::ActionItem::due),
};

// Encoding; the lists are read element by element in decode().
constexpr std::tuple summaryFields {
    wire::field("headline", &OrvoSummary::headline),       wire::field("bullets", &OrvoSummary::bullets),
    wire::field("actionItems", &OrvoSummary::actionItems), wire::field("openLoops", &OrvoSummary::openLoops),
    wire::field("source", &OrvoSummary::source),           wire::field("topics", &OrvoSummary::topics),
    wire::field("people", &OrvoSummary::people),           wire::field("systems", &OrvoSummary::systems),
};

// Gives readEachWith a reader that takes the element alone; "element" stands in for the key, which
// a list item does not have.
QString readString(const Json &value)
{
    return wire::read<QString>(value, "element");
}

// Keeps "no list" apart from "empty list": a missing key gives nullopt, an empty array a list with
// no items.
template<typename T> std::optional<QList<T>> optionalEach(const Json &object, const char *key, qint64 &dropped)
{
    const Json *list = wire::member(object, key);
    if (!list)
        return std::nullopt;
    return readEachWith(*list, dropped, [](const Json &element) { return T::fromJson(element); });
}

std::optional<QStringList> optionalStrings(const Json &object, const char *key, qint64 &dropped)
{
    const Json *list = wire::member(object, key);
    if (!list)
        return std::nullopt;
    return readEachWith(*list, dropped, readString);
}

} // namespace

QString personSideText(OrvoSummary::Person::Side side)
{
    switch (side) {
    case OrvoSummary::Person::Side::Ours: return QStringLiteral("ours");
    case OrvoSummary::Person::Side::Theirs: return QStringLiteral("theirs");
    case OrvoSummary::Person::Side::Unknown: break;
    }
    return QStringLiteral("unknown");
}

// Compares with personSideText, so the two directions cannot drift apart. The match is exact:
// "Ours" gives nullopt. A new side has to be added to this loop as well.
std::optional<OrvoSummary::Person::Side> personSideFromText(QStringView text)
{
    for (const auto side :
         {OrvoSummary::Person::Side::Ours, OrvoSummary::Person::Side::Theirs, OrvoSummary::Person::Side::Unknown}) {
        if (text == personSideText(side))
            return side;
    }
    return std::nullopt;
}

// Treats common fillers as no value, whatever their case: " TBD. " is trimmed to "TBD.", looked up
// as "tbd" and gives nullopt. Only a whole text matches, so "none of us" is kept.
std::optional<QString> nilIfPlaceholder(const std::optional<QString> &text)
{
    static const QSet<QString> placeholders {
        QString(),
        QStringLiteral("unknown"),
        QStringLiteral("n/a"),
        QStringLiteral("na"),
        QStringLiteral("none"),
        QStringLiteral("tbd"),
        QStringLiteral("tba"),
        QStringLiteral("not specified"),
        QStringLiteral("not stated"),
        QStringLiteral("unspecified"),
        QStringLiteral("-"),
        QStringLiteral("\u2014"),
        QStringLiteral("?"),
    };
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    // The key is for the lookup only. A real value such as "Friday." is returned with its full
    // stop.
    QString key = trimmed;
    if (key.endsWith(u'.'))
        key.chop(1);
    if (placeholders.contains(key.toLower()))
        return std::nullopt;
    return trimmed;
}

// Avoids showing the owner twice. With owner "Ops", both "ops: send notes" and "Ops - send notes"
// become "send notes". The dash joiners begin with a space, so "Ops-wide test" is left whole. At
// most one prefix is removed.
QString stripOwnerPrefix(const QString &task, const std::optional<QString> &owner)
{
    if (!owner || owner->isEmpty())
        return task;
    const QString trimmed = trimHorizontal(task);
    const QString lowered = trimmed.toLower();
    for (const QStringView joiner : {u":", u" -", u" \u2014"}) {
        const QString prefix = owner->toLower() + joiner.toString();
        if (lowered.startsWith(prefix))
            return trimHorizontal(trimmed.mid(owner->size() + joiner.size()));
    }
    return trimmed;
}

// Two names match when they are equal apart from case, or when one is the leading whole words of
// the other: "support" matches "Support Desk" but not "Supporting Staff". This is not transitive:
// "support" also matches "Support Line", yet "Support Desk" and "Support Line" do not match, so
// grouping by it depends on order.
bool namesMatch(const QString &first, const QString &second)
{
    // Names that match start with the same letter: most pairs differ there,
    // and telling so needs no copy (ASCII only; other letters take the long way).
    const auto firstLetter = [](const QString &name) -> char16_t {
        for (const QChar c : name) {
            if (!c.isSpace())
                return c.unicode() < 0x80 ? QChar::toLower(c.unicode()) : 0;
        }
        return 0;
    };
    const char16_t letterA = firstLetter(first);
    const char16_t letterB = firstLetter(second);
    // Zero means a blank name or a first character outside ASCII. Neither proves a difference, so
    // those pairs go on to the full comparison.
    if (letterA != 0 && letterB != 0 && letterA != letterB)
        return false;
    const QString a = first.trimmed().toLower();
    const QString b = second.trimmed().toLower();
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const QStringList wordsA = a.split(u' ', Qt::SkipEmptyParts);
    const QStringList wordsB = b.split(u' ', Qt::SkipEmptyParts);
    const QStringList &shorter = wordsA.size() <= wordsB.size() ? wordsA : wordsB;
    const QStringList &longer = wordsA.size() <= wordsB.size() ? wordsB : wordsA;
    // Different names with equally many words cannot be a short and a long form of each other.
    if (shorter.isEmpty() || shorter.size() >= longer.size())
        return false;
    return longer.mid(0, shorter.size()) == shorter;
}

OrvoSummary::ActionItem OrvoSummary::ActionItem::make(const QString &task, const std::optional<QString> &owner,
                                                      const std::optional<QString> &due)
{
    ActionItem item;
    // The owner is cleaned before the task, because the prefix to strip is the cleaned owner. With
    // owner "n/a" there is none, and the task keeps its text.
    item.owner = nilIfPlaceholder(owner);
    item.task = stripOwnerPrefix(task, item.owner);
    item.due = nilIfPlaceholder(due);
    return item;
}

// Built from the content, so editing the owner, the due text or the task gives another identity.
// An item with only a task reads "||send notes"; an absent owner and an empty one look the same.
QString OrvoSummary::ActionItem::identity() const
{
    return owner.value_or(QString()) + u'|' + due.value_or(QString()) + u'|' + task;
}

// With owner and due text set, the result reads "Ops: send notes (due Friday)"; each part is left
// out when absent or empty.
QString OrvoSummary::ActionItem::displayText() const
{
    QString text = task;
    if (owner && !owner->isEmpty())
        text = *owner + QStringLiteral(": ") + text;
    if (due && !due->isEmpty())
        text += QStringLiteral(" (due ") + *due + u')';
    return text;
}

OrvoSummary::ActionItem OrvoSummary::ActionItem::fromJson(const Json &value)
{
    // A bare string is taken as the task unchanged, without the clean-up in make. toJson writes an
    // object, so such an item has the object form after the next save.
    if (value.is_string())
        return ActionItem {wire::toQString(value), std::nullopt, std::nullopt};
    const auto raw = wire::decodeFields<ActionItem>(value, "action item", actionItemFields);
    return make(raw.task, raw.owner, raw.due);
}

Json OrvoSummary::ActionItem::toJson() const
{
    return wire::encodeFields(*this, actionItemFields);
}

QString OrvoSummary::Topic::identity() const
{
    QString number = QString::number(offset, 'g', 17);
    // The shortest text that reads back as the same double, with a ".0" on whole numbers.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString candidate = QString::number(offset, 'g', precision);
        if (candidate.toDouble() == offset) {
            number = candidate;
            break;
        }
    }
    if (!number.contains(u'.') && !number.contains(u'e'))
        number += QStringLiteral(".0");
    return number + u'-' + title;
}

OrvoSummary::Topic OrvoSummary::Topic::fromJson(const Json &value)
{
    return wire::decodeFields<Topic>(value, "topic", topicFields);
}

Json OrvoSummary::Topic::toJson() const
{
    return wire::encodeFields(*this, topicFields);
}

OrvoSummary::Person OrvoSummary::Person::fromJson(const Json &value)
{
    return wire::decodeFields<Person>(value, "person", personFields);
}

Json OrvoSummary::Person::toJson() const
{
    return wire::encodeFields(*this, personFields);
}

// Depends on the exact, case-sensitive start of `source`; whatever follows it does not matter.
bool OrvoSummary::isModelSummary() const
{
    return source.startsWith(u"on-device AI");
}

// The headline, source, bullets and action items are required; the other four lists may be absent.
// One `dropped` counter is handed to all the list reads, so the caller gets a single figure for
// the summary.
OrvoSummary OrvoSummary::decode(const Json &value, qint64 &dropped)
{
    const Json &object = wire::requireObject(value, "summary");
    OrvoSummary summary;
    summary.headline = wire::required<QString>(object, "headline");
    summary.source = wire::required<QString>(object, "source");
    // Returns a reference into `object`, so nothing is copied. As in SideCodec, wire::fail must
    // not return here, since `list` may be null.
    const auto requiredList = [&object](const char *key) -> const Json & {
        const Json *list = wire::member(object, key);
        if (!list || !list->is_array())
            wire::fail(key, "a list");
        return *list;
    };
    summary.bullets = readEachWith(requiredList("bullets"), dropped, readString);
    summary.actionItems = readEachWith(requiredList("actionItems"), dropped, &ActionItem::fromJson);
    summary.openLoops = optionalStrings(object, "openLoops", dropped);
    summary.topics = optionalEach<Topic>(object, "topics", dropped);
    summary.people = optionalEach<Person>(object, "people", dropped);
    summary.systems = optionalStrings(object, "systems", dropped);
    return summary;
}

// For callers that do not need to know how many elements were left out; the count is discarded.
OrvoSummary OrvoSummary::fromJson(const Json &value)
{
    qint64 dropped = 0;
    return decode(value, dropped);
}

Json OrvoSummary::toJson() const
{
    return wire::encodeFields(*this, summaryFields);
}

// Rejects headlines that say nothing about the meeting: "Team Meeting.." loses its dots and gives
// nullopt. Only the whole text counts, so "Budget meeting" passes. Unlike nilIfPlaceholder, it
// returns the text without its closing full stops.
std::optional<QString> nilIfGenericHeadline(const QString &headline)
{
    static const QStringList generic {
        QStringLiteral("meeting"),
        QStringLiteral("meeting summary"),
        QStringLiteral("summary"),
        QStringLiteral("discussion"),
        QStringLiteral("team meeting"),
        QStringLiteral("general discussion"),
        QStringLiteral("conversation"),
        QStringLiteral("call"),
        QStringLiteral("team discussion"),
        QStringLiteral("overview"),
        QStringLiteral("meeting notes"),
        QStringLiteral("notes"),
        QStringLiteral("untitled"),
        QStringLiteral("no title"),
        QStringLiteral("n/a"),
    };
    QString text = headline.trimmed();
    while (text.endsWith(u'.'))
        text.chop(1);
    // Trims again because removing a dot can expose a space: "Notes ." becomes "Notes " and would
    // otherwise miss the list.
    text = text.trimmed();
    if (generic.contains(text.toLower()))
        return std::nullopt;
    return text;
}

} // namespace ph::recorder
