/*
 * Turns the loaded parts of a call into the strings and lists that its detail shows or copies.
 * Most functions start from CallDetailData::current(), the coverage items or the recap, and cope
 * with parts that are absent by returning an empty or null result. The copy functions build on the
 * same helpers as the display, and wholeCallCopyText() joins their results, leaving out each
 * section whose text is empty. Nothing is cached, so each call reflects the data passed in.
 */
#include "calls/CallDetailText.h"

#include "calls/CallsText.h"
#include "calls/DateText.h"

namespace ph::calls {

using records::CallCoverage::Item;
using records::CallCoverage::Strength;

namespace {

// Strips only spaces and tabs, where trimmed() would also take line breaks: " \tAnna " becomes
// "Anna", but "\n" stays as it is. isBlankText() relies on that difference.
QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) {
        return c == u' ' || c == u'\t';
    };
    while (start < end && blank(text.at(start)))
        ++start;
    // The end > start test stops this loop when the text is all blanks: start has then already
    // reached end, and mid() returns an empty string.
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString trimEnds(const QString &text)
{
    return text.trimmed();
}

} // namespace

// The pointer leads into this object, so it must not be kept once call or seed is assigned again.
// It is null when neither is set.
const records::CallListItem *CallDetailData::current() const
{
    if (call)
        return &*call;
    return seed ? &*seed : nullptr;
}

QString headerTitle(const CallDetailData &data)
{
    const records::CallListItem *row = data.current();
    return row ? backendTitle(*row) : QStringLiteral("Call");
}

QString headerMeta(const CallDetailData &data, const CalendarContext &calendar)
{
    const records::CallListItem *row = data.current();
    if (!row)
        return {};
    // Collecting the parts first keeps separators only between those present: a call with a
    // duration of 30 but no type and no readable timestamp gives just "30 min".
    QStringList parts;
    if (row->callType && !row->callType->isEmpty())
        parts << capitalisedWords(*row->callType);
    if (const auto minutes = row->duration())
        parts << QString::number(minutes->count()) + QStringLiteral(" min");
    if (const auto when = readInternetDate(row->timestamp))
        parts << headerDateText(*when, calendar);
    return parts.join(QStringLiteral(" · "));
}

QList<Item> coverageItems(const CallDetailData &data)
{
    records::CallCoverage::TermStrengths pairs;
    // One pair goes in per insight, so a term that several insights share is passed on several
    // times.
    for (const records::InsightResponseItem &insight : data.insights)
        pairs.append({insight.term, insight.strength});
    return records::CallCoverage::items(records::CallCoverage::strengthByTerm(pairs));
}

QList<Item> questionsToAsk(const CallDetailData &data)
{
    QList<Item> items = coverageItems(data);
    // This filter and the one in coveredItems() name different strengths, so no item can land in
    // both lists. Both keep the order of coverageItems().
    items.removeIf([](const Item &i) { return i.strength != Strength::NotCovered && i.strength != Strength::Weak; });
    return items;
}

QList<Item> coveredItems(const CallDetailData &data)
{
    QList<Item> items = coverageItems(data);
    items.removeIf([](const Item &i) { return i.strength != Strength::Medium && i.strength != Strength::Strong; });
    return items;
}

QList<records::InsightResponseItem> insightsForTerm(const CallDetailData &data, const QString &term)
{
    QList<records::InsightResponseItem> list;
    for (const records::InsightResponseItem &insight : data.insights) {
        if (insight.term == term)
            list.append(insight);
    }
    return list;
}

QHash<qint64, records::CallGuidanceMessage> guidanceByTranscriptId(const CallDetailData &data)
{
    QHash<qint64, records::CallGuidanceMessage> map;
    for (const records::CallGuidanceMessage &message : data.guidance) {
        // A message without an id has no line to sit under and is left out.
        if (message.guidedTillTranscriptId)
            map.insert(*message.guidedTillTranscriptId, message);
    }
    return map;
}

