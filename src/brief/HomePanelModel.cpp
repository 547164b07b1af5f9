/*
 * Turns the day model's meetings into section rows and card rows for QML, and works out which of
 * the panel's states and sentences apply. Signals from the calendar, its integration manager and
 * the live call, the minute timer and the panel's own actions lead to recompute(), which refreshes
 * the cached listing, rebuilds the rows and then emits changed(). The getters compute their
 * answers from the calendar and those rows when read. Actions look the meeting up by id and hand
 * it to the calendar or steer the dashboard; without a calendar or shell they mostly do nothing.
 */
#include "brief/HomePanelModel.h"

#include "brief/BriefRules.h"
#include "brief/BriefServices.h"
#include "brief/DaySections.h"
#include "core/AuthManager.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "dashboard/AppShell.h"
#include "integrations/CalendarViewModel.h"
#include "integrations/IntegrationManager.h"
#include "livecall/LiveCallState.h"
#include "records/CalendarEvent.h"

#include <QGuiApplication>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace ph::brief {

namespace {

// A meeting without a known provider gives an empty name, which still goes through
// platformLogoSource() in readListing().
QString logoAsset(records::ConferenceProvider provider)
{
    switch (provider) {
    case records::ConferenceProvider::GoogleMeet: return QStringLiteral("google_meet_icon");
    case records::ConferenceProvider::Teams: return QStringLiteral("teams_icon");
    case records::ConferenceProvider::Zoom: return QStringLiteral("zoom_icon");
    case records::ConferenceProvider::Webex: return QStringLiteral("webex_icon");
    case records::ConferenceProvider::GoTo: return QStringLiteral("gotomeeting_icon");
    case records::ConferenceProvider::None: break;
    }
    return {};
}

// The strings serve both as the "key" of a section row and as the key into m_cards, so two kinds
// must not share one: they would write into the same cards model.
QString sectionKey(DaySection::Kind kind)
{
    switch (kind) {
    case DaySection::Kind::UpNext: return QStringLiteral("upNext");
    case DaySection::Kind::Tomorrow: return QStringLiteral("tomorrow");
    case DaySection::Kind::OpenLoops: return QStringLiteral("openLoops");
    }
    return {};
}

} // namespace

HomePanelModel::HomePanelModel(QObject *parent)
    : HomePanelModel(nullptr, nullptr, parent)
{ }

// A null clock means the shared one. The clock is held by reference and must outlive the panel.
// m_clock is declared before m_tick and m_sharpen, so it is bound by the time their initializers
// use it.
HomePanelModel::HomePanelModel(Clock *clock, platform::UserDefaults *defaults, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
    , m_tick(m_clock.now())
    , m_sections(new RowsModel({"key", "title", "cards"}, this))
    , m_sharpen(new SharpenModel(defaults, &m_clock, this))
{
    m_minute = m_clock.createTimer();
    connect(m_minute.get(), &Timer::timeout, this, [this] { setTick(m_clock.now()); });
    m_minute->start(kMinute);
    connect(m_sharpen, &SharpenModel::actRequested, this, &HomePanelModel::actOnCapability);
    // The cast gives null when the process runs a plain QCoreApplication, and the activation watch
    // is then left out.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                return;
            // Coming back to the front refreshes the time at once instead of waiting up to a
            // minute for the timer.
            setTick(m_clock.now());
            if (m_calendar)
                m_calendar->rollToToday();
        });
    }
    attach();
}

// Defined here because the header only forward declares Timer, and std::unique_ptr needs the
// complete type to destroy it.
HomePanelModel::~HomePanelModel() = default;

