/*
 * Loads one call in five parallel requests and turns the result into a flat list of rows, a copy
 * menu and clipboard texts. Each reply is parked as a closure in its slot of m_ready, and
 * applyReady() runs the closures in slot order, so the page fills in the same order whatever the
 * network does. Further transcript pages come one at a time through requestPage() and
 * pageArrived(), asked for by the reader, a retry or the search for a line. Whoever changes m_data
 * must then call rebuildRows() and emit contentChanged(), since rows and copy menu are derived
 * from it.
 */
#include "calls/BackendCallDetail.h"

#include "core/AuthManager.h"
#include "core/NetworkClient.h"
#include "records/CallEndpoints.h"
#include "records/LiveCallEndpoints.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace ph::calls {

// The info threshold keeps the qCInfo lines below enabled by default.
Q_LOGGING_CATEGORY(lcDetail, "com.Tarnwick.Mirel.calls.BackendCallDetail", QtInfoMsg)

namespace {

// `key` identifies the row within the list and must be unique there; `kind` says which sort of row
// it is and may repeat.
DetailRow makeRow(const QString &key, const QString &kind, const QString &title = {}, const QString &text = {})
{
    DetailRow row;
    row.key = key;
    row.kind = kind;
    row.title = title;
    row.text = text;
    return row;
}

// Shared by the questions and the covered items; the covered ones get an extra "insights" entry in
// rebuildRows().
QVariantMap coverageEntry(const records::CallCoverage::Item &item)
{
    return {{QStringLiteral("term"), item.term},
            {QStringLiteral("label"), item.label},
            {QStringLiteral("status"), item.status},
            {QStringLiteral("nextQuestion"), item.nextQuestion}};
}

} // namespace

// The seed gives the rows something to show before any reply. Without a session no client is made,
// and load() then finishes at once with the seed alone.
BackendCallDetail::BackendCallDetail(qint64 callId, std::optional<records::CallListItem> seed, AuthManager *session,
                                     QUrl baseUrl, Clock &clock, CalendarContext calendar, QObject *parent)
    : QObject(parent)
    , m_callId(callId)
    , m_clock(clock)
    , m_calendar(std::move(calendar))
    , m_rows(std::make_unique<CallDetailRowsModel>())
    , m_copyMenu(std::make_unique<CopyMenuModel>())
    , m_highlightTimer(clock.createTimer())
    , m_copiedTimer(clock.createTimer())
{
    m_data.seed = std::move(seed);
    if (session) {
        m_client = std::make_unique<NetworkClient>(*session, std::move(baseUrl));
        const QString first = session->firstName();
        if (!first.isEmpty())
            m_data.firstName = first;
    }
    m_highlightTimer->setSingleShot(true);
    // The highlight is a flag on the rows, so ending it needs a rebuild as well as the signal.
    connect(m_highlightTimer.get(), &Timer::timeout, this, [this] {
        m_highlighted.reset();
        rebuildRows();
        emit highlightChanged();
    });
    m_copiedTimer->setSingleShot(true);
    connect(m_copiedTimer.get(), &Timer::timeout, this, [this] {
        m_copied.clear();
        emit copiedChanged();
    });
    // The copy menu follows what is loaded.
    connect(this, &BackendCallDetail::contentChanged, this, [this] { m_copyMenu->update(copyEntries()); });
    // rebuildRows() emits nothing, so the copy menu has to be filled by hand this first time.
    rebuildRows();
    m_copyMenu->update(copyEntries());
}

BackendCallDetail::~BackendCallDetail() = default;

namespace {

// One source for the whole process, made on first use and shared by all instances.
BackendCallDetail::FixtureRecap &fixtureRecap()
{
    static BackendCallDetail::FixtureRecap source;
    return source;
}

} // namespace

// Takes effect for loads that start afterwards, a reload() included; a load already under way is
// not touched.
void BackendCallDetail::setFixtureRecap(FixtureRecap source)
{
    fixtureRecap() = std::move(source);
}

