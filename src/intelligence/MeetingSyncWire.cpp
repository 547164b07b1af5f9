/*
 * Turns a stored meeting into a payload of plain texts and numbers, writes that payload as JSON in
 * two ways, and reads back the replies and the saved decisions. fromMeeting() copies the meeting;
 * encoded() then writes bytes directly for hashing and is where an unfit payload is refused, while
 * toJson() builds the tree that becomes the request body. The two writers list the same fields
 * separately, so a field added, renamed or made optional in one has to change in the other too, or
 * the hash no longer describes what is sent. The functions share no mutable state.
 */
#include "intelligence/MeetingSyncWire.h"

#include "core/JsonRecord.h"
#include "recorder/MeetingDate.h"
#include "records/MeetingSyncEndpoints.h"

#include <QCryptographicHash>

#include <array>
#include <stdexcept>
#include <string>

namespace ph::intelligence {

using recorder::OrvoMeeting;
using recorder::OrvoSummary;
using recorder::TranscriptLine;

namespace {

// An invalid time becomes an empty text, which encoded() later takes as the sign to refuse the
// payload.
QString wireTime(const QDateTime &time)
{
    return time.isValid() ? recorder::meetingDateText(time) : QString();
}

// Writes the canonical encoding: compact, keys in byte order, texts escaped
// as nlohmann::json's dump() escapes them (so the two agree byte for byte).
class CanonicalWriter
{
public:
    // The reserve is only a hint that saves reallocations; the buffer still grows past it when
    // needed.
    explicit CanonicalWriter(qsizetype reserve) { m_out.reserve(size_t(reserve)); }

    // Thrown for a text with half a surrogate pair.
    struct Unencodable : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    void raw(const char *text) { m_out += text; }
    // Names are written without escaping, so they must be plain ASCII with no quote or backslash.
    // The caller keeps the byte order and passes `first` for the opening key of an object, since
    // the writer does not track nesting.
    void key(const char *name, bool first = false)
    {
        if (!first)
            m_out.push_back(',');
        m_out.push_back('"');
        m_out += name;
        m_out += "\":";
    }
    void integer(qint64 value) { m_out += std::to_string(value); }
    // Converts UTF-16 to UTF-8 by hand so that half a surrogate pair raises an error; QString's
    // own conversion would put a replacement character there, and the hash would then cover a text
    // the meeting does not hold.
    void text(const QString &value)
    {
        m_out.push_back('"');
        const char16_t *units = reinterpret_cast<const char16_t *>(value.constData());
        const qsizetype size = value.size();
        for (qsizetype i = 0; i < size; ++i) {
            char32_t code = units[i];
            if (code < 0x80) {
                ascii(char(code));
                continue;
            }
            if (code >= 0xD800 && code <= 0xDBFF) {
                // The length is tested first, so a high surrogate at the very end is refused
                // without reading past the text.
                if (i + 1 >= size || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                    throw Unencodable("a text holds an unpaired surrogate");
                // Each half carries ten bits above 0x10000. For D83D DE00 this gives 0x10000 +
                // 0xF400 + 0x200 = 0x1F600. The extra step of `i` then skips the low half, which
                // would otherwise be taken for an unpaired one.
                code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            } else if (code >= 0xDC00 && code <= 0xDFFF) {
                throw Unencodable("a text holds an unpaired surrogate");
            }
            // The lead byte tells the length and each further byte carries six bits: U+00E9
            // becomes C3 A9, U+20AC becomes E2 82 AC, and U+1F600 becomes F0 9F 98 80.
            if (code < 0x800) {
                m_out.push_back(char(0xC0 | (code >> 6)));
                m_out.push_back(char(0x80 | (code & 0x3F)));
            } else if (code < 0x10000) {
                m_out.push_back(char(0xE0 | (code >> 12)));
                m_out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
                m_out.push_back(char(0x80 | (code & 0x3F)));
            } else {
                m_out.push_back(char(0xF0 | (code >> 18)));
                m_out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
                m_out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
                m_out.push_back(char(0x80 | (code & 0x3F)));
            }
        }
        m_out.push_back('"');
    }
    void texts(const QStringList &values)
    {
        m_out.push_back('[');
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                m_out.push_back(',');
            text(values[i]);
        }
        m_out.push_back(']');
    }
    QByteArray take() const { return QByteArray(m_out.data(), qsizetype(m_out.size())); }

private:
    void ascii(char c)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        switch (c) {
        case '"': m_out += "\\\""; return;
        case '\\': m_out += "\\\\"; return;
        case '\b': m_out += "\\b"; return;
        case '\f': m_out += "\\f"; return;
        case '\n': m_out += "\\n"; return;
        case '\r': m_out += "\\r"; return;
        case '\t': m_out += "\\t"; return;
        default: break;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            m_out += "\\u00";
            m_out.push_back(kHex[(c >> 4) & 0xF]);
            m_out.push_back(kHex[c & 0xF]);
            return;
        }
        m_out.push_back(c);
    }

