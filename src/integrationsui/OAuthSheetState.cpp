#include "integrationsui/OAuthSheetState.h"

#include "core/Clock.h"
#include "design/BrandLogo.h"
#include "integrations/IntegrationManager.h"
#include "integrationsui/IntegrationCatalogue.h"

namespace ph::integrationsui {

OAuthSheetState::OAuthSheetState(QObject *parent)
    : QObject(parent)
    , m_cover(Clock::shared().createTimer())
{
    m_cover->setSingleShot(true);
    connect(m_cover.get(), &Timer::timeout, this, [this] {
        m_loading = false;
        emit changed();
    });
    if (integrations::IntegrationManager *shared = integrations::IntegrationManager::shared())
        setManager(shared);
}

OAuthSheetState::~OAuthSheetState() = default;

QObject *OAuthSheetState::manager() const
{
    return m_manager;
}

void OAuthSheetState::setManager(QObject *manager)
{
    auto *given = qobject_cast<integrations::IntegrationManager *>(manager);
    if (given == m_manager)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_manager = given;
    if (given) {
        m_connections = {
            connect(given, &integrations::IntegrationManager::oauthChanged, this, &OAuthSheetState::follow),
            connect(given, &integrations::IntegrationManager::connectingChanged, this, &OAuthSheetState::changed),
        };
    }
    emit managerChanged();
    follow();
}

bool OAuthSheetState::open() const
{
    return m_manager && m_manager->oauthProvider().has_value();
}

QString OAuthSheetState::providerName() const
{
    return open() ? records::displayName(*m_manager->oauthProvider()) : QString();
}

QString OAuthSheetState::symbol() const
{
    return open() ? records::systemImage(*m_manager->oauthProvider()) : QString();
}

QString OAuthSheetState::logoSource() const
{
    return open() ? integrationsui::logoSource(*m_manager->oauthProvider()) : QStringLiteral("favicon");
}

QString OAuthSheetState::domain() const
{
    return open() ? records::domain(*m_manager->oauthProvider()) : QString();
}

QString OAuthSheetState::letter() const
{
    return design::logo::initial(providerName());
}

int OAuthSheetState::badgeIndex() const
{
    return open() ? integrationsui::badgeIndex(*m_manager->oauthProvider()) : 0;
}

QString OAuthSheetState::stage() const
{
    if (!errorMessage().isEmpty())
        return QStringLiteral("error");
    if (!m_manager || m_manager->oauthURL().isEmpty())
        return QStringLiteral("unavailable");
    return QStringLiteral("browser");
}

QString OAuthSheetState::errorMessage() const
{
    return m_manager ? m_manager->oauthFailure() : QString();
}

bool OAuthSheetState::exchanging() const
{
    return open() && m_manager->isConnecting(*m_manager->oauthProvider());
}

// A sheet that opens starts afresh: the cover shows for its first 1.5 s.
void OAuthSheetState::follow()
{
    const bool isOpen = open();
    if (isOpen && !m_wasOpen) {
        m_loading = true;
        m_cover->start(kCover);
    } else if (!isOpen) {
        m_cover->stop();
    }
    m_wasOpen = isOpen;
    emit changed();
}

void OAuthSheetState::close()
{
    if (m_manager)
        m_manager->clearOAuthFlow();
}

void OAuthSheetState::tryAgain()
{
    if (m_manager)
        m_manager->retryOAuth();
}

} // namespace ph::integrationsui

#include "moc_OAuthSheetState.cpp"
