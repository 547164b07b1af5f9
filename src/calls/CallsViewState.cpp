/*
 * Merges stored meetings and the dashboard's loaded calls into one filtered list and tracks which
 * row the detail pane shows. A change in either source runs rebuildRows, which refills m_allRows
 * and goes on to refreshList; a new query or filter needs only refreshList, which works on the
 * rows already held. The selection is split between the dashboard's selected call and
 * m_localSelection, and selectedRowId joins the two into one row id. Most other selection and
 * detail getters are derived from that id, so updateDetail has to run after whatever may change
 * it.
 */
#include "calls/CallsViewState.h"

#include "calls/BackendCallDetail.h"
#include "calls/CallsText.h"
#include "calls/MeetingsRouter.h"
#include "core/AuthManager.h"
#include "dashboard/DashboardState.h"
#include "platform/UserDefaults.h"
#include "shell/AppEvents.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ph::calls {

namespace {

// Returned by reference so the setter can assign through it. The QPointer turns null when the
// source is destroyed, so a list created later starts without one instead of with a dangling
// pointer.
QPointer<MeetingSource> &defaultSource()
{
    static QPointer<MeetingSource> source;
    return source;
}

const QString kExportFooterKey = QStringLiteral("orvoExportFooter");

} // namespace

// Affects only lists created afterwards, since the constructor reads the default once.
void CallsViewState::setDefaultMeetingSource(MeetingSource *source)
{
    defaultSource() = source;
}

MeetingSource *CallsViewState::defaultMeetingSource()
{
    return defaultSource();
}

CallsViewState::CallsViewState(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::shared())
    , m_rowsModel(std::make_unique<CallsListModel>())
    , m_accounts(std::make_unique<OptionListModel>())
    , m_people(std::make_unique<OptionListModel>())
{
    // Creates both timers, which setCalendar and setQuery use without a null check, so it has to
    // come before anything that may reach them.
    setClock(*m_clock);
    // The meetings must be loaded before a request is handled: openRequestedMeeting looks the
    // meeting up in m_meetings and ignores one it can't find.
    setMeetingSource(defaultMeetingSource());
    connect(&MeetingsRouter::instance(), &MeetingsRouter::requested, this, &CallsViewState::openRequestedMeeting);
    // Picks up a request made before this list existed, which the signal connected above can't
    // deliver.
    if (const auto &request = MeetingsRouter::instance().request())
        openRequestedMeeting(*request);
}

// Defaulted here because the header only forward-declares BackendCallDetail, and unique_ptr needs
// the complete type to delete it.
CallsViewState::~CallsViewState() = default;

// The clock is kept as a plain pointer and must outlive this object. Both timers are replaced, so
// a search still waiting on the old one is dropped, while the midnight redraw is scheduled afresh.
void CallsViewState::setClock(Clock &clock)
{
    m_clock = &clock;
    m_searchTimer = clock.createTimer();
    m_searchTimer->setSingleShot(true);
    // Reads m_query when the timer fires, so the latest text is sent. searchSent is emitted even
    // without a dashboard.
    connect(m_searchTimer.get(), &Timer::timeout, this, [this] {
        if (m_dashboard)
            m_dashboard->calls()->search(m_query);
        emit searchSent(m_query);
    });
    m_midnightTimer = clock.createTimer();
    m_midnightTimer->setSingleShot(true);
    // The timer fires once, so each midnight arms the next one. The rebuild empties the row cache,
    // without which texts and sections would still be those of the day before.
    connect(m_midnightTimer.get(), &Timer::timeout, this, [this] {
        rebuildRows();
        scheduleMidnight();
    });
    scheduleMidnight();
}

void CallsViewState::setCalendar(CalendarContext calendar)
{
    m_calendar = std::move(calendar);
    rebuildRows();
    scheduleMidnight();
}

void CallsViewState::scheduleMidnight()
{
    const QDateTime now = m_clock->now();
    // The date is taken in the calendar's zone, as the day may already differ there. startOfDay
    // also handles days whose first moment isn't 00:00 because of a clock change.
    const QDateTime midnight = now.toTimeZone(m_calendar.zone).date().addDays(1).startOfDay(m_calendar.zone);
    // At 23:59:30 this gives 30000 ms. The minimum of 1 keeps the delay positive.
    const qint64 ms = std::max<qint64>(1, now.msecsTo(midnight));
    m_midnightTimer->start(std::chrono::milliseconds(ms));
}