// Runs once; only reload() opens the guard again. Every path ends in applyReady(), so
// loadFinished() is emitted with a fixture or without a client too.
void BackendCallDetail::load()
{
    if (m_started)
        return;
    m_started = true;
    // The outer optional says whether a fixture applies, the inner one whether it has a recap. A
    // set outer with an empty inner therefore finishes the load without a recap and sends no
    // request.
    if (const std::optional<std::optional<records::CallSummary>> fixture
        = fixtureRecap() ? fixtureRecap()() : std::nullopt) {
        // applyReady() stops at the first slot that holds nothing, so parts that bring no data
        // still need a closure that does nothing.
        for (int slot = 0; slot < SlotCount; ++slot)
            m_ready[size_t(slot)] = [] {
            };
        m_ready[RecapSlot] = [this, recap = *fixture] {
            m_data.recap = recap;
        };
        applyReady();
        return;
    }
    // With no client there is nothing to ask, so all slots count as arrived and empty.
    if (!m_client) {
        for (int slot = 0; slot < SlotCount; ++slot)
            m_ready[size_t(slot)] = [] {
            };
        applyReady();
        return;
    }
    const QString id = QString::number(m_callId);
    // All five go out now; each reply waits for the ones before it.
    // A part that failed is said above the rest; a call with no live summary
    // (404) is no failure.
    auto fail = [this](int slot, const char *what, const char *verb, const APIError &error) {
        // A failure is parked in its slot like a reply. That keeps the failed parts in slot order
        // for the sentence in rebuildRows(), and it keeps one failed part from holding back those
        // after it.
        const bool told = !(slot == RecapSlot && error.isHttpError(404));
        // The closure may run long after this reply is gone, so the error text is copied now.
        // `what` and `verb` are kept as bare pointers, which holds only as long as callers pass
        // string literals.
        m_ready[size_t(slot)] = [this, slot, told, what, verb, text = error.description()] {
            qCInfo(lcDetail).noquote() << "[BackendCallDetail]" << what << m_callId << verb << text;
            // Indexed by slot, so the names must stay in the order of the slots.
            static const char *const kParts[SlotCount]
                = {"its details", "its insights", "its transcript", "its guidance", "its summary"};
            if (told)
                m_failedParts.append(QString::fromLatin1(kParts[slot]));
        };
        applyReady();
    };
    m_client->request<records::CallListItem>(
        records::CallEndpoints::getCall(id), this, [this, fail](const APIResult<records::CallListItem> &reply) {
            if (!reply)
                return fail(CallSlot, "call", "failed:", reply.error());
            // The value is copied into the closure because it may have to wait for an earlier
            // slot.
            m_ready[CallSlot] = [this, call = reply.value()] {
                m_data.call = call;
                if (call.callParticipants)
                    m_data.selfRepIds = selfRepParticipantIds(*call.callParticipants);
            };
            applyReady();
        });
    m_client->request<records::CallInsightsResponse>(
        records::CallEndpoints::getCallInsights(id), this,
        [this, fail](const APIResult<records::CallInsightsResponse> &reply) {
            if (!reply)
                return fail(InsightsSlot, "insights", "failed:", reply.error());
            // The flag tells a reply without insights from no reply at all; rebuildRows() shows
            // the questions and covered sections only once it is set.
            m_ready[InsightsSlot] = [this, insights = reply->responses] {
                m_data.insights = insights;
                m_data.insightsLoaded = true;
            };
            applyReady();
        });
    m_client->request<records::CallTranscriptResponse>(
        records::CallEndpoints::getCallTranscripts(id, 1), this,
        [this, fail](const APIResult<records::CallTranscriptResponse> &reply) {
            // The transcript does not go through fail(): its failure gets a row of its own at the
            // foot of the transcript and can be retried alone, so it is not named among the failed
            // parts.
            if (!reply) {
                m_ready[TranscriptSlot] = [this, text = reply.error().description()] {
                    m_transcriptFailed = true;
                    qCInfo(lcDetail).noquote() << "[BackendCallDetail] transcripts" << m_callId << "failed:" << text;
                };
                return applyReady();
            }
            // The first page is taken in slot order like the other parts; later pages go through
            // pageArrived() instead.
            m_ready[TranscriptSlot] = [this, page = reply.value()] {
                appendLines(page.data);
                m_hasMoreTranscripts = page.mayHaveMorePages();
                m_transcriptPage = 1;
            };
            applyReady();
        });
    m_client->request<records::CallGuidanceResponse>(
        records::CallEndpoints::getCallGuidance(id), this,
        [this, fail](const APIResult<records::CallGuidanceResponse> &reply) {
            if (!reply)
                return fail(GuidanceSlot, "guidance", "failed:", reply.error());
            m_ready[GuidanceSlot] = [this, guidance = reply->data] {
                m_data.guidance = guidance;
            };
            applyReady();
        });
    m_client->request<records::CallSummary>(records::LiveCallEndpoints::callLiveSummary(id), this,
                                            [this, fail](const APIResult<records::CallSummary> &reply) {
                                                if (!reply)
                                                    return fail(RecapSlot, "live-summary",
                                                                "unavailable:", reply.error());
                                                m_ready[RecapSlot] = [this, recap = reply.value()] {
                                                    m_data.recap = recap;
                                                };
                                                applyReady();
                                            });
}