// Can run any number of times. The null checks on the two QPointers keep signals from being
// connected twice, and a calendar or live call state that was destroyed reads as null, so the next
// run looks for a new one.
void HomePanelModel::attach()
{
    // The window manager may come after the panel: each showing looks again.
    const BriefServices services = BriefServices::current();
    if (!m_calendar && services.calendar && (m_calendar = services.calendar())) {
        using integrations::CalendarViewModel;
        for (const auto signal :
             {&CalendarViewModel::eventsChanged, &CalendarViewModel::preparingMeetingIdsChanged,
              &CalendarViewModel::stalledMeetingIdsChanged, &CalendarViewModel::loadingChanged,
              &CalendarViewModel::checkingStatusChanged, &CalendarViewModel::connectedProviderChanged,
              &CalendarViewModel::errorMessageChanged, &CalendarViewModel::sourceErrorsChanged,
              &CalendarViewModel::showProviderPickerChanged, &CalendarViewModel::localCalendarNoticesChanged,
              &CalendarViewModel::localCalendarChanged})
            connect(m_calendar, signal, this, &HomePanelModel::recompute);
        connect(m_calendar, &CalendarViewModel::integrationManagerChanged, this, &HomePanelModel::watchManager);
        connect(m_calendar, &CalendarViewModel::prepareFailed, this, &HomePanelModel::setPrepFailure);
        // A new request (from any caller) clears the day model's sentence.
        connect(m_calendar, &CalendarViewModel::prepErrorChanged, this, [this] {
            // Only a cleared error wipes the sentence; one that has just been set leaves the
            // card's text to prepareFailed.
            if (m_calendar && !m_calendar->prepError())
                setPrepFailure(QString(), QString());
        });
    }
    watchManager();
    if (!m_liveCall && services.liveCall && (m_liveCall = services.liveCall()))
        connect(m_liveCall, &livecall::LiveCallState::currentCallIdChanged, this, &HomePanelModel::recompute);
    recompute();
}

// The integration manager's status loads tell whether the connection could
// be checked at all.
void HomePanelModel::watchManager()
{
    // Follows the calendar's current manager. An unchanged one returns early, so repeated calls
    // add no second connection; a replaced one is disconnected first, or its status loads would go
    // on triggering recomputes.
    integrations::IntegrationManager *manager = m_calendar ? m_calendar->integrationManager() : nullptr;
    if (manager == m_manager)
        return;
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (manager)
        connect(manager, &integrations::IntegrationManager::statusesChanged, this, &HomePanelModel::recompute);
    recompute();
}

QString HomePanelModel::statusLoadError() const
{
    return m_manager ? m_manager->statusLoadError() : QString();
}

void HomePanelModel::setShell(dashboard::AppShell *shell)
{
    if (shell == m_shell)
        return;
    // The shell is stored before appeared() runs, because the report request there needs its
    // session.
    m_shell = shell;
    emit shellChanged();
    appeared();
}

// m_tick is stored before the signal and the recompute, since dateText() and the day sections both
// read it.
void HomePanelModel::setTick(const QDateTime &tick)
{
    m_tick = tick;
    emit tickChanged();
    recompute();
}

void HomePanelModel::appeared()
{
    attach();
    setTick(m_clock.now());
    // The nudge speaks from the seller's report, fetched once per panel.
    if (!m_reportAsked && m_shell && m_shell->session() && m_shell->session()->isAuthenticated()) {
        // Set only once a signed-in session is there, so a panel shown before sign-in asks on a
        // later showing.
        m_reportAsked = true;
        m_sharpen->fetchReport(*m_shell->session());
    }
    m_sharpen->refresh();
}

QString HomePanelModel::dateText() const
{
    // Reads the stored tick, not the clock, so the date and the split into today and tomorrow
    // speak of the same moment.
    return formatDate(m_tick, "EEEE, d MMMM", QTimeZone::systemTimeZone(), QLocale());
}

// The first match wins, so the order of the checks is the rule. Loading hides even a filled
// timeline, and a filled timeline hides an error: with two meetings listed and one failed source
// the answer is "timeline".
QString HomePanelModel::state() const
{
    if (!m_calendar)
        return QStringLiteral("empty");
    if (m_calendar->isCheckingStatus() || m_calendar->isLoading())
        return QStringLiteral("loading");
    if (m_sections->count() > 0)
        return QStringLiteral("timeline");
    // With no linked calendar but a local one that has answered, this block returns nothing and
    // the checks below decide between "error" and "empty".
    if (!m_calendar->isCalendarConnected()) {
        // Not knowing whether a calendar is linked is a failure, not an
        // invitation to link one.
        if (!statusLoadError().isEmpty())
            return QStringLiteral("error");
        // This computer's calendar, read and empty for the two days, is a
        // calendar with nothing in it, not a missing one; one still being
        // read is neither yet.
        if (!m_calendar->hasLocalCalendarAnswered())
            return QStringLiteral("loading");
        if (!m_calendar->hasLocalCalendar())
            return QStringLiteral("connect");
    }
    // A source that failed is told at once, one still being read is waited
    // for: only every source answered and read says that nothing is there.
    if (m_calendar->errorMessage() || !m_calendar->sourceErrors().isEmpty() || m_calendar->hasLocalCalendarFailed())
        return QStringLiteral("error");
    if (!m_calendar->hasLocalCalendarAnswered())
        return QStringLiteral("loading");
    return QStringLiteral("empty");
}