// The source is not owned. Passing null in place of a source drops the stored meetings from the
// list.
void CallsViewState::setMeetingSource(MeetingSource *source)
{
    if (m_source == source)
        return;
    disconnect(m_sourceConnection);
    m_source = source;
    if (source)
        m_sourceConnection = connect(source, &MeetingSource::meetingsChanged, this, &CallsViewState::rebuildRows);
    rebuildRows();
}

// Not owned, so it must outlive its use here; null means the standard defaults.
void CallsViewState::setUserDefaults(platform::UserDefaults *defaults)
{
    m_defaults = defaults;
}

recorder::OrvoTranscriptFormatter::Footer CallsViewState::exportFooter() const
{
    platform::UserDefaults &defaults = m_defaults ? *m_defaults : platform::UserDefaults::standard();
    // Read as a variant so that a missing setting can be told from one set to false: missing
    // counts as on.
    const QVariant value = defaults.object(kExportFooterKey);
    // "meetingSyncEnabled", as meeting sync reads it.
    return recorder::OrvoTranscriptFormatter::exportFooter(value.isValid() ? value.toBool() : true,
                                                           defaults.boolValue(QStringLiteral("meetingSyncEnabled")));
}

dashboard::DashboardState *CallsViewState::dashboard() const
{
    return m_dashboard;
}

AuthManager *CallsViewState::session() const
{
    return m_session;
}

QObject *CallsViewState::dashboardObject() const
{
    return m_dashboard;
}

void CallsViewState::setDashboardObject(QObject *object)
{
    // An object of another type casts to null, which detaches the current dashboard.
    setDashboard(qobject_cast<dashboard::DashboardState *>(object));
}

QObject *CallsViewState::sessionObject() const
{
    return m_session;
}

void CallsViewState::setSessionObject(QObject *object)
{
    setSession(qobject_cast<AuthManager *>(object));
}

void CallsViewState::setDashboard(dashboard::DashboardState *state)
{
    if (m_dashboard == state)
        return;
    // The old dashboard may live on, and its signals would otherwise keep driving this list.
    for (const auto &connection : std::as_const(m_dashboardConnections))
        disconnect(connection);
    m_dashboardConnections.clear();
    m_dashboard = state;
    if (state) {
        dashboard::CallListModel *calls = state->calls();
        // These two signals share one signature and fit in a loop; modelReset and dataChanged
        // differ and are connected on their own.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            m_dashboardConnections << connect(calls, signal, this, &CallsViewState::rebuildRows);
        m_dashboardConnections << connect(calls, &QAbstractItemModel::modelReset, this, &CallsViewState::rebuildRows);
        m_dashboardConnections << connect(calls, &QAbstractItemModel::dataChanged, this, &CallsViewState::rebuildRows);
        for (auto signal : {&dashboard::CallListModel::hasMoreChanged, &dashboard::CallListModel::isLoadingChanged})
            m_dashboardConnections << connect(calls, signal, this, &CallsViewState::pagingChanged);
        // The load state getters read the model directly and store nothing, so listChanged has to
        // be repeated whenever one of their inputs changes. isLoadingChanged is also connected to
        // pagingChanged above, for the paging properties.
        for (auto signal : {&dashboard::CallListModel::searchQueryChanged, &dashboard::CallListModel::loadErrorChanged,
                            &dashboard::CallListModel::hasLoadedChanged, &dashboard::CallListModel::isLoadingChanged})
            m_dashboardConnections << connect(calls, signal, this, &CallsViewState::listChanged);
        m_dashboardConnections << connect(state, &dashboard::DashboardState::selectedCallIdChanged, this, [this] {
            emit selectionChanged();
            updateDetail();
        });
        // The field shows the search the backend calls are listed for.
        if (m_query != calls->searchQuery()) {
            // Assigned directly because setQuery would start the timer and send the backend a
            // search it already has.
            m_query = calls->searchQuery();
            emit queryChanged();
        }
    }
    emit dashboardChanged();
    emit pagingChanged();
    rebuildRows();
    updateDetail();
}