// Refused while a load or a page is under way, because a late reply to the old requests would land
// in the emptied state as if it belonged to the new load.
void BackendCallDetail::reload()
{
    if (!m_started || m_isLoading || m_pageInFlight)
        return;
    // Seed and first name come from the constructor, not from a request, so they are carried over;
    // everything fetched is dropped.
    CallDetailData fresh;
    fresh.seed = m_data.seed;
    fresh.firstName = m_data.firstName;
    m_data = std::move(fresh);
    m_failedParts.clear();
    m_transcriptFailed = false;
    // Must be emptied together with the lines, or appendLines() would take every line fetched
    // again for a duplicate and drop it.
    m_lineIds.clear();
    m_transcriptPage = 1;
    m_hasMoreTranscripts = true;
    // Counter and slots go back together: slots left filled would be applied as new data, and a
    // counter left at the end would keep the new replies from ever being applied.
    m_applied = 0;
    m_ready = {};
    m_isLoading = true;
    m_started = false;
    // Shows the seed with the loading row before the new requests go out.
    rebuildRows();
    emit contentChanged();
    load();
}

// Runs the parked closures from the first slot not yet applied up to the first empty one. If slots
// 0 and 2 have arrived, 0 runs and 2 waits; when 1 arrives, 1 and 2 run in the same pass, with one
// rebuild for both.
void BackendCallDetail::applyReady()
{
    bool changed = false;
    while (m_applied < SlotCount && m_ready[size_t(m_applied)]) {
        // The slot is emptied before its closure runs, which also frees the reply data the closure
        // holds.
        std::exchange(m_ready[size_t(m_applied)], {})();
        ++m_applied;
        changed = true;
        // Emitted once the transcript slot is settled, also when it failed or brought no lines.
        if (m_applied == TranscriptSlot + 1)
            emit pageApplied(1);
    }
    // The reply came ahead of an earlier one, so nothing visible has changed yet.
    if (!changed)
        return;
    // Cleared before the rebuild, because the loading row and the empty transcript's text depend
    // on it.
    if (m_applied == SlotCount)
        m_isLoading = false;
    rebuildRows();
    emit contentChanged();
    if (m_applied == SlotCount)
        emit loadFinished();
    // A jump asked for during the load can start now, without waiting for the guidance and the
    // summary.
    if (m_applied > TranscriptSlot)
        pumpSearch();
}