QString HomePanelModel::errorText() const
{
    // Takes the causes in the order state() does: the failed connection check, the calendar's own
    // message, then the sources. Source errors without a message of their own get the last,
    // general sentence.
    if (m_calendar && !m_calendar->isCalendarConnected() && !statusLoadError().isEmpty())
        return statusLoadError();
    if (m_calendar && m_calendar->errorMessage())
        return *m_calendar->errorMessage();
    // The file and the reason are in the notice above.
    if (m_calendar && m_calendar->sourceErrors().isEmpty() && m_calendar->hasLocalCalendarFailed())
        return QStringLiteral("A calendar on this computer could not be read.");
    return QStringLiteral("Your calendar connection needs attention. Reconnect it in Settings, then try again.");
}

QString HomePanelModel::calendarNotice() const
{
    if (!m_calendar)
        return {};
    QStringList failed = m_calendar->localCalendarNotices();
    // The calendar's notices may include the lines about calendars still being read. Those are
    // taken out by exact text, so what remains here is failures and no line shows in both notices.
    failed.removeIf(
        [reading = m_calendar->localCalendarReadingNotices()](const QString &line) { return reading.contains(line); });
    return failed.join(u'\n');
}

QString HomePanelModel::calendarReadingNotice() const
{
    return m_calendar ? m_calendar->localCalendarReadingNotices().join(u'\n') : QString();
}

bool HomePanelModel::isCalendarConnected() const
{
    return m_calendar && m_calendar->isCalendarConnected();
}

QString HomePanelModel::calendarLink() const
{
    if (isCalendarConnected())
        return QStringLiteral("connected");
    if (!statusLoadError().isEmpty())
        return QStringLiteral("unknown");
    // This flag is set in recompute() and not reset, so after one connection a missing link reads
    // as "dropped" for the rest of the panel's life, even with no meetings listed.
    if (m_sawConnected)
        return QStringLiteral("dropped");
    // Meetings of a linked calendar still listed while none counts as linked.
    const QList<records::CalendarEvent> none;
    const QList<records::CalendarEvent> &events = m_calendar ? m_calendar->events() : none;
    const bool linkedMeetings = std::any_of(events.cbegin(), events.cend(), [](const records::CalendarEvent &e) {
        // An event without a source compares as an empty string, which differs from "local", so it
        // counts as a linked calendar's meeting.
        return e.source.value_or(QString()) != u"local";
    });
    return linkedMeetings ? QStringLiteral("dropped") : QStringLiteral("connect");
}

QString HomePanelModel::calendarLinkText() const
{
    const QString link = calendarLink();
    if (link == u"unknown")
        return QStringLiteral("Couldn't check your calendar connection. Try again");
    if (link == u"dropped")
        return QStringLiteral("Your calendar is no longer connected. Reconnect it to keep your meetings here");
    if (link == u"connect")
        return QStringLiteral("Connect a calendar to see your meetings");
    // Reached for "connected", which has nothing to say.
    return {};
}

void HomePanelModel::actOnCalendarLink()
{
    // "unknown" means a status error is present while no calendar is connected, the very case in
    // which reloadEvents() checks the connection again rather than loading meetings.
    if (calendarLink() == u"unknown")
        reloadEvents();
    else
        presentProviderPicker();
}

bool HomePanelModel::showProviderPicker() const
{
    return m_calendar && m_calendar->showProviderPicker();
}

RowsModel *HomePanelModel::cardsFor(const QString &key)
{
    // A reference into the hash: a missing key is inserted as null and filled in below. The model
    // belongs to the panel and is reused, so a pointer handed to QML stays good across recomputes.
    RowsModel *&cards = m_cards[key];
    if (!cards) {
        // The first six roles are filled in readListing() apart from the last four, which
        // recompute() adds on each pass; a new role needs its value in one of the two.
        cards = new RowsModel({"key", "timeText", "title", "initials", "platformLabel", "platformLogo", "isNow",
                               "isPast", "column", "prepError"},
                              this);
    }
    return cards;
}