void CallsViewState::setSession(AuthManager *session)
{
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
    // updateDetail keeps a detail whose call id is unchanged, so the old one must go first or it
    // would stay tied to the previous session.
    m_detail.reset();
    updateDetail();
}

void CallsViewState::setNeedsSignIn(bool needs)
{
    if (m_needsSignIn == needs)
        return;
    m_needsSignIn = needs;
    emit needsSignInChanged();
}

void CallsViewState::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    // Loaded rows are filtered at once; the backend is asked only after a pause of 500 ms. Changes
    // at 0, 200 and 400 ms lead to one search at 900 ms.
    refreshList();
    m_searchTimer->start(kSearchDelay);
}

// The choose methods and clearFilter all end here, so an unchanged filter emits nothing. The
// filter applies to loaded rows only and sends no backend request.
void CallsViewState::setFilter(const MeetingFilter &filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    emit filterChanged();
    refreshList();
}

void CallsViewState::rebuildRows()
{
    // A snapshot that storedMeeting searches until the next rebuild, so lookups agree with the
    // rows listed.
    m_meetings = m_source ? m_source->meetings() : QList<LocalMeeting>();
    const QList<records::CallListItem> calls
        = m_dashboard ? m_dashboard->calls()->items() : QList<records::CallListItem>();
    m_allRows = MeetingRow::allRows(calls, m_meetings);
    // A row's content can change under the same id, and its texts depend on the day, so no cached
    // row may survive a rebuild.
    m_rowCache.clear();
    if (m_localSelection && !storedMeeting(*m_localSelection)) {
        // The detail shows the placeholder; the selection stays.
    }
    refreshList();
    // With nothing selected, selectedRowId falls back to the first row, which may now be another
    // one.
    emit selectionChanged();
    updateDetail();
}

// Typing refreshes the list on each change, so drawn rows are reused until rebuildRows clears
// them. The section must match too, or a row could appear under the wrong day heading.
ListRow CallsViewState::listRow(const MeetingRow &row, Bucket bucket)
{
    QString id = row.id();
    auto it = m_rowCache.find(id);
    if (it != m_rowCache.end() && it->section == bucketLabel(bucket))
        return *it;
    const QDateTime now = m_clock->now();
    ListRow out;
    out.id = id;
    out.section = bucketLabel(bucket);
    out.local = row.isLocal();
    if (row.isLocal()) {
        const LocalMeeting &meeting = row.meeting();
        out.title = meeting.title;
        out.subtitle = localSubtitle(meeting, now, m_calendar);
        out.symbol = QStringLiteral("waveform");
        out.meetingId = meeting.id.toString(QUuid::WithoutBraces);
        out.hasSummary = meeting.hasSummary;
    } else {
        const records::CallListItem &call = row.call();
        out.title = backendTitle(call);
        out.subtitle = backendSubtitle(call, now, m_calendar);
        out.symbol = backendSymbol(call);
        out.badge = QStringLiteral("Team");
        out.callId = call.id;
    }
    m_rowCache.insert(id, out);
    return out;
}

void CallsViewState::refreshList()
{
    const std::vector<DaySection> sections = m_filter.matchingRows(m_allRows, m_clock->now(), m_query, m_calendar);
    QList<ListRow> rows;
    for (const DaySection &section : sections) {
        // Sections are flattened in order; each row carries its section's label, from which the
        // view can draw headings.
        for (const MeetingRow &row : section.rows)
            rows.append(listRow(row, section.bucket));
    }
    m_rowsModel->update(std::move(rows));
    // Options come from all rows, not the filtered ones; otherwise choosing one account would
    // remove the others from the menu.
    m_accounts->update(MeetingRow::accountOptions(m_allRows), m_filter.account);
    m_people->update(MeetingRow::participantOptions(m_allRows), m_filter.participant);
    emit listChanged();
}

bool CallsViewState::hasNothingToList() const
{
    // The field and the backend's search differ during the debounce. Just after the field is
    // cleared, the backend calls are still those of the old search, so an empty list does not yet
    // mean there are no calls.
    const bool searching = !m_query.isEmpty() || (m_dashboard && !m_dashboard->calls()->searchQuery().isEmpty());
    return m_allRows.isEmpty() && !searching;
}