// Lines are told apart by id and the first copy wins, so overlapping pages or a page fetched twice
// add nothing. m_lineIds mirrors the ids in m_data.transcripts and is also what the search looks
// in.
void BackendCallDetail::appendLines(const QList<records::CallTranscriptMessage> &lines)
{
    for (const records::CallTranscriptMessage &line : lines) {
        if (m_lineIds.contains(line.id))
            continue;
        m_lineIds.insert(line.id);
        m_data.transcripts.append(line);
    }
}

// Allows one page at a time; a request made meanwhile is dropped, not queued.
void BackendCallDetail::requestPage(int page)
{
    if (m_pageInFlight || !m_client)
        return;
    // Set before the signal, so that listeners already see the page in flight.
    m_pageInFlight = page;
    emit contentChanged();
    m_client->request<records::CallTranscriptResponse>(
        records::CallEndpoints::getCallTranscripts(QString::number(m_callId), page), this,
        [this, page](const APIResult<records::CallTranscriptResponse> &reply) { pageArrived(page, reply); });
}

void BackendCallDetail::pageArrived(int page, const APIResult<records::CallTranscriptResponse> &reply)
{
    // Cleared first, because pumpSearch() at the end may ask for the next page and requestPage()
    // would refuse it.
    m_pageInFlight.reset();
    if (!reply) {
        // The page stays the next one to ask for.
        qCInfo(lcDetail).noquote() << "[BackendCallDetail] transcript page" << page << "failed";
        // The search ends with the failure; a kept target would make the view jump on some later,
        // unrelated page.
        m_searchTarget.reset();
        emit contentChanged();
        return;
    }
    // Success of a retried first page lifts the block that m_transcriptFailed puts on
    // loadMoreTranscripts() and pumpSearch().
    if (page == 1) {
        m_transcriptFailed = false;
    }
    appendLines(reply->data);
    m_transcriptPage = page;
    m_hasMoreTranscripts = reply->mayHaveMorePages();
    rebuildRows();
    emit contentChanged();
    emit pageApplied(page);
    // Carries a search on: each page that lacks the line leads to the next request until the line
    // is found or the search gives up.
    pumpSearch();
}

void BackendCallDetail::loadMoreTranscripts()
{
    // Nothing is asked before the first page is applied, and after a failed first page only
    // retryTranscript() goes on, so that no later page is appended with the beginning missing.
    if (m_pageInFlight || !m_hasMoreTranscripts || m_applied <= TranscriptSlot || m_transcriptFailed)
        return;
    requestPage(m_transcriptPage + 1);
}

void BackendCallDetail::retryTranscript()
{
    if (!m_transcriptFailed || m_pageInFlight)
        return;
    // The failed state stays until the page arrives, so another failure leaves the retry row in
    // place.
    requestPage(1);
}

void BackendCallDetail::jumpToTranscriptMoment(qint64 transcriptId)
{
    // A line already held is highlighted at once; otherwise it becomes the search target,
    // replacing an earlier one.
    if (m_lineIds.contains(transcriptId)) {
        highlight(transcriptId);
        return;
    }
    m_searchTarget = transcriptId;
    pumpSearch();
}

void BackendCallDetail::pumpSearch()
{
    // The target is kept here, not dropped: applyReady() or pageArrived() calls again once the
    // transcript is there.
    if (!m_searchTarget || m_applied <= TranscriptSlot || m_transcriptFailed)
        return;
    if (m_lineIds.contains(*m_searchTarget)) {
        // The target is taken out before the delay, so that another call in the meantime does not
        // schedule the highlight twice.
        const qint64 target = *std::exchange(m_searchTarget, std::nullopt);
        m_clock.singleShot(kHighlightDelay, this, [this, target] { highlight(target); });
        return;
    }
    // Gives up without a signal when the pages run out or the page limit is reached, so an id that
    // does not exist cannot pull in a long transcript page after page.
    if (!m_hasMoreTranscripts || m_transcriptPage >= kLastSearchedPage) {
        m_searchTarget.reset();
        return;
    }
    requestPage(m_transcriptPage + 1); // waits for a page in flight, which pumps again
}

