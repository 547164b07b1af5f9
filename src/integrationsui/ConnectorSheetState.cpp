/*
 * Presents the manager's connector flow to a sheet as plain strings and flags, read from the
 * manager on each call. The only state kept here is the countdown shown after a success. The
 * manager's connectorChanged runs follow(), which starts or stops that countdown, and tick()
 * counts it down and ends in close(), which cancels the flow at the manager.
 */
#include "integrationsui/ConnectorSheetState.h"

#include "core/Clock.h"
#include "integrations/IntegrationManager.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ph::integrationsui {

using State = integrations::IntegrationManager::ConnectorState;

ConnectorSheetState::ConnectorSheetState(QObject *parent)
    : QObject(parent)
    , m_countdown(Clock::shared().createTimer())
{
    m_countdown->setSingleShot(true);
    connect(m_countdown.get(), &Timer::timeout, this, &ConnectorSheetState::tick);
    if (integrations::IntegrationManager *shared = integrations::IntegrationManager::shared())
        setManager(shared);
}

ConnectorSheetState::~ConnectorSheetState() = default;

QObject *ConnectorSheetState::manager() const
{
    return m_manager;
}

void ConnectorSheetState::setManager(QObject *manager)
{
    auto *given = qobject_cast<integrations::IntegrationManager *>(manager);
    // An object of another class casts to null and so counts as no manager.
    if (given == m_manager)
        return;
    QObject::disconnect(m_flow);
    m_manager = given;
    if (given)
        m_flow
            = connect(given, &integrations::IntegrationManager::connectorChanged, this, &ConnectorSheetState::follow);
    emit managerChanged();
    // The new manager may already be in the middle of a flow, or be null, so the countdown is
    // brought in line without waiting for a signal.
    follow();
}

bool ConnectorSheetState::open() const
{
    return m_manager && m_manager->connectorProvider().has_value();
}

QString ConnectorSheetState::providerId() const
{
    // open() guards the dereference, as the provider is empty while no flow is open.
    return open() ? records::rawValue(*m_manager->connectorProvider()) : QString();
}

QString ConnectorSheetState::providerName() const
{
    return open() ? records::displayName(*m_manager->connectorProvider()) : QString();
}

QString ConnectorSheetState::state() const
{
    if (!m_manager)
        return QStringLiteral("preparing");
    switch (m_manager->connectorState()) {
    case State::Preparing: return QStringLiteral("preparing");
    case State::Connecting: return QStringLiteral("connecting");
    case State::Connected: return QStringLiteral("connected");
    case State::Failed: return QStringLiteral("failed");
    }
    return {};
}

QString ConnectorSheetState::message() const
{
    return m_manager ? m_manager->connectorMessage() : QString();
}

bool ConnectorSheetState::pageUnopened() const
{
    return m_manager && m_manager->connectorPageUnopened();
}

QString ConnectorSheetState::address() const
{
    return m_manager ? m_manager->connectorUrl().toString(QUrl::FullyEncoded) : QString();
}

// The success panel counts down while it is on screen; any other state, or
// a closed sheet, stops the count without ending anything.
void ConnectorSheetState::follow()
{
    const bool success = open() && m_manager->connectorState() == State::Connected;
    // m_counting keeps a repeated connectorChanged in the Connected state from starting the count
    // afresh.
    if (success && !m_counting) {
        m_counting = true;
        m_secondsRemaining = kCountdown;
        emit secondsRemainingChanged();
        m_countdown->start(std::chrono::seconds(1));
    } else if (!success && m_counting) {
        m_counting = false;
        m_countdown->stop();
    }
    emit changed();
}

void ConnectorSheetState::tick()
{
    if (!m_counting)
        return;
    --m_secondsRemaining;
    emit secondsRemainingChanged();
    if (m_secondsRemaining > 0) {
        // The timer is single-shot, so each second has to be started anew. From 3, the ticks leave
        // 2, 1 and 0, and the third one closes the sheet.
        m_countdown->start(std::chrono::seconds(1));
        return;
    }
    close();
}

void ConnectorSheetState::close()
{
    // Ended here as well as in follow(), because without a manager no signal would come to stop
    // the count.
    m_counting = false;
    m_countdown->stop();
    if (m_manager)
        m_manager->cancelConnector();
}

void ConnectorSheetState::reopen()
{
    if (m_manager)
        m_manager->reopenConnectorPage();
}

void ConnectorSheetState::copyAddress() const
{
    // The clipboard needs a QGuiApplication, so under a plain QCoreApplication nothing is copied.
    // An empty address leaves the clipboard's content alone.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || address().isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(address());
}

} // namespace ph::integrationsui

#include "moc_ConnectorSheetState.cpp"