    std::string m_out;
};

// The callers below test the optional first and leave the key out when it is empty, so the null
// this can return does not reach the payload.
Json optionalText(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json();
}

Json textList(const QStringList &values)
{
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json list = Json::array();
    for (const QString &value : values)
        list.push_back(value.toStdString());
    return list;
}

} // namespace

MeetingSyncPayload MeetingSyncPayload::fromMeeting(const OrvoMeeting &meeting)
{
    MeetingSyncPayload payload;
    payload.id = recorder::uuidText(meeting.id);
    payload.startedAt = wireTime(meeting.startedAt);
    payload.endedAt = wireTime(meeting.endedAt);
    payload.durationSeconds = meeting.durationSeconds;
    payload.source = meeting.source;
    if (meeting.company)
        payload.company = MeetingSyncCompany {meeting.company->key, meeting.company->name};
    // Action items and people come from the summary, so a meeting without one has both lists
    // empty. encoded() still writes them as [], unlike the summary itself, whose key is left out.
    if (const auto &summary = meeting.summary) {
        payload.summary = MeetingSyncSummary {summary->headline, summary->bullets, summary->openLoops, summary->source};
        payload.actionItems.reserve(summary->actionItems.size());
        for (const OrvoSummary::ActionItem &item : summary->actionItems)
            payload.actionItems.append({item.task, item.owner, item.due});
        // A summary with no people list and one with an empty list give the same payload, and so
        // the same hash.
        for (const OrvoSummary::Person &person : summary->people.value_or(QList<OrvoSummary::Person>()))
            payload.people.append({person.name, person.role, recorder::personSideText(person.side), person.context});
    }
    payload.transcriptLines.reserve(meeting.lines.size());
    for (const TranscriptLine &line : meeting.lines) {
        payload.transcriptLines.append(
            {line.speaker == TranscriptLine::Speaker::Them ? QStringLiteral("Them") : QStringLiteral("You"),
             line.speakerId, line.text, line.startMs});
    }
    return payload;
}

// Keys are written in sorted order by hand, at each level, because nothing here sorts them. A new
// key must go at its sorted place. Any change in the bytes changes the hash, which makes meetings
// already delivered look changed.
Expected<QByteArray, QString> MeetingSyncPayload::encoded() const
{
    if (startedAt.isEmpty() || endedAt.isEmpty())
        return QStringLiteral("the meeting has no valid start or end time");
    // A rough size for the buffer, counted in UTF-16 units with 64 per line for keys and
    // punctuation: lines of 10 and 20 units give 512 + 74 + 84 = 670.
    qsizetype estimate = 512;
    for (const MeetingSyncTranscriptLine &line : transcriptLines)
        estimate += line.text.size() + 64;
    CanonicalWriter out(estimate);
    try {
        out.raw("{");
        out.key("action_items", true);
        out.raw("[");
        for (qsizetype i = 0; i < actionItems.size(); ++i) {
            const MeetingSyncActionItem &item = actionItems[i];
            out.raw(i > 0 ? ",{" : "{");
            // Optional keys sort before the required one, so `first` stays true until something is
            // written. With an owner but no due date the object opens with "owner" and "task" gets
            // the comma; with neither, "task" opens it.
            bool first = true;
            if (item.due) {
                out.key("due", true);
                out.text(*item.due);
                first = false;
            }
            if (item.owner) {
                out.key("owner", first);
                out.text(*item.owner);
                first = false;
            }
            out.key("task", first);
            out.text(item.task);
            out.raw("}");
        }
        out.raw("]");
        if (company) {
            out.key("company");
            out.raw("{");
            out.key("key", true);
            out.text(company->key);
            out.key("name");
            out.text(company->name);
            out.raw("}");
        }
        out.key("duration_seconds");
        out.integer(durationSeconds);
        out.key("ended_at");
        out.text(endedAt);
        out.key("id");
        out.text(id);
        out.key("people");
        out.raw("[");
        for (qsizetype i = 0; i < people.size(); ++i) {
            const MeetingSyncPerson &person = people[i];
            out.raw(i > 0 ? ",{" : "{");
            bool first = true;
            if (person.context) {
                out.key("context", true);
                out.text(*person.context);
                first = false;
            }
            // The name is required, so the keys after it can take their comma without looking at
            // `first`.
            out.key("name", first);
            out.text(person.name);
            if (person.role) {
                out.key("role");
                out.text(*person.role);
            }
            out.key("side");
            out.text(person.side);
            out.raw("}");
        }
        out.raw("]");
        out.key("source");
        out.text(source);
        out.key("started_at");
        out.text(startedAt);
        if (summary) {
            out.key("summary");
            out.raw("{");
            out.key("bullets", true);
            out.texts(summary->bullets);
            out.key("generator");
            out.text(summary->generator);
            out.key("headline");
            out.text(summary->headline);
            // An absent list drops the key while an empty one writes [], so the two hash
            // differently.
            if (summary->openLoops) {
                out.key("open_loops");
                out.texts(*summary->openLoops);
            }
            out.raw("}");
        }
        out.key("transcript_lines");
        out.raw("[");
        for (qsizetype i = 0; i < transcriptLines.size(); ++i) {
            const MeetingSyncTranscriptLine &line = transcriptLines[i];
            out.raw(i > 0 ? ",{" : "{");
            bool first = true;
            // Tests for presence, not for a nonzero value: a line starting at 0 ms still writes
            // its offset.
            if (line.offsetMs) {
                out.key("offset_ms", true);
                out.integer(*line.offsetMs);
                first = false;
            }
            out.key("speaker", first);
            out.text(line.speaker);
            // "speaker" is a prefix of "speaker_id", and the shorter key sorts first.
            if (line.speakerId) {
                out.key("speaker_id");
                out.text(*line.speakerId);
            }
            out.key("text");
            out.text(line.text);
            out.raw("}");
        }
        out.raw("]}");
    } catch (const CanonicalWriter::Unencodable &e) {
        return QString::fromLatin1(e.what());
    }
    return out.take();
}