std::optional<QString> followUpText(const CallDetailData &data)
{
    const records::CallListItem *row = data.current();
    if (!row || !row->followUp)
        return std::nullopt;
    QString text = trimEnds(*row->followUp);
    // Compared after trimming and with case: " N/A\n" counts as no follow-up, while "n/a" would be
    // shown as text.
    if (text.isEmpty() || text == QStringLiteral("N/A"))
        return std::nullopt;
    return text;
}

QString whatMatteredText(const CallDetailData &data)
{
    const records::CallListItem *row = data.current();
    if (!row)
        return {};
    // A summary that is present wins even when it is empty; the health overview is used only when
    // there is no summary at all.
    if (row->callSummary)
        return *row->callSummary;
    return row->callHealthOverview.value_or(QString());
}

bool isBlankText(const QString &text)
{
    return trimBlanks(text).isEmpty();
}

QSet<qint64> selfRepParticipantIds(const QList<records::CallParticipantInfo> &participants)
{
    QSet<qint64> ids;
    for (const records::CallParticipantInfo &participant : participants) {
        if (participant.contact && participant.contact->contactType == QLatin1String(records::ContactType::selfRep))
            ids.insert(participant.id);
    }
    return ids;
}

bool isUsersMessage(const CallDetailData &data, const records::CallTranscriptMessage &message)
{
    // A message without a participant id is never the user's, so speakerText() labels it "Them".
    return message.callParticipantId && data.selfRepIds.contains(*message.callParticipantId);
}

QString speakerText(const CallDetailData &data, const records::CallTranscriptMessage &message)
{
    return isUsersMessage(data, message) ? QStringLiteral("You") : QStringLiteral("Them");
}

bool startsTurn(const QList<records::CallTranscriptMessage> &messages, qsizetype index)
{
    // The index == 0 test must come first, as it keeps index - 1 in range. Participants 7, 7, 9, 7
    // start turns at 0, 2 and 3; neighbours that both lack an id compare equal and share a turn.
    return index == 0 || messages.at(index).callParticipantId != messages.at(index - 1).callParticipantId;
}

// Walks the text one marker pair at a time. In "a **b** c" the pair opens at 2 and closes at 5, so
// "a " is plain, "b" is bold, and the search goes on from 7, leaving " c" as the plain tail.
QList<TextRun> markedRuns(const QString &text)
{
    QList<TextRun> runs;
    const QString marker = QStringLiteral("**");
    qsizetype from = 0;
    QString plain;
    while (true) {
        const qsizetype open = text.indexOf(marker, from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(marker, open + 2);
        // Leaving here without moving from keeps the unpaired marker in the tail, where it is
        // added as ordinary text.
        if (close < 0)
            break;
        plain += text.mid(from, open - from);
        const QString bold = text.mid(open + 2, close - open - 2);
        // An empty pair adds no run and does not flush plain, so "a****b" comes out as the single
        // plain run "ab".
        if (!bold.isEmpty()) {
            // The exchange empties plain as it is stored, so the next plain run starts fresh.
            if (!plain.isEmpty())
                runs.append({std::exchange(plain, QString()), false});
            runs.append({bold, true});
        }
        from = close + 2;
    }
    plain += text.mid(from);
    if (!plain.isEmpty())
        runs.append({plain, false});
    return runs;
}

QString markedRichText(const QString &text)
{
    QString html;
    for (const TextRun &run : markedRuns(text)) {
        // Escaping has to come before the line breaks are replaced, or the <br> tags would be
        // escaped too and show as text.
        QString escaped = run.text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
        html += run.bold ? QStringLiteral("<b>") + escaped + QStringLiteral("</b>") : escaped;
    }
    return html;
}

// Ignores case and accepts either the whole first name or its first word: "Anna Maria" matches
// "anna maria" and "Anna", but not "Maria". Only firstName is trimmed here; speakerLabel() trims
// the other name before calling.
bool matchesUserName(const QString &name, const std::optional<QString> &firstName)
{
    if (!firstName)
        return false;
    const QString first = trimBlanks(*firstName);
    if (first.isEmpty())
        return false;
    const QString lowered = name.toLower();
    const QString firstLower = first.toLower();
    if (lowered == firstLower)
        return true;
    const QString firstWord
        = firstLower.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0, QString::SectionSkipEmpty);
    return lowered == firstWord;
}

