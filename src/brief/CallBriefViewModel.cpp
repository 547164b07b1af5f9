/*
 * Fetches one call's brief, keeps the last good reply and turns it into a flat map and row models
 * for the screen. A change of call id or session leads to load(); its reply goes through
 * setBrief() and then startPolling(), and pollOnce() repeats the fetch until the brief is ready,
 * failed or stalled. Replies arrive later, so each request remembers m_generation and its reply is
 * dropped when the call id has changed since. rebuildView() derives what is shown from m_brief and
 * m_stalled and emits no signal of its own: whoever changes those two must call it first and emit
 * briefChanged afterwards.
 */
#include "brief/CallBriefViewModel.h"

#include "brief/BriefRules.h"
#include "brief/BriefServices.h"
#include "core/AuthManager.h"
#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "dashboard/DashboardState.h"
#include "integrations/CalendarViewModel.h"
#include "records/BackendServices.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QTimeZone>

#include <utility>

Q_LOGGING_CATEGORY(lcCallBrief, "com.Tarnwick.Mirel.brief.CallBriefViewModel", QtInfoMsg)

namespace ph::brief {

namespace {

// An absent text becomes an invalid QVariant, which QML sees as undefined, so the screen can tell
// it from a text that is present but empty.
QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// An absent list gives no rows, just as an empty one does. Since "lead" is an empty string when
// there is no lead, "hasLead" carries the difference.
QList<QVariantMap> bulletRows(const std::optional<QStringList> &items, bool emphasize)
{
    QList<QVariantMap> rows;
    if (!items)
        return rows;
    for (qsizetype i = 0; i < items->size(); ++i) {
        const BulletParts parts = bulletParts(items->at(i), emphasize);
        rows.append({{QStringLiteral("key"), int(i)},
                     {QStringLiteral("lead"), parts.lead.value_or(QString())},
                     {QStringLiteral("hasLead"), parts.lead.has_value()},
                     {QStringLiteral("rest"), parts.rest}});
    }
    return rows;
}

QString sourceKindKey(SourceLine::Kind kind)
{
    switch (kind) {
    case SourceLine::Kind::Gap: return QStringLiteral("gap");
    case SourceLine::Kind::Plain: return QStringLiteral("plain");
    case SourceLine::Kind::Labelled: return QStringLiteral("labelled");
    case SourceLine::Kind::List: return QStringLiteral("list");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind is not handled above.
    return QStringLiteral("plain");
}

} // namespace

CallBriefViewModel::CallBriefViewModel(QObject *parent)
    : CallBriefViewModel(nullptr, parent)
{ }

// The clock is held by reference and must outlive this object. The role names given to each model
// have to match the keys of the rows built in rebuildView() and bulletRows().
CallBriefViewModel::CallBriefViewModel(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
    , m_attendees(new RowsModel({"key", "initials", "name", "email", "isSelf"}, this))
    , m_painPoints(new RowsModel({"key", "lead", "hasLead", "rest"}, this))
    , m_focusAreas(new RowsModel({"key", "lead", "hasLead", "rest"}, this))
    , m_questions(new RowsModel({"key", "text"}, this))
    , m_sources(new RowsModel({"key", "title", "symbol", "lines"}, this))
{
    // Fills the map before anything is loaded, so bindings find every key from the start.
    rebuildView();
}

// Defined here because the header only forward-declares Timer and CallPrepService, and unique_ptr
// needs the complete types to delete them.
CallBriefViewModel::~CallBriefViewModel() = default;

QObject *CallBriefViewModel::session() const
{
    return m_session.data();
}

void CallBriefViewModel::setSession(QObject *session)
{
    // An object that is not an AuthManager casts to null and so counts as no session.
    auto *auth = qobject_cast<AuthManager *>(session);
    if (auth == m_session)
        return;
    m_session = auth;
    // A fresh client for the new session; a running poll uses it next time.
    m_service = auth ? std::make_unique<records::CallPrepService>(NetworkClient(*auth)) : nullptr;
    emit sessionChanged();
    // The id may be set before the session, in which case setCallId() found no service and loaded
    // nothing; this makes up for it. A brief already held is not fetched again for a new session.
    if (m_callId && !m_brief && !m_loading)
        load();
}

QVariant CallBriefViewModel::callIdValue() const
{
    return m_callId ? QVariant(*m_callId) : QVariant();
}

void CallBriefViewModel::setCallIdValue(const QVariant &value)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    // Only a value that converts to a whole number selects a call: the text "42" gives 42, while
    // "abc", null and undefined clear the id.
    setCallId(value.isValid() && !value.isNull() && ok ? std::optional<qint64>(id) : std::nullopt);
}

void CallBriefViewModel::setCallId(std::optional<qint64> id)
{
    if (id == m_callId)
        return;
    // Another call: nothing of the old brief stays.
    ++m_generation;
    stopPolling();
    m_callId = id;
    m_brief.reset();
    m_error.reset();
    // Reset by hand, because the old request's reply is now dropped and would never end the
    // loading state.
    m_loading = false;
    m_stalled = false;
    m_joinError.clear();
    rebuildView();
    // The members are all updated before these signals, so a handler reading any property sees the
    // new call's empty state and not a mix of both.
    emit callIdChanged();
    emit stateChanged();
    emit joinErrorChanged();
    emit briefChanged();
    if (m_callId)
        load();
}

// The order is the precedence: a brief once shown stays on screen even if a later reload fails,
// and a retry after an error shows as loading although m_error still holds the old text.
QString CallBriefViewModel::state() const
{
    if (m_brief)
        return QStringLiteral("brief");
    if (m_loading)
        return QStringLiteral("loading");
    if (m_error)
        return QStringLiteral("error");
    return QStringLiteral("empty");
}

bool CallBriefViewModel::isPolling() const
{
    return m_polling;
}

void CallBriefViewModel::load()
{
    if (!m_service || !m_callId)
        return;
    if (!m_brief)
        setLoading(true);
    // Asked again: a stalled preparation's clock starts again.
    m_statusSince = m_clock.elapsed();
    // The flag has to fall before the reply comes, as startPolling() refuses to run while it is
    // set.
    if (std::exchange(m_stalled, false)) {
        rebuildView();
        emit briefChanged();
    }
    const quint64 generation = m_generation;
    const qint64 callId = *m_callId;
    m_service->fetchBrief<records::CallBriefResponse>(
        callId, this, [this, generation, callId](const records::CallPrepResult<records::CallBriefResponse> &reply) {
            if (generation != m_generation)
                return;
            if (reply) {
                // The brief is stored before loading ends, so the state goes from "loading"
                // straight to "brief" and never passes through "empty". The failure path below
                // keeps the same order for "error".
                setBrief(reply.value());
                startPolling();
                setLoading(false);
                return;
            }
            qCWarning(lcCallBrief, "Failed to load brief %lld", callId);
            setError(reply.error().description());
            setLoading(false);
        });
}

void CallBriefViewModel::startPolling()
{
    // Also the place where a reload that finds the brief finished ends a poll still running.
    if (!m_brief || m_brief->isReady || m_brief->isFailed || m_stalled) {
        stopPolling();
        return;
    }
    // A running poll keeps its current pause; a reload does not push it back.
    if (m_polling)
        return;
    if (!m_poll) {
        m_poll = m_clock.createTimer();
        // Single-shot, because pollOnce() starts the next pause only once its reply is in. The 12
        // seconds lie between a reply and the next request, however slow the backend is.
        m_poll->setSingleShot(true);
        connect(m_poll.get(), &Timer::timeout, this, &CallBriefViewModel::pollOnce);
    }
    m_polling = true;
    m_poll->start(kPollPause);
    emit pollingChanged();
}

// Stopping the timer cannot recall a request already sent; clearing m_polling makes pollOnce()
// ignore its reply. Calling this when no poll runs is harmless and emits nothing.
void CallBriefViewModel::stopPolling()
{
    if (m_poll)
        m_poll->stop();
    if (!m_polling)
        return;
    m_polling = false;
    emit pollingChanged();
}

void CallBriefViewModel::pollOnce()
{
    if (!m_polling || !m_service || !m_callId)
        return;
    const quint64 generation = m_generation;
    m_service->fetchBrief<records::CallBriefResponse>(
        *m_callId, this, [this, generation](const records::CallPrepResult<records::CallBriefResponse> &reply) {
            if (generation != m_generation || !m_polling)
                return;
            if (reply) {
                setBrief(reply.value());
                if (m_brief->isReady || m_brief->isFailed) {
                    stopPolling();
                    return;
                }
            } else {
                // A failed poll is only logged: the brief on screen stays and the next try follows
                // after the usual pause. The stall check below runs for failures too, so a backend
                // that keeps failing is not asked forever.
                qCWarning(lcCallBrief, "Brief poll failed");
            }
            if (!stopIfStalled())
                m_poll->start(kPollPause);
        });
}

bool CallBriefViewModel::stopIfStalled()
{
    // Checked only when a poll's reply arrives, so the stall shows at the first reply at or after
    // the limit, not on the exact moment.
    if (m_clock.elapsed() - m_statusSince < integrations::CalendarViewModel::kPrepStall)
        return false;
    qCWarning(lcCallBrief, "Preparation of call %lld stalled: no change for %lld minutes",
              static_cast<long long>(m_callId.value_or(0)),
              static_cast<long long>(integrations::CalendarViewModel::kPrepStall.count()));
    // Set before rebuildView(), which reads it for "isStalled".
    m_stalled = true;
    stopPolling();
    rebuildView();
    emit briefChanged();
    return true;
}

void CallBriefViewModel::setBrief(const records::CallBriefResponse &brief)
{
    const bool wasShown = m_brief.has_value();
    // Compared before m_brief is overwritten. Only a changed status counts as progress: if five
    // polls in a row bring the same status, the time still runs from when it was first seen, by
    // then at least 60 seconds ago, even if other fields have changed.
    if (!wasShown || brief.callPreparationStatus != m_brief->callPreparationStatus)
        m_statusSince = m_clock.elapsed();
    m_brief = brief;
    rebuildView();
    emit briefChanged();
    if (!wasShown)
        emit stateChanged();
}

void CallBriefViewModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit stateChanged();
}

void CallBriefViewModel::setError(const QString &error)
{
    // An unset m_error equals no string, so even an empty description is recorded as an error the
    // first time.
    if (m_error == error)
        return;
    m_error = error;
    emit stateChanged();
}

void CallBriefViewModel::joinLiveCoach()
{
    if (!m_brief || !m_brief->isReady)
        return;
    std::optional<QString> title;
    if (m_brief->meeting)
        title = m_brief->meeting->title;
    std::optional<QString> opener;
    // Each level may be absent, and first() must not be called on an empty list. With no opener
    // the call is still started, just without one.
    if (m_brief->callOpener && m_brief->callOpener->opener && !m_brief->callOpener->opener->isEmpty())
        opener = m_brief->callOpener->opener->first();
    // The record from current() has its defaults filled in, so the callable is never empty here.
    const std::optional<QString> refusal = BriefServices::current().startPreparedCall(m_brief->callId, title, opener);
    // No refusal becomes an empty text, which also wipes the message left by an earlier refused
    // try.
    const QString error = refusal.value_or(QString());
    if (error != m_joinError) {
        m_joinError = error;
        emit joinErrorChanged();
    }
    if (!refusal)
        emit closeRequested();
}

void CallBriefViewModel::reconnectIntegration(dashboard::DashboardState *state)
{
    if (!state)
        return;
    state->setTab(dashboard::DashboardTab::Settings);
    state->setSelectedCallId(std::nullopt);
    state->openSubPage(QStringLiteral("integrations"));
    state->setSelectedBriefCallId(std::nullopt);
}

void CallBriefViewModel::copyOpener()
{
    if (!m_brief || !m_brief->callOpener || !m_brief->callOpener->opener || m_brief->callOpener->opener->isEmpty())
        return;
    BriefServices::current().copyText(m_brief->callOpener->opener->first());
}

bool CallBriefViewModel::openLink(const QString &address)
{
    // Strict parsing makes a malformed address invalid instead of letting QUrl repair it into
    // something the caller did not write.
    const QUrl url(address, QUrl::StrictMode);
    if (!isWebLink(url))
        return false;
    BriefServices::current().openUrl(url);
    return true;
}

void CallBriefViewModel::rebuildView()
{
    QVariantMap view;
    // Zone and locale are read on each rebuild, so a change of the system's zone shows with the
    // next one.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QLocale locale;
    view[QStringLiteral("hasBrief")] = m_brief.has_value();
    // Stands in when no brief is held, so the code below reads fields without checking each time.
    // It must outlive the reference bound to it.
    const records::CallBriefResponse empty;
    const records::CallBriefResponse &brief = m_brief ? *m_brief : empty;
    view[QStringLiteral("isReady")] = m_brief && brief.isReady;
    view[QStringLiteral("showFailed")] = m_brief && brief.isFailed;
    // A stalled brief is still a preparing one: "showPreparing" stays true and "isStalled" is set
    // beside it.
    view[QStringLiteral("showPreparing")] = m_brief && !brief.isFailed && !brief.isReady;
    // Under way but unmoved for long: "Prep is taking too long", with Retry.
    view[QStringLiteral("isStalled")] = m_brief && !brief.isFailed && !brief.isReady && m_stalled;
    const bool reconnect = brief.prepFailure && brief.prepFailure->status == u"refresh_token_expired";
    view[QStringLiteral("reconnect")] = reconnect;
    view[QStringLiteral("failedTitle")]
        = reconnect ? QStringLiteral("Calendar reconnect needed") : QStringLiteral("Preparation failed");
    view[QStringLiteral("failedMessage")] = brief.prepFailure
        ? brief.prepFailure->message
        : QStringLiteral("We couldn't complete pre-call prep for this meeting.");
    view[QStringLiteral("statusLine")] = preparingStatusText(brief.callPreparationStatus);

    const std::optional<records::BriefMeeting> &meeting = brief.meeting;
    view[QStringLiteral("title")] = meeting && meeting->title ? *meeting->title : QStringLiteral("Untitled meeting");
    const std::optional<QString> start = meeting ? meeting->startTime : std::nullopt;
    view[QStringLiteral("dateText")] = optionalText(meetingDateText(start, zone, locale));
    view[QStringLiteral("timeText")] = optionalText(meetingTimeText(start, zone, locale));
    const auto platform = meeting ? meetingPlatform(meeting->meetingLink, meeting->calendarProvider) : std::nullopt;
    view[QStringLiteral("platformName")] = platform ? QVariant(platform->name) : QVariant();
    view[QStringLiteral("platformLogo")] = platform ? platformLogoSource(platform->asset) : QString();
    const auto join = meeting ? meetingJoinUrl(meeting->meetingLink) : std::nullopt;
    view[QStringLiteral("joinUrl")] = join ? join->toString() : QString();

    const std::optional<records::BriefProspect> &prospect = brief.prospect;
    view[QStringLiteral("hasProspect")] = prospect.has_value();
    view[QStringLiteral("prospectName")] = prospect ? optionalText(prospect->name) : QVariant();
    view[QStringLiteral("accountName")] = prospect ? optionalText(prospect->accountName) : QVariant();
    const auto website = prospect ? prospectWebsiteUrl(prospect->accountWebsite) : std::nullopt;
    // The label is the website as the backend wrote it, while the address to open is the completed
    // one. A text that yields no web address therefore shows a label with an empty "websiteUrl".
    view[QStringLiteral("websiteLabel")] = prospect ? optionalText(prospect->accountWebsite) : QVariant();
    view[QStringLiteral("websiteUrl")] = website ? website->toString() : QString();
    view[QStringLiteral("showSeparator")] = prospect && prospect->accountName && prospect->accountWebsite;

    view[QStringLiteral("companyOverview")] = brief.companyOverview.value_or(QString());
    view[QStringLiteral("hasOverview")] = brief.companyOverview && !brief.companyOverview->isEmpty();
    view[QStringLiteral("hasPainPoints")] = brief.painPoints && !brief.painPoints->isEmpty();
    view[QStringLiteral("hasFocusAreas")] = brief.focusAreas && !brief.focusAreas->isEmpty();
    view[QStringLiteral("hasOpenerSection")] = brief.callOpener.has_value();
    // The first line is the opener itself and the rest are the questions: three lines give one
    // opener and two questions, and a single line gives none.
    const std::optional<QStringList> lines = brief.callOpener ? brief.callOpener->opener : std::nullopt;
    view[QStringLiteral("opener")] = lines && !lines->isEmpty() ? lines->first() : QString();
    view[QStringLiteral("showOpenerCard")] = lines && !lines->isEmpty() && !lines->first().isEmpty();
    view[QStringLiteral("hasQuestions")] = lines && lines->size() >= 2;
    view[QStringLiteral("hasSources")] = brief.contextSections && !brief.contextSections->isEmpty();

    // The conditional yields a temporary optional, whose life the const reference extends to the
    // end of the function; the loop below relies on that.
    const auto &attendees = meeting ? meeting->attendees : std::nullopt;
    const qsizetype attendeeCount = attendees ? attendees->size() : 0;
    view[QStringLiteral("hasAttendees")] = attendeeCount > 0;
    // With 8 attendees six are listed and the text is "+2"; with exactly 6 it is empty.
    view[QStringLiteral("overflowText")]
        = attendeeCount > kShownAttendees ? QStringLiteral("+%1").arg(attendeeCount - kShownAttendees) : QString();
    m_view = view;

    QList<QVariantMap> people;
    for (qsizetype i = 0; i < attendeeCount && i < kShownAttendees; ++i) {
        const records::BriefMeetingAttendee &person = attendees->at(i);
        // The position in the key keeps two attendees with the same id apart.
        people.append({{QStringLiteral("key"), QStringLiteral("%1|%2").arg(i).arg(person.id())},
                       {QStringLiteral("initials"), makeInitials(person.name, person.email)},
                       {QStringLiteral("name"), attendeeDisplayName(person.name, person.email)},
                       {QStringLiteral("email"), person.email.value_or(QString())},
                       {QStringLiteral("isSelf"), person.isSelf.value_or(false)}});
    }
    m_attendees->setRows(people);
    m_painPoints->setRows(bulletRows(brief.painPoints, true));
    m_focusAreas->setRows(bulletRows(brief.focusAreas, false));
    QList<QVariantMap> questions;
    for (qsizetype i = 1; lines && i < lines->size(); ++i)
        questions.append({{QStringLiteral("key"), int(i)}, {QStringLiteral("text"), lines->at(i)}});
    m_questions->setRows(questions);

    // The source cards are rebuilt only when their text changed: a poll that
    // brings the same sections leaves the cards (and their line lists) alone.
    QByteArray shown;
    if (brief.contextSections) {
        for (const records::BriefContextSection &section : *brief.contextSections)
            shown += QByteArray::fromStdString(section.toJson().dump()) + '\n';
    }
    // Leaves the function, so anything added after this point is skipped whenever the sections are
    // unchanged. With no sections at first, both texts are empty and the model stays as it was
    // built.
    if (shown == m_shownSources)
        return;
    m_shownSources = shown;
    // The line models are children of this object and would otherwise pile up until it dies.
    // deleteLater() is used because the old rows still point at them until setRows() below
    // replaces the cards.
    for (const QVariantMap &row : m_sources->rows())
        row.value(QStringLiteral("lines")).value<QObject *>()->deleteLater();
    QList<QVariantMap> cards;
    for (qsizetype i = 0; brief.contextSections && i < brief.contextSections->size(); ++i) {
        const records::BriefContextSection &section = brief.contextSections->at(i);
        auto *lineRows = new RowsModel({"key", "kind", "text", "label", "value", "items"}, this);
        QList<QVariantMap> lineList;
        const QList<SourceLine> parsed = sourceLines(section.content);
        for (qsizetype l = 0; l < parsed.size(); ++l) {
            const SourceLine &line = parsed.at(l);
            lineList.append({{QStringLiteral("key"), int(l)},
                             {QStringLiteral("kind"), sourceKindKey(line.kind)},
                             {QStringLiteral("text"), line.text},
                             {QStringLiteral("label"), line.label},
                             {QStringLiteral("value"), line.value},
                             {QStringLiteral("items"), line.items.join(u'\n')}});
        }
        lineRows->setRows(lineList);
        cards.append({{QStringLiteral("key"), QStringLiteral("%1|%2").arg(i).arg(section.id())},
                      {QStringLiteral("title"), section.title},
                      {QStringLiteral("symbol"), sectionSymbol(section.type)},
                      {QStringLiteral("lines"), QVariant::fromValue<QObject *>(lineRows)}});
    }
    m_sources->setRows(cards);
}

} // namespace ph::brief

#include "moc_CallBriefViewModel.cpp"