// What a card shows of its meeting that only a new listing changes: read
// once per listing, not on every tick.
void HomePanelModel::readListing()
{
    const QList<records::CalendarEvent> none;
    const QList<records::CalendarEvent> &events = m_calendar ? m_calendar->events() : none;
    // m_listing shares its data with the calendar's list. Changing a shared QList detaches it, so
    // data still shared means nothing changed; the size is compared too because lists can share
    // one block and differ in length. Holding the share also keeps the block from being freed and
    // its address reused.
    if (m_listing.isSharedWith(events) && m_listing.size() == events.size())
        return;
    m_listing = events;
    m_entries.clear();
    m_entries.reserve(events.size());
    m_byId.clear();
    m_byId.reserve(events.size());
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QLocale locale = QLocale::system();
    for (qsizetype i = 0; i < events.size(); ++i) {
        const records::CalendarEvent &event = events.at(i);
        // Appended for repeated ids too, so that place i here stays the meeting at place i in
        // m_listing; recompute() reads both lists with one index.
        m_entries.append({event.event_id, records::CalendarEvent::parseDate(event.start_time),
                          records::CalendarEvent::parseDate(event.end_time)});
        if (m_byId.contains(event.event_id))
            continue; // the first of a repeated id is its card, as before
        m_byId.insert(event.event_id,
                      {i,
                       {{QStringLiteral("key"), event.event_id},
                        {QStringLiteral("timeText"), event.startTimeText(zone, locale)},
                        {QStringLiteral("title"), event.displayTitle()},
                        {QStringLiteral("initials"), event.organizerInitials()},
                        {QStringLiteral("platformLabel"), event.platformLabel()},
                        {QStringLiteral("platformLogo"), platformLogoSource(logoAsset(event.conferenceProvider()))}}});
    }
}

void HomePanelModel::recompute()
{
    // Latched before changed() goes out, because calendarLink() reads it.
    if (m_calendar && m_calendar->isCalendarConnected())
        m_sawConnected = true;
    readListing();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Passes no open loops, so that section does not come out here. The days are split by the last
    // tick, while the card flags below use the clock's present time. After a tick at 10:00:00, a
    // meeting ending at 10:00:20 is still listed by a recompute at 10:00:40, but its flags are
    // judged at 10:00:40.
    const QList<DaySection> sections = buildDaySections(m_entries, {}, m_tick, zone);
    const QDateTime now = m_clock.now();
    const std::optional<QString> liveId = m_liveCall ? m_liveCall->currentCallId() : std::nullopt;

    QList<QVariantMap> sectionRows;
    for (const DaySection &section : sections) {
        const QString key = sectionKey(section.kind);
        QList<QVariantMap> cards;
        cards.reserve(section.ids.size());
        for (const QString &id : section.ids) {
            const auto found = m_byId.constFind(id);
            if (found == m_byId.cend())
                continue;
            const records::CalendarEvent &event = m_listing.at(found->index);
            const DayEntry &times = m_entries.at(found->index);
            CardInput input;
            input.source = event.source.value_or(QString());
            if (event.parley_hound_call)
                input.status = event.parley_hound_call->callPreparationStatus;
            input.isPast = isPast(times.end, now);
            // The meeting's call id is a number and the live one a string, so they are compared as
            // text. No live call, or a meeting without a call, gives false.
            input.isLive
                = event.parley_hound_call && liveId && QString::number(event.parley_hound_call->callId) == *liveId;
            input.isPreparingOptimistically = m_calendar && m_calendar->preparingMeetingIds().contains(id);
            input.isStalled = m_calendar && m_calendar->stalledMeetingIds().contains(id);
            // A copy: the inserts below must not reach the cached map, which serves later passes
            // until the listing changes.
            QVariantMap card = found->shown;
            card.insert(QStringLiteral("isNow"), brief::isNow(times.start, times.end, now));
            card.insert(QStringLiteral("isPast"), input.isPast);
            card.insert(QStringLiteral("column"), cardColumnKey(cardColumn(input)));
            // One failure is kept for the whole panel, so the other cards get an empty string.
            card.insert(QStringLiteral("prepError"), id == m_prepFailedId ? m_prepFailure : QString());
            cards.append(std::move(card));
        }
        // The cards are set before the section rows, so a section that appears already has its
        // cards in place. The section row carries the same model pointer on each pass, and a
        // change inside a card leaves that row's values as they were.
        cardsFor(key)->setRows(cards);
        sectionRows.append({{QStringLiteral("key"), key},
                            {QStringLiteral("title"), daySectionTitle(section.kind)},
                            {QStringLiteral("cards"), QVariant::fromValue<QObject *>(cardsFor(key))}});
    }
    m_sections->setRows(sectionRows);
    // Emitted after the rows are set, since state() counts them, and on each pass even when
    // nothing differs.
    emit changed();
}