std::optional<QString> speakerLabel(const QString &party, const QString &partyName,
                                    const std::optional<QString> &firstName)
{
    const QString name = trimBlanks(partyName);
    if (party == QStringLiteral("seller")) {
        // A seller without a name is taken to be the user; a seller with a different name keeps
        // that name, so colleagues are not shown as "You".
        if (name.isEmpty() || matchesUserName(name, firstName))
            return QStringLiteral("You");
        return name;
    }
    if (party == QStringLiteral("customer"))
        return name.isEmpty() ? QStringLiteral("Unknown participant") : name;
    // Any other party gets no label, and commitmentsCopyText() then leaves out the brackets after
    // the commitment.
    return std::nullopt;
}

QString guidanceKindLabel(const std::optional<QString> &kind)
{
    // An absent kind equals none of these strings, so it falls through to the general label, as an
    // unknown kind does.
    if (kind == QStringLiteral("drift"))
        return QStringLiteral("AI Guidance Received");
    if (kind == QStringLiteral("pace"))
        return QStringLiteral("How it could be said better");
    if (kind == QStringLiteral("sentiment"))
        return QStringLiteral("Sentiment Analysis");
    return QStringLiteral("AI Guidance");
}

QString commitmentText(const records::CallSummary::Commitment &commitment)
{
    // Skipping an empty due text avoids a trailing comma; "Send the deck" due "Friday" reads "Send
    // the deck, Friday".
    if (commitment.dueText.isEmpty())
        return commitment.action;
    return commitment.action + QStringLiteral(", ") + commitment.dueText;
}

std::optional<QString> commitmentOwner(const CallDetailData &data, const records::CallSummary::Commitment &commitment)
{
    return speakerLabel(commitment.party, commitment.partyName, data.firstName);
}

QList<records::CallSummary::Commitment> commitments(const CallDetailData &data)
{
    if (!data.recap || !data.recap->callContext)
        return {};
    return data.recap->callContext->commitments;
}

CommitmentsCard commitmentsCard(const CallDetailData &data)
{
    // A recap, its call context and a state are all needed before the card can appear; the order
    // of the tests guards each dereference.
    if (!data.recap || !data.recap->callContext || !data.recap->callContext->commitmentsState)
        return CommitmentsCard::Hidden;
    const QString &state = *data.recap->callContext->commitmentsState;
    // An "ok" state with an empty list hides the card rather than showing it without entries.
    if (state == QStringLiteral("ok"))
        return data.recap->callContext->commitments.isEmpty() ? CommitmentsCard::Hidden : CommitmentsCard::Listed;
    if (state == QStringLiteral("none"))
        return CommitmentsCard::NonePromised;
    if (state == QStringLiteral("unavailable"))
        return CommitmentsCard::Unavailable;
    return CommitmentsCard::Hidden;
}