// Takes bytes already encoded, so a caller that has called encoded() for its error text can hash
// the result without encoding again.
QString MeetingSyncPayload::hashOf(const QByteArray &encoded)
{
    return QString::fromLatin1(QCryptographicHash::hash(encoded, QCryptographicHash::Sha256).toHex());
}

std::optional<QString> MeetingSyncPayload::contentHash() const
{
    const auto bytes = encoded();
    if (!bytes)
        return std::nullopt;
    return hashOf(bytes.value());
}

// Insertion order does not matter here, since the Json object sorts its keys. No time or text is
// checked: an invalid start goes in as an empty text, so encoded() has to be asked first whether
// the payload may be sent.
Json MeetingSyncPayload::toJson() const
{
    Json object {
        {"id", id.toStdString()},
        {"source", source.toStdString()},
        {"started_at", startedAt.toStdString()},
        {"ended_at", endedAt.toStdString()},
        {"duration_seconds", durationSeconds},
    };
    if (company)
        object["company"] = Json {{"key", company->key.toStdString()}, {"name", company->name.toStdString()}};
    if (summary) {
        Json encodedSummary {
            {"headline", summary->headline.toStdString()},
            {"bullets", textList(summary->bullets)},
            {"generator", summary->generator.toStdString()},
        };
        if (summary->openLoops)
            encodedSummary["open_loops"] = textList(*summary->openLoops);
        object["summary"] = std::move(encodedSummary);
    }
    // The local list hides the member of the same name, hence `this->people` in the loop.
    Json people = Json::array();
    for (const MeetingSyncPerson &person : this->people) {
        Json encodedPerson {{"name", person.name.toStdString()}, {"side", person.side.toStdString()}};
        if (person.role)
            encodedPerson["role"] = optionalText(person.role);
        if (person.context)
            encodedPerson["context"] = optionalText(person.context);
        people.push_back(std::move(encodedPerson));
    }
    object["people"] = std::move(people);
    Json items = Json::array();
    for (const MeetingSyncActionItem &item : actionItems) {
        Json encodedItem {{"task", item.task.toStdString()}};
        if (item.owner)
            encodedItem["owner"] = optionalText(item.owner);
        if (item.due)
            encodedItem["due"] = optionalText(item.due);
        items.push_back(std::move(encodedItem));
    }
    object["action_items"] = std::move(items);
    Json lines = Json::array();
    for (const MeetingSyncTranscriptLine &line : transcriptLines) {
        Json encodedLine {{"speaker", line.speaker.toStdString()}, {"text", line.text.toStdString()}};
        if (line.speakerId)
            encodedLine["speaker_id"] = optionalText(line.speakerId);
        if (line.offsetMs)
            encodedLine["offset_ms"] = *line.offsetMs;
        lines.push_back(std::move(encodedLine));
    }
    object["transcript_lines"] = std::move(lines);
    return object;
}

Json MeetingSyncBatchRequest::toJson() const
{
    Json list = Json::array();
    for (const MeetingSyncPayload &payload : meetings)
        list.push_back(payload.toJson());
    return Json {{"meetings", std::move(list)}};
}