bool CallsViewState::backendAnswered() const
{
    // With no backend to ask, the stored meetings alone decide whether the list is empty.
    if (!m_dashboard || !m_dashboard->calls()->isConfigured())
        return true;
    const dashboard::CallListModel *calls = m_dashboard->calls();
    return calls->hasLoaded() && calls->loadError().isEmpty();
}

bool CallsViewState::hasNoCalls() const
{
    return hasNothingToList() && backendAnswered();
}

bool CallsViewState::showsLoadFailure() const
{
    return hasNothingToList() && !callsLoadError().isEmpty();
}

bool CallsViewState::isLoadingCalls() const
{
    // For a configured backend and nothing to list, exactly one of hasNoCalls, showsLoadFailure
    // and isLoadingCalls is true: loaded without error, error, or neither yet.
    return hasNothingToList() && !backendAnswered() && callsLoadError().isEmpty();
}

QString CallsViewState::callsLoadError() const
{
    return m_dashboard ? m_dashboard->calls()->loadError() : QString();
}

QString CallsViewState::noMatchMessage() const
{
    if (m_rowsModel->rowCount() > 0)
        return {};
    // Whether the backend holds a match is unknown until it answers: the
    // failure (or the spinner) speaks instead.
    if (!backendAnswered())
        return {};
    // Qualified because the member of the same name hides the free function.
    return calls::noMatchMessage(m_query, m_filter.isActive());
}

bool CallsViewState::hasMoreCalls() const
{
    return m_dashboard && m_dashboard->calls()->hasMore();
}

bool CallsViewState::isLoadingMoreCalls() const
{
    return m_dashboard && m_dashboard->calls()->isLoading();
}

int CallsViewState::preset() const
{
    // The enum value serves as the index into presetLabels, so kPresets has to list the presets in
    // enum order. The same holds for source() and kSources.
    return m_filter.day ? -1 : int(m_filter.preset);
}

QString CallsViewState::dateLabel() const
{
    return dateFilterLabel(m_filter, m_clock->now(), m_calendar);
}

QDate CallsViewState::pickerDate() const
{
    // Today is the date in the calendar's zone, not the machine's.
    return m_filter.day.value_or(m_clock->now().toTimeZone(m_calendar.zone).date());
}

QString CallsViewState::pickerDateText() const
{
    return m_calendar.locale.toString(pickerDate(), QLocale::ShortFormat);
}

QStringList CallsViewState::presetLabels() const
{
    QStringList labels;
    for (MeetingFilter::Preset preset : kPresets)
        labels << presetLabel(preset);
    return labels;
}

QStringList CallsViewState::sourceLabels() const
{
    QStringList labels;
    for (MeetingFilter::Source source : kSources)
        labels << sourceLabel(source);
    return labels;
}

void CallsViewState::choosePreset(int index)
{
    if (index < 0 || index >= int(std::size(kPresets)))
        return;
    MeetingFilter filter = m_filter;
    filter.preset = kPresets[index];
    // A preset and a day exclude each other: choosing a preset clears the day, and chooseDay sets
    // the preset back to AnyTime.
    filter.day.reset();
    setFilter(filter);
}

void CallsViewState::chooseDay(const QDate &day)
{
    if (!day.isValid())
        return;
    MeetingFilter filter = m_filter;
    filter.day = day;
    filter.preset = MeetingFilter::Preset::AnyTime;
    setFilter(filter);
}

void CallsViewState::chooseSource(int index)
{
    if (index < 0 || index >= int(std::size(kSources)))
        return;
    MeetingFilter filter = m_filter;
    filter.source = kSources[index];
    setFilter(filter);
}

void CallsViewState::chooseAccount(const QString &account)
{
    MeetingFilter filter = m_filter;
    filter.account = account.isEmpty() ? std::nullopt : std::optional<QString>(account);
    setFilter(filter);
}

void CallsViewState::chooseParticipant(const QString &participant)
{
    MeetingFilter filter = m_filter;
    filter.participant = participant.isEmpty() ? std::nullopt : std::optional<QString>(participant);
    setFilter(filter);
}

void CallsViewState::clearFilter()
{
    setFilter(MeetingFilter {});
}