QString commitmentsCopyText(const CallDetailData &data)
{
    const std::optional<QString> state
        = data.recap && data.recap->callContext ? data.recap->callContext->commitmentsState : std::nullopt;
    // Only these two states replace the list with a sentence. For any other state, or none, the
    // list alone decides, and an empty one yields no text.
    if (state == QStringLiteral("none"))
        return QStringLiteral("Commitments\n\nNothing was promised on this call.");
    if (state == QStringLiteral("unavailable"))
        return QStringLiteral("Commitments\n\nCommitments could not be read from this call.");
    const QList<records::CallSummary::Commitment> list = commitments(data);
    if (list.isEmpty())
        return {};
    QStringList lines {QStringLiteral("Commitments")};
    // Two passes over the list put firm commitments before hedged ones and keep the list's order
    // within each group. The first flag writes a group's heading at its first entry, so a group
    // without entries gets no heading.
    for (const bool hedged : {false, true}) {
        bool first = true;
        for (const records::CallSummary::Commitment &commitment : list) {
            if (commitment.hedged != hedged)
                continue;
            if (first) {
                lines << QString() << (hedged ? QStringLiteral("MENTIONED, NOT COMMITTED") : QStringLiteral("AGREED"));
                first = false;
            }
            QString line = QStringLiteral("- ") + commitmentText(commitment);
            if (const auto owner = commitmentOwner(data, commitment))
                line += QStringLiteral(" (") + *owner + u')';
            lines << line;
            // The quote is copied only when the commitment is marked as evidenced.
            if (commitment.evidenced && !commitment.quote.isEmpty())
                lines << QStringLiteral("    “") + commitment.quote + QStringLiteral("”");
        }
    }
    return lines.join(u'\n');
}

QString questionsCopyText(const CallDetailData &data)
{
    QStringList lines;
    // With no open items the join gives an empty string, which makes wholeCallCopyText() drop the
    // section with its title.
    for (const Item &item : questionsToAsk(data))
        lines << item.label + QStringLiteral(" - ") + item.nextQuestion;
    return lines.join(u'\n');
}

QString coveredCopyText(const CallDetailData &data)
{
    const QList<Item> items = coveredItems(data);
    if (items.isEmpty())
        return {};
    QStringList lines {QStringLiteral("Covered on this call")};
    for (const Item &item : items) {
        lines << QString() << QStringLiteral("- ") + item.label + QStringLiteral(" — ") + item.status;
        // Under each covered item come the summaries of the insights with exactly its term; empty
        // ones would leave bare bullets.
        for (const records::InsightResponseItem &insight : insightsForTerm(data, item.term)) {
            if (!insight.summary.isEmpty())
                lines << QStringLiteral("    · ") + insight.summary;
        }
    }
    return lines.join(u'\n');
}

QString transcriptCopyText(const CallDetailData &data)
{
    QStringList lines;
    for (qsizetype i = 0; i < data.transcripts.size(); ++i) {
        const records::CallTranscriptMessage &message = data.transcripts.at(i);
        if (startsTurn(data.transcripts, i)) {
            // The blank line separates turns, so the first one goes without it.
            if (i > 0)
                lines << QString();
            lines << speakerText(data, message);
        }
        lines << message.message;
    }
    return trimEnds(lines.join(u'\n'));
}

QString wholeCallCopyText(const CallDetailData &data, const CalendarContext &calendar)
{
    QStringList lines;
    const records::CallListItem *row = data.current();
    if (row && row->callTitle && !row->callTitle->isEmpty())
        lines << *row->callTitle;
    // Added even when empty; if there is no title either, the final trim removes the blank lines
    // left at the top.
    lines << headerMeta(data, calendar);
    auto block = [&lines](const QString &text) {
        if (!text.isEmpty())
            lines << QString() << text;
    };
    // Tests the text itself because block() would only see the joined string, which the title
    // makes non-empty. Commitments and covered items go straight to block(), as their texts bring
    // their own headings.
    auto titled = [&block](const char *title, const QString &text) {
        if (!text.isEmpty())
            block(QString::fromUtf8(title) + QStringLiteral("\n\n") + text);
    };
    block(commitmentsCopyText(data));
    // Uses the summary alone, without the fallback to the health overview that whatMatteredText()
    // has.
    if (row && row->callSummary)
        titled("What mattered", *row->callSummary);
    titled("Get answered next", questionsCopyText(data));
    block(coveredCopyText(data));
    if (const auto followUp = followUpText(data))
        titled("Follow-up email", *followUp);
    titled("Transcript", transcriptCopyText(data));
    return trimEnds(lines.join(u'\n'));
}

} // namespace ph::calls
