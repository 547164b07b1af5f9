/*
 * Encodes chat questions, decodes answers and streamed frames, and converts stored threads to and
 * from JSON. Requests, answers and threads go through field tables, with small codecs for ids,
 * roles and dates that reject malformed text. Stream frames are read member by member instead, so
 * an unusable member falls back to a default and the frame still arrives. The rest supports the
 * thread list: titles drawn from the first user turn, an ordering by recency, and the id and date
 * texts that the codecs also write.
 */
#include "records/Chat.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

namespace ph::records {

using wire::field;

namespace {

constexpr std::tuple blockFields {
    field("source", &ChatContextBlock::source),
    field("source_id", &ChatContextBlock::sourceId),
    field("title", &ChatContextBlock::title),
    field("text", &ChatContextBlock::text),
};

constexpr std::tuple payloadFields {
    field("role", &ChatTurnPayload::role),
    field("content", &ChatTurnPayload::content),
};

constexpr std::tuple chatRequestFields {
    field("question", &ChatRequest::question),          field("intent", &ChatRequest::intent),
    field("local_context", &ChatRequest::localContext), field("turns", &ChatRequest::turns),
    field("timezone_name", &ChatRequest::timezoneName),
};

constexpr std::tuple answerFields {
    field("answer", &ChatAnswer::text),
    field("citations", &ChatAnswer::citations),
    wire::fieldInteger("asks_remaining", &ChatAnswer::asksRemaining),
    field("grounded", &ChatAnswer::grounded),
};

// A UUID in either letter case, written in upper case.
struct UuidCodec
{
    static QUuid read(const Json &value, const char *key)
    {
        const QString text = wire::read<QString>(value, key);
        const QUuid id = QUuid::fromString(text);
        // QUuid::fromString also accepts the braced form, which is 38 characters long; the length
        // check admits only 32 hex digits with 4 hyphens. A failed parse yields the null UUID, so
        // an all-zero id is rejected along with it.
        if (id.isNull() || text.size() != 36)
            wire::fail(key, "a UUID");
        return id;
    }
    static Json write(const QUuid &id) { return ChatThread::idText(id).toStdString(); }
};

// Dates with milliseconds in UTC: "2026-03-01T09:05:00.123Z".
struct DateCodec
{
    static QDateTime read(const Json &value, const char *key)
    {
        const QString text = wire::read<QString>(value, key);
        // Qt's ISO parser alone is looser: it takes text without milliseconds, and reads text
        // without a zone as local time, which would shift the instant from machine to machine. The
        // pattern insists on three digits and an explicit zone.
        static const QRegularExpression shape(
            QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}(Z|[+-]\\d{2}:\\d{2})$"));
        QDateTime date;
        if (shape.match(text).hasMatch())
            date = QDateTime::fromString(text, Qt::ISODateWithMs);
        // Covers two cases: text of the wrong shape leaves the date unset, and text of the right
        // shape can still name an impossible date, such as month 13.
        if (!date.isValid())
            throw wire::DecodeError("bad date: " + text.toStdString());
        // Offsets are folded into UTC: "2026-03-01T10:05:00.123+01:00" becomes 09:05:00.123Z and
        // is written back in that form.
        return date.toUTC();
    }
    static Json write(const QDateTime &date) { return ChatThread::dateText(date).toStdString(); }
};

struct RoleCodec
{
    static ChatStoredTurn::Role read(const Json &value, const char *key)
    {
        const QString text = wire::read<QString>(value, key);
        if (text == u"user")
            return ChatStoredTurn::Role::User;
        if (text == u"assistant")
            return ChatStoredTurn::Role::Assistant;
        // Other texts fail rather than fall back to a role; the match is case-sensitive, so "User"
        // fails too.
        wire::fail(key, "\"user\" or \"assistant\"");
    }
    static Json write(ChatStoredTurn::Role role) { return ChatStoredTurn::roleText(role).toStdString(); }
};

constexpr std::tuple turnFields {
    wire::fieldAs<UuidCodec>("id", &ChatStoredTurn::id),
    wire::fieldAs<RoleCodec>("role", &ChatStoredTurn::role),
    field("text", &ChatStoredTurn::text),
    field("citations", &ChatStoredTurn::citations),
    field("isDecline", &ChatStoredTurn::isDecline),
    field("isStopped", &ChatStoredTurn::isStopped),
};

constexpr std::tuple threadFields {
    wire::fieldAs<UuidCodec>("id", &ChatThread::id),
    field("title", &ChatThread::title),
    wire::fieldAs<DateCodec>("createdAt", &ChatThread::createdAt),
    wire::fieldAs<DateCodec>("updatedAt", &ChatThread::updatedAt),
    field("turns", &ChatThread::turns),
    field("draft", &ChatThread::draft),
};

// A text member, or none when it is missing or of another type.
std::optional<QString> textMember(const Json &object, const char *key)
{
    const Json *value = wire::member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return wire::toQString(*value);
}

// The title rule's words: runs of letters, marks and numbers, lower-cased.
QStringList titleWords(const QString &text)
{
    QStringList words;
    QString current;
    // Lower-casing up front lets the words match the stop list whatever their case in the
    // question; titleFromText puts the capitals back.
    const QString lower = text.toLower();
    for (auto it = lower.cbegin(); it != lower.cend(); ++it) {
        char32_t code = it->unicode();
        // A character outside the basic plane takes two QChars, and neither half counts as a
        // letter by itself. The pair is joined before the test and the extra step skips its second
        // half; a lone half ends the current word.
        if (it->isHighSurrogate() && it + 1 != lower.cend() && (it + 1)->isLowSurrogate()) {
            code = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        }
        if (QChar::isLetterOrNumber(code) || QChar::isMark(code)) {
            current.append(QString::fromUcs4(&code, 1));
        } else if (!current.isEmpty()) {
            // Other characters separate words, and a run of them adds no empty word: "Q3 --
            // pricing?" gives "q3" and "pricing", while "don't" gives "don" and "t".
            words.append(current);
            current.clear();
        }
    }
    // Text that ends in a word has no separator after it, so the last word is added here.
    if (!current.isEmpty())
        words.append(current);
    return words;
}

// Built once, on the first call, and shared afterwards. Entries must be in lower case, as they are
// compared with the lower-cased output of titleWords.
const QSet<QString> &titleStopWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *word :
             {"a",    "an",    "the",   "is",    "are",   "was",    "were",  "am",   "be",    "been",  "being",
              "i",    "you",   "we",    "they",  "he",    "she",    "it",    "me",   "us",    "them",  "my",
              "our",  "your",  "their", "his",   "her",   "its",    "this",  "that", "these", "those", "there",
              "here", "what",  "when",  "where", "who",   "whom",   "which", "why",  "how",   "do",    "does",
              "did",  "doing", "done",  "can",   "could", "should", "would", "will", "shall", "may",   "might",
              "must", "to",    "of",    "for",   "on",    "in",     "at",    "by",   "with",  "about", "as",
              "from", "into",  "over",  "and",   "or",    "but",    "so",    "if",   "than",  "then",  "please",
              "just", "like",  "get",   "got",   "have",  "has",    "had",   "not",  "no",    "yes"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

} // namespace

ChatContextBlock ChatContextBlock::fromJson(const Json &value)
{
    return wire::decodeFields<ChatContextBlock>(value, "context block", blockFields);
}

Json ChatContextBlock::toJson() const
{
    return wire::encodeFields(*this, blockFields);
}

Json ChatTurnPayload::toJson() const
{
    return wire::encodeFields(*this, payloadFields);
}

Json ChatRequest::toJson() const
{
    return wire::encodeFields(*this, chatRequestFields);
}

Json ChatRequest::askFrame() const
{
    // Starts from the plain request body, so a field added to chatRequestFields reaches the frame
    // as well; only "type" is extra.
    Json frame = toJson();
    frame["type"] = "ask";
    return frame;
}

ChatAnswer ChatAnswer::fromJson(const Json &value)
{
    return wire::decodeFields<ChatAnswer>(value, "chat answer", answerFields);
}

ChatStreamFrameReading readChatStreamFrame(QByteArrayView bytes)
{
    // Bytes that do not parse, a value that is not an object, and an object without a text "type"
    // all return the default reading, which is not built from the frame's contents.
    const std::optional<Json> parsed = json::parse(bytes);
    if (!parsed || !parsed->is_object())
        return {};
    const Json &object = *parsed;
    const std::optional<QString> type = textMember(object, "type");
    if (!type)
        return {};
    using Frame = ChatStreamFrame;
    auto frame = [](auto value) {
        return ChatStreamFrameReading {ChatStreamFrameReading::Kind::Frame, ChatStreamFrame {std::move(value)}};
    };
    // The second key is tried only when the first is missing or not text. An empty "message" still
    // counts as present and gives an empty status; the delta frame below follows the same rule.
    if (*type == u"status")
        return frame(
            Frame::Status {textMember(object, "message").value_or(textMember(object, "status").value_or(QString()))});
    if (*type == u"delta")
        return frame(
            Frame::Delta {textMember(object, "text").value_or(textMember(object, "delta").value_or(QString()))});
    // Three names for the same event; each gives a Complete frame, so callers need not tell them
    // apart.
    if (*type == u"complete" || *type == u"done" || *type == u"response.done") {
        Frame::Complete complete;
        if (const Json *citations = wire::member(object, "citations"); citations && citations->is_array()) {
            QStringList texts;
            // Citations are taken whole or not at all: ["a", 5] leaves the member at its default
            // instead of keeping just "a", while an empty array assigns an empty list.
            bool allText = true;
            for (const Json &element : *citations) {
                if (!element.is_string()) {
                    allText = false;
                    break;
                }
                texts.append(wire::toQString(element));
            }
            if (allText)
                complete.citations = texts;
        }
        if (const Json *grounded = wire::member(object, "grounded"); grounded && grounded->is_boolean())
            complete.grounded = grounded->get<bool>();
        // is_number admits fractions as well as integers, so the value goes through
        // wire::clampedInteger rather than a plain get.
        if (const Json *asks = wire::member(object, "asks_remaining"); asks && asks->is_number())
            complete.asksRemaining = wire::clampedInteger(*asks);
        return frame(complete);
    }
    // The message always has something to display, thanks to the default text, but a missing code
    // stays empty so that callers can see none was sent.
    if (*type == u"error")
        return frame(Frame::Error {textMember(object, "message").value_or(QStringLiteral("Something went wrong.")),
                                   textMember(object, "code")});
    if (*type == u"stopped")
        return frame(Frame::Stopped {});
    // A well-formed object whose type is not handled above is reported as its own kind, without a
    // frame.
    return {ChatStreamFrameReading::Kind::UnknownType, std::nullopt};
}

std::optional<ChatStreamFrame> ChatStreamFrame::parse(QByteArrayView bytes)
{
    // Keeps the frame and drops the kind, so a caller that must recognise an unknown type has to
    // use readChatStreamFrame.
    return readChatStreamFrame(bytes).frame;
}

QString ChatStoredTurn::roleText(Role role)
{
    return role == Role::User ? QStringLiteral("user") : QStringLiteral("assistant");
}

ChatStoredTurn ChatStoredTurn::fromJson(const Json &value)
{
    return wire::decodeFields<ChatStoredTurn>(value, "chat turn", turnFields);
}

Json ChatStoredTurn::toJson() const
{
    return wire::encodeFields(*this, turnFields);
}

ChatThread ChatThread::blank(const QDateTime &now)
{
    // Rebuilt in UTC from whole milliseconds, the precision of the stored text, so a thread
    // written and read back has equal dates. Both stamps get the same value: a new thread starts
    // with createdAt equal to updatedAt.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch(), QTimeZone::utc());
    return ChatThread {QUuid::createUuid(), QString(), time, time, {}, QString()};
}

QString ChatThread::idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QString> ChatThread::titleFromTurns(const QList<ChatStoredTurn> &turns)
{
    for (const ChatStoredTurn &turn : turns) {
        // The first user turn settles it: if its text holds no words the result is empty, and
        // later turns are not tried.
        if (turn.role == ChatStoredTurn::Role::User)
            return titleFromText(turn.text);
    }
    return std::nullopt;
}

std::optional<QString> ChatThread::titleFromText(const QString &text)
{
    const QStringList words = titleWords(text);
    if (words.isEmpty())
        return std::nullopt;
    QStringList kept;
    for (const QString &word : words) {
        if (!titleStopWords().contains(word))
            kept.append(word);
    }
    // A question made only of stop words keeps them all, so "What is this?" becomes "What Is This"
    // rather than no title.
    if (kept.isEmpty())
        kept = words;
    QStringList title;
    for (const QString &word : kept.first(std::min<qsizetype>(4, kept.size()))) {
        // The first character may be a surrogate pair.
        const qsizetype first = word.front().isHighSurrogate() && word.size() > 1 ? 2 : 1;
        title.append(word.left(first).toUpper() + word.mid(first));
    }
    return title.join(u' ');
}

// Puts the newest first: by last update, then creation, then id. The id makes the order of threads
// with equal dates repeatable, and a thread compared with itself gives false, as sorting
// algorithms require.
bool ChatThread::recencyBefore(const ChatThread &a, const ChatThread &b)
{
    if (a.updatedAt != b.updatedAt)
        return a.updatedAt > b.updatedAt;
    if (a.createdAt != b.createdAt)
        return a.createdAt > b.createdAt;
    return idText(a.id) > idText(b.id);
}

QString ChatThread::dateText(const QDateTime &date)
{
    // The Z in the pattern is a literal, true only because toUTC() comes first. zzz pads to three
    // digits, which DateCodec demands when it reads the text back: 5 ms is written ".005".
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

ChatThread ChatThread::fromJson(const Json &value)
{
    return wire::decodeFields<ChatThread>(value, "chat thread", threadFields);
}

Json ChatThread::toJson() const
{
    return wire::encodeFields(*this, threadFields);
}

QByteArray ChatThread::toFileBytes() const
{
    return json::dumpPretty(toJson());
}

} // namespace ph::records