// Case and surrounding spaces are ignored, so " Created " counts as stored. Otherwise the whole
// word must match, and an empty or unfamiliar status counts as a refusal.
bool MeetingSyncResult::accepted() const
{
    static const std::array<QLatin1String, 6> kStored {
        QLatin1String("ok"),     QLatin1String("created"),   QLatin1String("updated"),
        QLatin1String("synced"), QLatin1String("unchanged"), QLatin1String("accepted"),
    };
    const QString lowered = status.trimmed().toLower();
    for (QLatin1String stored : kStored) {
        if (lowered == stored)
            return true;
    }
    return false;
}

MeetingSyncBatchResponse MeetingSyncBatchResponse::fromJson(const Json &value)
{
    if (!value.is_object())
        throw wire::DecodeError("the reply is not an object");
    const auto results = value.find("results");
    if (results == value.end() || !results->is_array())
        throw wire::DecodeError("\"results\": expected a list");
    MeetingSyncBatchResponse response;
    // One malformed element does not spoil the reply: of three elements with one lacking its
    // status, two results are kept and `dropped` is 1.
    for (const Json &element : *results) {
        if (!element.is_object()) {
            ++response.dropped;
            continue;
        }
        const auto id = element.find("id");
        const auto status = element.find("status");
        if (id == element.end() || !id->is_string() || status == element.end() || !status->is_string()) {
            ++response.dropped;
            continue;
        }
        MeetingSyncResult result;
        result.id = QString::fromStdString(id->get<std::string>());
        result.status = QString::fromStdString(status->get<std::string>());
        // The server's id is optional; a missing one, or one that is no integer, leaves `serverId`
        // unset and the result still counts.
        if (const auto serverId = element.find("server_id"); serverId != element.end() && serverId->is_number_integer())
            result.serverId = serverId->get<qint64>();
        response.results.append(std::move(result));
    }
    return response;
}

QHash<QString, MeetingSyncResult> MeetingSyncBatchResponse::byId() const
{
    QHash<QString, MeetingSyncResult> map;
    // Keys are upper-cased to match the payload's own id whatever case the reply uses, so look-ups
    // must use the upper-case form. The stored result keeps its id as received.
    for (const MeetingSyncResult &result : results)
        map.insert(result.id.toUpper(), result);
    return map;
}

MeetingDecisionRequest MeetingDecisionRequest::commitment(const QUuid &meetingId, const QString &task,
                                                          recorder::OrvoCommitmentVerdict verdict)
{
    // The values fill the struct by position: meeting id, subject, ref, verdict, value. The first
    // four are all texts, so a swapped pair would still compile.
    return {recorder::uuidText(meetingId), QStringLiteral("commitment"), task, recorder::verdictText(verdict),
            std::nullopt};
}

MeetingDecisionRequest MeetingDecisionRequest::person(const QUuid &meetingId, const QString &speakerKey,
                                                      const QString &typedName)
{
    const QString name = typedName.trimmed();
    // Starts as an undo and becomes a correction only if a name remains after trimming: "  Anna "
    // gives "correct" with the value "Anna", while "   " stays "undo" without a value.
    MeetingDecisionRequest request {recorder::uuidText(meetingId), QStringLiteral("person"), speakerKey,
                                    QStringLiteral("undo"), std::nullopt};
    if (!name.isEmpty()) {
        request.verdict = QStringLiteral("correct");
        request.value = name;
    }
    return request;
}

Json MeetingDecisionRequest::toJson() const
{
    Json object {
        {"subject", subject.toStdString()},
        {"ref", ref.toStdString()},
        {"verdict", verdict.toStdString()},
        {"meeting_id", meetingId.toStdString()},
    };
    if (value)
        object["value"] = value->toStdString();
    return object;
}

MeetingDecisionRequest MeetingDecisionRequest::fromJson(const Json &value)
{
    // The lambda is called only after the object check below. It reads through `it` right after
    // wire::fail, so it relies on that call not returning.
    const auto text = [&value](const char *key) {
        const auto it = value.find(key);
        if (it == value.end() || !it->is_string())
            wire::fail(key, "a string");
        return QString::fromStdString(it->get<std::string>());
    };
    if (!value.is_object())
        throw wire::DecodeError("a decision is an object");
    // Braced initialisers run left to right, so with several bad keys the first in this order is
    // the one reported. Only the type is checked; an unfamiliar subject or verdict is kept as it
    // is.
    MeetingDecisionRequest request {text("meeting_id"), text("subject"), text("ref"), text("verdict"), std::nullopt};
    // The key may be missing, as toJson() leaves it out when there is no value, but a null or a
    // number under it is an error.
    if (value.contains("value"))
        request.value = text("value");
    return request;
}

APIEndpoint meetingSyncEndpoint(const MeetingSyncBatchRequest &request)
{
    return records::MeetingSyncEndpoints::meetingSync(request.toJson());
}

APIEndpoint meetingDecisionEndpoint(const MeetingDecisionRequest &request)
{
    return records::MeetingSyncEndpoints::meetingDecision(request.toJson());
}

} // namespace ph::intelligence