// Returns a copy, not a pointer into the listing: prepare() and retry() may trigger a recompute
// that replaces m_listing before they use the event.
std::optional<records::CalendarEvent> HomePanelModel::eventById(const QString &eventId) const
{
    if (!m_calendar)
        return std::nullopt;
    // The listing the cards show, when it is still the day model's.
    if (m_listing.isSharedWith(m_calendar->events())) {
        if (const auto found = m_byId.constFind(eventId); found != m_byId.cend())
            return m_listing.at(found->index);
        return std::nullopt;
    }
    // The calendar already has a newer listing than the cached one, so the id is searched there
    // directly; the first match wins, as in the cache.
    for (const records::CalendarEvent &event : m_calendar->events()) {
        if (event.event_id == eventId)
            return event;
    }
    return std::nullopt;
}

void HomePanelModel::prepare(const QString &eventId)
{
    if (const auto event = eventById(eventId)) {
        // Cleared before the request, so that a failure reported while prepareNow() runs is not
        // wiped afterwards. eventById() returns nothing without a calendar, which is why
        // m_calendar is used here unchecked.
        setPrepFailure(QString(), QString());
        m_calendar->prepareNow(*event, false);
    }
}

void HomePanelModel::retry(const QString &eventId)
{
    if (const auto event = eventById(eventId)) {
        setPrepFailure(QString(), QString());
        // The flag is the one difference from prepare().
        m_calendar->prepareNow(*event, true);
    }
}

void HomePanelModel::setPrepFailure(const QString &eventId, const QString &message)
{
    // Clearing what is already clear stops here, which spares a full recompute on requests made
    // while no failure is shown.
    if (eventId == m_prepFailedId && message == m_prepFailure)
        return;
    m_prepFailedId = eventId;
    m_prepFailure = message;
    recompute();
}

void HomePanelModel::startCall(const QString &eventId)
{
    if (const auto event = eventById(eventId))
        m_calendar->startCall(*event);
}

// Needs a shell and a meeting that already has a call; otherwise nothing happens. The history
// entry is pushed with the tab and call before the brief is selected.
void HomePanelModel::viewBrief(const QString &eventId)
{
    const auto event = eventById(eventId);
    if (!event || !event->parley_hound_call || !m_shell)
        return;
    const qint64 callId = event->parley_hound_call->callId;
    dashboard::DashboardState *state = m_shell->dashState();
    m_shell->navHistory()->push({state->tab(), std::nullopt, callId, std::nullopt});
    state->setSelectedBriefCallId(callId);
}

void HomePanelModel::openCoach()
{
    BriefServices::current().openCoach();
}

void HomePanelModel::reconnect()
{
    if (!m_shell)
        return;
    dashboard::DashboardState *state = m_shell->dashState();
    state->setTab(dashboard::DashboardTab::Settings);
    state->setSelectedCallId(std::nullopt);
    state->openSubPage(QStringLiteral("integrations"));
}

void HomePanelModel::presentProviderPicker()
{
    if (m_calendar)
        m_calendar->setShowProviderPicker(true);
}

void HomePanelModel::dismissProviderPicker()
{
    if (m_calendar)
        m_calendar->setShowProviderPicker(false);
}

void HomePanelModel::connectCalendar(const QString &provider)
{
    if (!m_calendar)
        return;
    // The picker closes even when there is no manager to start a connector.
    m_calendar->setShowProviderPicker(false);
    if (integrations::IntegrationManager *manager = m_calendar->integrationManager()) {
        // Any string other than "outlook", an empty one included, starts the Google connector.
        manager->startConnector(provider == u"outlook" ? records::IntegrationProvider::OutlookCalendar
                                                       : records::IntegrationProvider::GoogleCalendar);
    }
}

void HomePanelModel::reloadEvents()
{
    if (!m_calendar)
        return;
    // A connection that could not be checked is checked again; the
    // calendar's own watch picks the answer up and loads what it says.
    if (m_manager && !m_calendar->isCalendarConnected() && !statusLoadError().isEmpty()) {
        m_manager->fetchStatuses();
        return;
    }
    m_calendar->loadEvents();
}

void HomePanelModel::actOnCapability(const QString &id)
{
    // Handled before the shell is looked at, so it works without one; the other ids lead to the
    // settings tab and need the shell.
    if (id == u"hearing") {
        BriefServices::current().openWidgetSettings();
        return;
    }
    if (m_shell)
        m_shell->dashState()->setTab(dashboard::DashboardTab::Settings);
}

} // namespace ph::brief

#include "moc_HomePanelModel.cpp"