QString CallsViewState::selectedRowId() const
{
    // The dashboard's call wins over a local selection. The ids built here must equal
    // MeetingRow::id(), since moveSelection looks them up in the rows model.
    if (m_dashboard && m_dashboard->selectedCallId())
        return QStringLiteral("backend-") + QString::number(*m_dashboard->selectedCallId());
    if (m_localSelection)
        return QStringLiteral("local-") + m_localSelection->toString(QUuid::WithoutBraces).toUpper();
    // The first of all rows, so the fallback does not move while the user types or filters, though
    // the filter may hide it.
    if (!m_allRows.isEmpty())
        return m_allRows.first().id();
    return {};
}

QString CallsViewState::detailKind() const
{
    const QString id = selectedRowId();
    if (id.startsWith(u"backend-"))
        return QStringLiteral("backend");
    if (id.startsWith(u"local-")) {
        const auto meetingId = meetingIdOfRow(id);
        // A selected meeting that is no longer stored gives "none", but m_localSelection is kept,
        // so the detail returns if the meeting does.
        return meetingId && storedMeeting(*meetingId) ? QStringLiteral("local") : QStringLiteral("none");
    }
    return QStringLiteral("none");
}

QString CallsViewState::detailMeetingTitle() const
{
    const auto meetingId = meetingIdOfRow(selectedRowId());
    if (!meetingId)
        return {};
    const auto meeting = storedMeeting(*meetingId);
    return meeting ? meeting->title : QString();
}

QString CallsViewState::detailMeetingId() const
{
    if (detailKind() != QLatin1String("local"))
        return {};
    const auto meetingId = meetingIdOfRow(selectedRowId());
    return meetingId ? meetingId->toString(QUuid::WithoutBraces) : QString();
}

std::optional<LocalMeeting> CallsViewState::storedMeeting(const QUuid &id) const
{
    for (const LocalMeeting &meeting : m_meetings) {
        if (meeting.id == id)
            return meeting;
    }
    return std::nullopt;
}

