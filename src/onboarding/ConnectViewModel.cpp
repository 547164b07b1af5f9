#include "onboarding/ConnectViewModel.h"

#include "core/AuthManager.h"
#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "integrations/CalendarViewModel.h"
#include "onboarding/OnboardingFlow.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimeZone>

namespace ph::onboarding {

Q_LOGGING_CATEGORY(lcConnectStep, "com.Tarnwick.Mirel.onboarding.ConnectViewModel", QtInfoMsg)

namespace {

CalendarAccess &calendarAccess()
{
    static CalendarAccess access;
    return access;
}

bool openInBrowser(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

std::function<bool(const QUrl &)> &pageOpener()
{
    static std::function<bool(const QUrl &)> open = openInBrowser;
    return open;
}

} // namespace

void ConnectViewModel::setCalendarAccess(CalendarAccess access)
{
    calendarAccess() = std::move(access);
}

ConnectViewModel::ConnectViewModel(QObject *parent)
    : QObject(parent)
{ }

ConnectViewModel::~ConnectViewModel() = default;

void ConnectViewModel::setPageOpener(std::function<bool(const QUrl &)> open)
{
    pageOpener() = open ? std::move(open) : openInBrowser;
}

void ConnectViewModel::setClock(Clock *clock)
{
    m_clock = clock;
}

void ConnectViewModel::setOnboarding(OnboardingState *state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit onboardingChanged();
}

void ConnectViewModel::setFlow(OnboardingFlow *flow)
{
    if (m_flow == flow)
        return;
    m_flow = flow;
    emit flowChanged();
}

void ConnectViewModel::start()
{
    if (!m_integrations) {
        m_integrations = std::make_unique<integrations::IntegrationManager>(m_clock);
        m_integrations->setPageOpener([](const QUrl &url) { return pageOpener()(url); });
        connect(m_integrations.get(), &integrations::IntegrationManager::connectorChanged, this, [this] {
            const bool open = sheetOpen();
            // The sheet closed: the events may have changed meanwhile.
            if (m_sheetWasOpen && !open && m_calendar)
                m_calendar->loadEvents();
            m_sheetWasOpen = open;
            emit changed();
        });
    }
    AuthManager *session = m_flow ? m_flow->session() : nullptr;
    if (!session) {
        qCWarning(lcConnectStep, "The calendar step has no session to connect with");
        return;
    }
    m_client = std::make_unique<NetworkClient>(*session);
    m_integrations->configure(*m_client);
    const CalendarAccess &access = calendarAccess();
    m_calendar = access.model ? access.model() : nullptr;
    if (!m_calendar) {
        qCWarning(lcConnectStep, "No calendar model to wire");
        return emit changed();
    }
    watchCalendar();
    if (access.configured && access.configured()) {
        m_calendar->reconfigure(m_integrations.get(), *m_client);
    } else {
        m_calendar->configure(*m_client, m_integrations.get());
        if (access.markConfigured)
            access.markConfigured();
    }
    // The watch reads statuses the manager has loaded; the step loads them once.
    m_integrations->fetchStatuses();
    m_calendar->loadEvents();
    emit changed();
}

void ConnectViewModel::watchCalendar()
{
    for (const auto signal :
         {&integrations::CalendarViewModel::eventsChanged, &integrations::CalendarViewModel::connectedProviderChanged,
          &integrations::CalendarViewModel::errorMessageChanged,
          &integrations::CalendarViewModel::integrationManagerChanged})
        connect(m_calendar, signal, this, &ConnectViewModel::changed, Qt::UniqueConnection);
}

bool ConnectViewModel::connected() const
{
    return m_calendar && m_calendar->connectedProvider().has_value();
}

QString ConnectViewModel::title() const
{
    return connected() ? QStringLiteral("You are connected") : QStringLiteral("Never join a call cold");
}

QString ConnectViewModel::subtitle() const
{
    return connected() ? QStringLiteral("We can see what is coming. Every call gets prepped before you join it.")
                       : QStringLiteral("Connect your calendar and every meeting is prepped before you join it, so "
                                        "you walk in knowing who they are and what to ask.");
}

QString ConnectViewModel::forwardLabel() const
{
    return connected() ? QStringLiteral("Continue") : QStringLiteral("Skip for now");
}

QString ConnectViewModel::errorText() const
{
    if (connected() || !m_calendar)
        return {};
    return m_calendar->errorMessage().value_or(QString());
}

std::optional<records::CalendarEvent> ConnectViewModel::nextEvent() const
{
    if (!m_calendar)
        return std::nullopt;
    const QDateTime now = m_clock ? m_clock->now() : QDateTime::currentDateTimeUtc();
    return integrations::CalendarViewModel::nextEvent(m_calendar->events(), now);
}

bool ConnectViewModel::hasNextEvent() const
{
    return nextEvent().has_value();
}

QString ConnectViewModel::nextEventLabel() const
{
    return hasNextEvent() ? QStringLiteral("Your next call") : QStringLiteral("Nothing in the next two days");
}

QString ConnectViewModel::nextEventTitle() const
{
    const auto event = nextEvent();
    return event ? event->displayTitle() : QString();
}

QString ConnectViewModel::nextEventTime() const
{
    const auto event = nextEvent();
    return event ? event->startTimeText() : QString();
}

bool ConnectViewModel::sheetOpen() const
{
    return m_integrations && m_integrations->connectorProvider().has_value();
}

QString ConnectViewModel::sheetProvider() const
{
    return sheetOpen() ? records::displayName(*m_integrations->connectorProvider()) : QString();
}

QString ConnectViewModel::sheetState() const
{
    if (!m_integrations)
        return QStringLiteral("preparing");
    switch (m_integrations->connectorState()) {
    case integrations::IntegrationManager::ConnectorState::Preparing: return QStringLiteral("preparing");
    case integrations::IntegrationManager::ConnectorState::Connecting: return QStringLiteral("connecting");
    case integrations::IntegrationManager::ConnectorState::Connected: return QStringLiteral("connected");
    case integrations::IntegrationManager::ConnectorState::Failed: return QStringLiteral("failed");
    }
    return {};
}

QString ConnectViewModel::sheetMessage() const
{
    return m_integrations ? m_integrations->connectorMessage() : QString();
}

void ConnectViewModel::connectProvider(const QString &provider)
{
    const auto calendar = integrations::parseCalendarProvider(provider);
    if (!calendar)
        return;
    integrations::IntegrationManager *manager = m_calendar ? m_calendar->integrationManager() : nullptr;
    if (!manager) {
        if (m_calendar)
            m_calendar->setErrorMessage(QStringLiteral("Integration manager not available"));
        return;
    }
    manager->startConnector(integrations::integrationProvider(*calendar));
}

void ConnectViewModel::reopenPage()
{
    if (m_integrations)
        m_integrations->reopenConnectorPage();
}

bool ConnectViewModel::browserFailed() const
{
    return m_integrations && m_integrations->connectorPageUnopened();
}

QString ConnectViewModel::pageAddress() const
{
    return m_integrations ? m_integrations->connectorUrl().toString(QUrl::FullyEncoded) : QString();
}

void ConnectViewModel::copyPageAddress() const
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || pageAddress().isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(pageAddress());
}

void ConnectViewModel::closeSheet()
{
    if (m_integrations)
        m_integrations->cancelConnector();
}

void ConnectViewModel::finishStep()
{
    if (m_state && m_state->step() != OnboardingStep::Confirm)
        m_state->setStep(OnboardingStep::Confirm);
}

} // namespace ph::onboarding

#include "moc_ConnectViewModel.cpp"