// Only guidance rows carry the highlighted flag, so the rebuild marks the card under this line, if
// it has one.
void BackendCallDetail::highlight(qint64 transcriptId)
{
    m_highlighted = transcriptId;
    m_highlightTimer->start(kHighlightFor);
    rebuildRows();
    emit highlightChanged();
}

// The action names tie this list to copyText() and copy(); a new entry needs its name in all
// three. Each flag follows whether there is content to copy, while "everything" is always on.
QList<CopyMenuModel::Entry> BackendCallDetail::copyEntries() const
{
    const records::CallListItem *row = m_data.current();
    auto entry = [](const char *text, const char *action, bool enabled) {
        return CopyMenuModel::Entry {QString::fromUtf8(text), QString::fromUtf8(action), enabled};
    };
    return {
        entry("Copy everything", "everything", true),
        entry("Copy transcript", "transcript", !m_data.transcripts.isEmpty()),
        entry("Copy commitments", "commitments", !commitmentsCopyText(m_data).isEmpty()),
        entry("Copy what was covered", "covered", !coveredItems(m_data).isEmpty()),
        entry("Copy summary", "summary", row && row->callSummary && !row->callSummary->isEmpty()),
        entry("Copy follow-up email", "followUp", followUpText(m_data).has_value()),
        entry("Copy questions to ask", "questions", !questionsToAsk(m_data).isEmpty()),
    };
}

QVariantList BackendCallDetail::copyItems() const
{
    QVariantList items;
    for (int i = 0; i < m_copyMenu->rowCount(); ++i)
        items << m_copyMenu->get(i);
    return items;
}

QString BackendCallDetail::copyText(const QString &action) const
{
    if (action == u"everything")
        return wholeCallCopyText(m_data, m_calendar);
    if (action == u"transcript")
        return transcriptCopyText(m_data);
    if (action == u"commitments")
        return commitmentsCopyText(m_data);
    if (action == u"covered")
        return coveredCopyText(m_data);
    if (action == u"summary") {
        const records::CallListItem *row = m_data.current();
        // A missing call and a missing summary both give an empty text, which copyToClipboard()
        // ignores.
        return row ? row->callSummary.value_or(QString()) : QString();
    }
    if (action == u"followUp")
        return followUpText(m_data).value_or(QString());
    if (action == u"questions")
        return questionsCopyText(m_data);
    return {};
}

void BackendCallDetail::copy(const QString &action)
{
    // The table also decides which actions are accepted: a name not listed here is ignored before
    // any text is built.
    static const QHash<QString, QString> confirmations {
        {QStringLiteral("everything"), QStringLiteral("Whole call copied")},
        {QStringLiteral("transcript"), QStringLiteral("Transcript copied")},
        {QStringLiteral("commitments"), QStringLiteral("Commitments copied")},
        {QStringLiteral("covered"), QStringLiteral("Coverage copied")},
        {QStringLiteral("summary"), QStringLiteral("Summary copied")},
        {QStringLiteral("followUp"), QStringLiteral("Follow-up copied")},
        {QStringLiteral("questions"), QStringLiteral("Questions copied")},
    };
    if (!confirmations.contains(action))
        return;
    copyToClipboard(copyText(action), confirmations.value(action));
}

