/*
 * Turns what the frame, the sidebar and the event bus ask for into changes of one DashboardState.
 * appeared() settles the tab and the selection and, when signed in, hands the call list a client
 * and starts its first page; the answer may come back later through m_pendingInsights and move the
 * selection once more. In this code only the landing tab and select() push a place to the history,
 * while the other jumps change the state alone. The identity texts are worked out on each read
 * from the session and the user defaults, and identityChanged tells views to read them again.
 */
#include "dashboard/AppShell.h"

#include "core/AuthManager.h"
#include "core/CompanyDomain.h"
#include "core/NetworkClient.h"
#include "core/TelemetryClient.h"
#include "dashboard/DashboardState.h"
#include "dashboard/NavigationHistory.h"
#include "platform/UserDefaults.h"
#include "shell/AppEvents.h"

#include <algorithm>
#include <cmath>

namespace ph::dashboard {
namespace {

// Only spaces and tabs go, at the ends: a line break stays, unlike with QString::trimmed(). For "
// \tAna B " begin stops at 2 and end at 7, which gives "Ana B". In an all-blank text begin runs up
// to end, so the second loop does nothing and the result is empty.
QString trimSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t');
    };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

AppShell::AppShell(bool isSignedIn, AuthManager *session, shell::MonitoringHooks hooks, Start start, QObject *parent)
    : QObject(parent)
    , m_isSignedIn(isSignedIn)
    , m_session(session)
    , m_hooks(std::move(hooks))
    , m_start(std::move(start))
    , m_dashState(std::make_unique<DashboardState>())
    , m_navHistory(std::make_unique<NavigationHistory>())
{
    // The session may be null, as for a signed-out shell; the identity getters check for that
    // themselves.
    if (session) {
        connect(session, &AuthManager::userDataChanged, this, &AppShell::identityChanged);
        connect(session, &AuthManager::isFullySignedInChanged, this, &AppShell::identityChanged);
    }
    // identityDomain() asks these defaults first, so a change of either key must make bound views
    // read again. Giving this as the context ends the connection with the shell, so the lambda
    // cannot run on a destroyed one.
    connect(&platform::UserDefaults::standard(), &platform::UserDefaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kSellerCompanyURLKey) || key == QLatin1String(kSellerCompanyNameKey))
            emit identityChanged();
    });
    connect(&shell::AppEvents::instance(), &shell::AppEvents::posted, this, [this](const QString &name) {
        if (name == shell::AppEvents::openWidgetSettings)
            openWidgetSettings();
    });
}

// Defaulted here, where core/NetworkClient.h is included: the unique_ptr member needs the complete
// type to delete its client.
AppShell::~AppShell() = default;

void AppShell::appeared()
{
    DashboardState &state = *m_dashState;
    // The flag keeps a later showing from throwing the user back to the landing tab. A given
    // initialTab wins; without one a signed-in user lands on Ask and a signed-out one on Calls.
    // The landing place is pushed as well, so the history starts with it and not with the first
    // tab chosen.
    if (!m_hasAppliedLandingTab) {
        m_hasAppliedLandingTab = true;
        state.setTab(m_start.initialTab.value_or(m_isSignedIn ? DashboardTab::Ask : DashboardTab::Calls));
        m_navHistory->push({state.tab(), {}, {}, {}});
    }
    // Unlike the landing tab, the start values are applied at every showing.
    if (m_start.initialCallId) {
        state.setTab(DashboardTab::Calls);
        state.setSelectedCallId(m_start.initialCallId);
    }
    if (m_start.initialBriefCallId)
        state.setSelectedBriefCallId(m_start.initialBriefCallId);
    if (m_start.initialSubPage)
        state.openSubPage(*m_start.initialSubPage);
    // This comes last, so a pick of the newest call's insights replaces a call chosen by the start
    // values.
    if (m_isSignedIn)
        bootstrapServices();
}

void AppShell::disappeared()
{
    // The start work of this showing ends with it. The integration status
    // poll will stop here too once the integrations screen owns one.
    disconnect(m_pendingInsights);
}

void AppShell::bootstrapServices()
{
    // m_session is a QPointer and turns null when the session is destroyed, so even a signed-in
    // shell has to check it.
    if (!m_session)
        return;
    // Each showing builds a new client. The list's fetcher keeps its own copy, so replacing the
    // former client here does not leave it with a dangling reference.
    m_client = std::make_unique<NetworkClient>(*m_session);
    CallListModel *calls = m_dashState->calls();
    calls->configure(*m_client);
    // The first page, or a fresh one when the list is over a minute old. A
    // frame shown again within the minute asks for nothing, so no page is
    // appended twice.
    const bool loading = calls->refreshIfStale();
    if (!m_start.opensNewestCallInsights)
        return;
    // A wait left from an earlier showing would make a second pick. Disconnecting an empty or
    // spent handle does nothing.
    disconnect(m_pendingInsights);
    if (!loading) {
        openNewestCallInsights();
        return;
    }
    // Whether the page came or failed, the pick is made from the list as it
    // then stands.
    m_pendingInsights = connect(calls, &CallListModel::loadFinished, this, &AppShell::openNewestCallInsights,
                                Qt::SingleShotConnection);
}