std::optional<QUuid> CallsViewState::meetingIdOfRow(const QString &rowId) const
{
    if (!rowId.startsWith(u"local-"))
        return std::nullopt;
    // Skips the 6 characters of "local-". Malformed text parses to a null UUID, which is reported
    // as no meeting.
    const QUuid id = QUuid::fromString(rowId.mid(6));
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

void CallsViewState::select(const QString &rowId)
{
    if (rowId.startsWith(u"backend-")) {
        bool ok = false;
        const qint64 id = rowId.mid(8).toLongLong(&ok);
        if (!ok)
            return;
        // Cleared before the dashboard is told, because its change signal leads back into
        // selectionChanged and updateDetail, which should see the final state.
        m_localSelection.reset();
        if (m_dashboard && m_dashboard->selectedCallId() != id)
            m_dashboard->setSelectedCallId(id);
    } else if (const auto meetingId = meetingIdOfRow(rowId)) {
        m_localSelection = meetingId;
        // The dashboard's selection takes precedence in selectedRowId, so leaving it set would
        // hide the meeting just chosen.
        if (m_dashboard && m_dashboard->selectedCallId())
            m_dashboard->setSelectedCallId(std::nullopt);
    } else {
        return;
    }
    emit selectionChanged();
    updateDetail();
}

void CallsViewState::moveSelection(int delta)
{
    const QList<ListRow> &rows = m_rowsModel->rows();
    if (rows.isEmpty())
        return;
    const int current = m_rowsModel->indexOf(selectedRowId());
    // If the selected row is hidden, moving down starts at the first row and moving up at the
    // last. Otherwise the step is clamped: in 5 rows, +1 from index 4 stays at 4.
    const int next
        = current < 0 ? (delta > 0 ? 0 : int(rows.size()) - 1) : std::clamp(current + delta, 0, int(rows.size()) - 1);
    select(rows.at(next).id);
}

void CallsViewState::updateDetail()
{
    if (detailKind() != u"backend") {
        if (m_detail) {
            m_detail.reset();
            emit backendDetailChanged();
        }
        return;
    }
    // Skips the 8 characters of "backend-": "backend-42" gives 42.
    const qint64 callId = selectedRowId().mid(8).toLongLong();
    // This runs on each rebuild, so keeping the detail of the same call avoids recreating it
    // whenever a page arrives.
    if (m_detail && m_detail->callId() == callId)
        return;
    // Stays empty when the selected call isn't among the loaded ones, for instance when a search
    // has narrowed them.
    std::optional<records::CallListItem> seed;
    if (m_dashboard) {
        for (const records::CallListItem &call : m_dashboard->calls()->items()) {
            if (call.id == callId) {
                seed = call;
                break;
            }
        }
    }
    m_detail = std::make_unique<BackendCallDetail>(callId, seed, m_session, m_detailBaseUrl, *m_clock, m_calendar);
    emit backendDetailChanged();
}

void CallsViewState::loadMore()
{
    // A request made while a page is loading is ignored, so repeated scroll events don't ask
    // twice.
    if (m_dashboard && hasMoreCalls() && !isLoadingMoreCalls())
        m_dashboard->calls()->loadMore();
}

void CallsViewState::retryCalls()
{
    if (m_dashboard)
        m_dashboard->calls()->retry();
}

void CallsViewState::appeared()
{
    if (m_dashboard)
        m_dashboard->calls()->refreshIfStale(m_clock->now());
}

void CallsViewState::requestSignIn()
{
    shell::AppEvents::instance().post(shell::AppEvents::openSignIn);
}

void CallsViewState::askToDelete(const QString &rowId)
{
    const auto meetingId = meetingIdOfRow(rowId);
    const auto meeting = meetingId ? storedMeeting(*meetingId) : std::nullopt;
    if (!meeting)
        return;
    // Holds a copy of the meeting, so the question keeps its title even if the list changes while
    // it is open.
    m_pendingDelete = meeting;
    m_deleteError.clear();
    emit deleteChanged();
}

QString CallsViewState::deleteMessage() const
{
    return m_pendingDelete ? deleteQuestion(m_pendingDelete->title) : QString();
}

void CallsViewState::cancelDelete()
{
    if (!m_pendingDelete)
        return;
    m_pendingDelete.reset();
    emit deleteChanged();
}

void CallsViewState::confirmDelete()
{
    if (!m_pendingDelete || !m_source)
        return;
    // Takes the pending meeting out before removing it, so a second confirmation finds nothing to
    // do.
    const LocalMeeting meeting = *std::exchange(m_pendingDelete, std::nullopt);
    const Expected<void, QString> removed = m_source->remove(meeting.id);
    if (!removed) {
        // The meeting stays listed, and the user is told why.
        m_deleteError
            = QStringLiteral("“") + meeting.title + QStringLiteral("” could not be deleted: ") + removed.error();
        emit deleteChanged();
        return;
    }
    // With the local selection gone, the detail falls back to the dashboard's call or the first
    // row.
    if (m_localSelection == meeting.id) {
        m_localSelection.reset();
        emit selectionChanged();
    }
    emit deleteChanged();
    // Reads the source again here, without relying on it to signal the removal.
    rebuildRows();
}

void CallsViewState::dismissDeleteError()
{
    if (m_deleteError.isEmpty())
        return;
    m_deleteError.clear();
    emit deleteChanged();
}

void CallsViewState::copyTranscript(const QString &rowId)
{
    const auto meetingId = meetingIdOfRow(rowId);
    if (!meetingId || !m_source)
        return;
    // The footer becomes part of both the clipboard text and the copied signal.
    const QString text = withFooter(m_source->transcriptText(*meetingId), exportFooter());
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
    emit copied(text);
}

void CallsViewState::copySummary(const QString &rowId)
{
    const auto meetingId = meetingIdOfRow(rowId);
    // Unlike the transcript, a summary is copied only if the meeting is in the current snapshot
    // and has one.
    if (!meetingId || !m_source || !storedMeeting(*meetingId) || !storedMeeting(*meetingId)->hasSummary)
        return;
    const QString text = withFooter(m_source->summaryText(*meetingId), exportFooter());
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
    emit copied(text);
}

void CallsViewState::openRequestedMeeting(const MeetingRequest &request)
{
    // A request is used up by the first list that sees it: a list made later
    // (after a new sign-in) must not reopen an old meeting.
    if (!MeetingsRouter::instance().take(request))
        return;
    // The request has been taken by now, so one for a meeting that isn't stored is used up without
    // changing the selection.
    if (!request.meetingId || !storedMeeting(*request.meetingId))
        return;
    select(QStringLiteral("local-") + request.meetingId->toString(QUuid::WithoutBraces).toUpper());
}

} // namespace ph::calls

#include "moc_CallsViewState.cpp"