void BackendCallDetail::copyToClipboard(const QString &text, const QString &confirmation)
{
    // With nothing to copy, the clipboard keeps what it had and no confirmation appears.
    if (text.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
    m_copied = confirmation;
    // Every copy shows its confirmation for the whole 1.8 s.
    m_copiedTimer->start(kCopiedFor);
    emit copiedChanged();
}

// Builds the full list anew from m_data on every call. Keys are fixed words or contain the line's
// id, so the same row has the same key from one rebuild to the next.
void BackendCallDetail::rebuildRows()
{
    QList<DetailRow> rows;
    const records::CallListItem *row = m_data.current();
    // Without a call or seed to show, the loading row is left out.
    if (m_isLoading && row)
        rows.append(
            makeRow(QStringLiteral("loading"), QStringLiteral("loading"), {}, QStringLiteral("Loading details…")));
    if (!m_failedParts.isEmpty()) {
        // Joins the names as a sentence: one part gives "its summary" and "without it"; three give
        // "its details, its insights and its guidance" and "without them". Taking the last one off
        // first leaves `parts` empty exactly when there was one.
        QStringList parts = m_failedParts;
        const QString last = parts.takeLast();
        const QString what = parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
        rows.append(makeRow(QStringLiteral("partsFailed"), QStringLiteral("partsFailed"),
                            QStringLiteral("Part of this call did not load"),
                            QStringLiteral("The server did not send %1; what shows here is without %2.")
                                .arg(what, parts.isEmpty() ? QStringLiteral("it") : QStringLiteral("them"))));
    }

    switch (commitmentsCard(m_data)) {
    case CommitmentsCard::Hidden: break;
    case CommitmentsCard::NonePromised:
        rows.append(makeRow(QStringLiteral("commitments"), QStringLiteral("commitments"), QStringLiteral("Commitments"),
                            QStringLiteral("Nothing was promised on this call.")));
        break;
    case CommitmentsCard::Unavailable:
        rows.append(makeRow(QStringLiteral("commitments"), QStringLiteral("commitments"), QStringLiteral("Commitments"),
                            QStringLiteral("Commitments could not be read from this call.")));
        break;
    case CommitmentsCard::Listed: {
        QVariantList groups;
        // Two passes over the same list put the agreed commitments before the hedged ones and keep
        // the order within each group; a group without entries is left out.
        for (const bool hedged : {false, true}) {
            QVariantList entries;
            for (const records::CallSummary::Commitment &c : commitments(m_data)) {
                if (c.hedged != hedged)
                    continue;
                const std::optional<QString> owner = commitmentOwner(m_data, c);
                // An unknown owner is passed as an invalid variant, and a quote is given only when
                // the commitment is evidenced and the quote is not empty.
                entries.append(QVariantMap {{QStringLiteral("text"), commitmentText(c)},
                                            {QStringLiteral("owner"), owner ? QVariant(*owner) : QVariant()},
                                            {QStringLiteral("quote"),
                                             c.evidenced && !c.quote.isEmpty()
                                                 ? QStringLiteral("“") + c.quote + QStringLiteral("”")
                                                 : QString()}});
            }
            if (!entries.isEmpty())
                groups.append(
                    QVariantMap {{QStringLiteral("title"),
                                  hedged ? QStringLiteral("MENTIONED, NOT COMMITTED") : QStringLiteral("AGREED")},
                                 {QStringLiteral("entries"), entries}});
        }
        DetailRow card
            = makeRow(QStringLiteral("commitments"), QStringLiteral("commitments"), QStringLiteral("Commitments"));
        card.items = groups;
        rows.append(card);
        break;
    }
    }

    const QString mattered = whatMatteredText(m_data);
    if (row && !isBlankText(mattered))
        rows.append(makeRow(QStringLiteral("whatMattered"), QStringLiteral("section"), QStringLiteral("What mattered"),
                            markedRichText(mattered)));
    // After a failed insights request the flag stays false and both sections are missing, instead
    // of being built from incomplete data.
    if (m_data.insightsLoaded) {
        QVariantList questions;
        for (const records::CallCoverage::Item &item : questionsToAsk(m_data))
            questions.append(coverageEntry(item));
        if (!questions.isEmpty()) {
            DetailRow section = makeRow(QStringLiteral("questions"), QStringLiteral("questions"),
                                        QStringLiteral("Get answered next"));
            section.items = questions;
            rows.append(section);
        }
        QVariantList covered;
        for (const records::CallCoverage::Item &item : coveredItems(m_data)) {
            QVariantMap entry = coverageEntry(item);
            QVariantList insights;
            for (const records::InsightResponseItem &insight : insightsForTerm(m_data, item.term)) {
                insights.append(QVariantMap {
                    {QStringLiteral("summary"), insight.summary},
                    {QStringLiteral("respond"),
                     insight.respond && !insight.respond->isEmpty()
                         ? QStringLiteral("“") + *insight.respond + QStringLiteral("”")
                         : QString()},
                    {QStringLiteral("target"),
                     insight.guidedTillTranscriptId ? QVariant(*insight.guidedTillTranscriptId) : QVariant()}});
            }
            entry.insert(QStringLiteral("insights"), insights);
            covered.append(entry);
        }
        if (!covered.isEmpty()) {
            DetailRow section
                = makeRow(QStringLiteral("covered"), QStringLiteral("covered"), QStringLiteral("Covered on this call"));
            section.items = covered;
            rows.append(section);
        }
    }
    if (const auto followUp = followUpText(m_data))
        rows.append(makeRow(QStringLiteral("followUp"), QStringLiteral("followUp"), QStringLiteral("Follow-up email"),
                            *followUp));

    // While loading, an empty transcript has no heading yet; afterwards the heading shows even
    // without lines, so that the closing row below can say why.
    if (!m_data.transcripts.isEmpty() || !m_isLoading) {
        rows.append(makeRow(QStringLiteral("transcriptLabel"), QStringLiteral("transcriptLabel"),
                            QStringLiteral("Transcript")));
        const QHash<qint64, records::CallGuidanceMessage> guidance = guidanceByTranscriptId(m_data);
        rows.reserve(rows.size() + m_data.transcripts.size() + 2);
        for (qsizetype i = 0; i < m_data.transcripts.size(); ++i) {
            const records::CallTranscriptMessage &message = m_data.transcripts.at(i);
            DetailRow line = makeRow(QStringLiteral("line-") + QString::number(message.id), QStringLiteral("line"));
            line.text = message.message;
            line.startsTurn = startsTurn(m_data.transcripts, i);
            line.isUser = isUsersMessage(m_data, message);
            // The speaker is named only on the first line of a turn; the following lines leave it
            // empty.
            line.speaker = line.startsTurn ? speakerText(m_data, message) : QString();
            line.lineId = message.id;
            rows.append(std::move(line));
            // The card directly follows the line it belongs to, and guidance without text gets no
            // row.
            const auto card = guidance.constFind(message.id);
            if (card != guidance.cend() && card->message && !card->message->isEmpty()) {
                DetailRow cardRow
                    = makeRow(QStringLiteral("guidance-") + QString::number(message.id), QStringLiteral("guidance"));
                cardRow.title = guidanceKindLabel(card->guidanceType).toUpper();
                cardRow.text = *card->message;
                cardRow.lineId = message.id;
                // With nothing highlighted the optional is empty and equals no id, so no card is
                // marked.
                cardRow.highlighted = m_highlighted == message.id;
                rows.append(std::move(cardRow));
            }
        }
        // At most one closing row, with failure first. "More" needs at least one line, and a
        // transcript that is fully loaded ends without any.
        if (m_transcriptFailed)
            rows.append(makeRow(QStringLiteral("transcriptFailed"), QStringLiteral("transcriptFailed"), {},
                                QStringLiteral("The transcript could not be loaded.")));
        else if (!m_data.transcripts.isEmpty() && m_hasMoreTranscripts)
            rows.append(makeRow(QStringLiteral("more"), QStringLiteral("more")));
        else if (m_data.transcripts.isEmpty())
            rows.append(makeRow(QStringLiteral("noTranscript"), QStringLiteral("noTranscript"), {},
                                QStringLiteral("No transcript was captured for this call.")));
    }
    m_rows->update(std::move(rows));
}

} // namespace ph::calls

#include "moc_BackendCallDetail.cpp"