void AppShell::openNewestCallInsights()
{
    disconnect(m_pendingInsights);
    const std::optional<qint64> id = m_dashState->calls()->firstScoredCallId();
    // An empty list has nothing to pick, so the tab and the selection stay as they are.
    if (!id)
        return;
    m_dashState->setTab(DashboardTab::Calls);
    m_dashState->setSelectedCallId(id);
}

// The pushed entry carries the tab alone, matching the selection just cleared.
void AppShell::select(DashboardTab tab)
{
    TelemetryClient::shared().track(tabSelectedEvent(tab));
    m_dashState->setTab(tab);
    m_dashState->clearSelection();
    m_navHistory->push({tab, {}, {}, {}});
}

void AppShell::identityAction()
{
    // m_isSignedIn is fixed for the shell's life, so logging out does not change the branch taken
    // here. Monitoring is stopped before the session logs out, and also when the session object is
    // already gone.
    if (m_isSignedIn) {
        m_hooks.stop();
        if (m_session)
            m_session->logout();
    } else {
        shell::AppEvents::instance().post(shell::AppEvents::openSignIn);
    }
}

void AppShell::goBack()
{
    // Without an entry to return to, the screen stays as it is. The entry is applied without being
    // pushed, here and in goForward().
    if (const auto entry = m_navHistory->goBack())
        m_dashState->apply(*entry);
}

void AppShell::goForward()
{
    if (const auto entry = m_navHistory->goForward())
        m_dashState->apply(*entry);
}

void AppShell::toggleSidebar()
{
    m_sidebarVisible = !m_sidebarVisible;
    emit sidebarVisibleChanged();
}

void AppShell::openRecorderSettings()
{
    m_dashState->setTab(DashboardTab::Settings);
    m_dashState->openSubPage(QStringLiteral("orvo"));
}

void AppShell::openMeetings()
{
    m_dashState->setTab(DashboardTab::Calls);
    m_dashState->setSelectedCallId(std::nullopt);
    m_dashState->setSelectedBriefCallId(std::nullopt);
}

void AppShell::openCall(qint64 callId)
{
    // Of the two selections only the call is left set, whatever brief was selected before.
    m_dashState->setTab(DashboardTab::Calls);
    m_dashState->setSelectedBriefCallId(std::nullopt);
    m_dashState->setSelectedCallId(callId);
}

void AppShell::openWidgetSettings()
{
    m_dashState->setTab(DashboardTab::Settings);
    m_dashState->setSelectedCallId(std::nullopt);
    m_dashState->openSubPage(QStringLiteral("widget"));
}

// Takes 34% of the pane, held between 280 and 460: a pane of 1003 gives 341.02 and so 341, one of
// 600 gives 204 and so 280, one of 1400 gives 476 and so 460.
double AppShell::homePanelWidth(double paneWidth)
{
    // Whole pixels: a fraction left in the width puts the panel's one-pixel
    // outlines between pixels, where clipped cards lose their right edge.
    return std::round(std::max(std::min(paneWidth * 0.34, 460.0), 280.0));
}

// The first text that is not empty wins: first name, email, then a fixed phrase. A first name of
// blanks alone counts as none.
QString AppShell::identityName() const
{
    const QString firstName = m_session ? trimSpacesAndTabs(m_session->firstName()) : QString();
    if (!firstName.isEmpty())
        return firstName;
    const QString email = m_session ? m_session->email() : QString();
    if (!email.isEmpty())
        return email;
    return m_isSignedIn ? tr("Signed in") : tr("Not signed in");
}

// The second line never repeats the first: with a first name it holds the email, and when the
// email already serves as the name it is empty.
QString AppShell::identityOrg() const
{
    const QString email = m_session ? m_session->email() : QString();
    return !email.isEmpty() && email != identityName() ? email : QString();
}

QString AppShell::identityInitial() const
{
    // Trimmed again because identityName() returns an email untrimmed. A name "ana" gives "A", a
    // blank one "?".
    const QString name = trimSpacesAndTabs(identityName());
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

QString AppShell::identityDomain() const
{
    // The stored company takes precedence; the email's domain is asked for only when there is
    // none.
    auto domain = sellerCompanyDomain(platform::UserDefaults::standard());
    if (!domain)
        domain = domainFromEmail(identityOrg());
    return domain.value_or(QString());
}

AuthManager *AppShell::session() const
{
    return m_session;
}

QObject *AppShell::sessionObject() const
{
    return m_session;
}

// Goes by the session's present state, not by the fixed m_isSignedIn, and no session counts as
// needing sign-in. The constructor ties isFullySignedInChanged to identityChanged, which keeps
// this property current.
bool AppShell::needsSignInToRecord() const
{
    return !m_session || !m_session->isFullySignedIn();
}

} // namespace ph::dashboard

#include "moc_AppShell.cpp"
