/*
 * Joins an integration manager to the models the pane shows and turns user actions into calls on
 * that manager. The connector model holds the current manager, and target() reads it from there,
 * so there is one place to switch it. Status changes flow from the manager through the connector
 * model to the categories, card proxies and subtitle, while the load error is read directly from
 * the manager.
 */
#include "integrationsui/IntegrationsPane.h"

#include "core/BuildKind.h"
#include "integrations/IntegrationManager.h"
#include "integrationsui/IntegrationCatalogue.h"

#include <QLoggingCategory>

namespace ph::integrationsui {

Q_LOGGING_CATEGORY(lcIntegrationsPane, "com.Tarnwick.Mirel.integrationsui.IntegrationsPane", QtInfoMsg)

using records::IntegrationProvider;

namespace {
// Lives for the whole process, so a second pane does not start the developer flow again.
bool g_developerOAuthStarted = false;
} // namespace

IntegrationsPane::IntegrationsPane(QObject *parent)
    : QObject(parent)
    , m_connectors(std::make_unique<ConnectorStatusModel>())
    , m_categories(std::make_unique<IntegrationCategoryModel>(*m_connectors))
{
    connect(m_connectors.get(), &ConnectorStatusModel::countsChanged, this, &IntegrationsPane::countsChanged);
    for (int category = 0; category < int(records::kAllIntegrationTiers.size()); ++category) {
        auto *cards = new ConnectorCategoryProxy(this);
        cards->setSourceModel(m_connectors.get());
        cards->setCategory(category);
        // Pushed in category order, so the index given to cardsOf() is the category number.
        m_cards.push_back(cards);
    }
    integrations::IntegrationManager *shared = integrations::IntegrationManager::shared();
    // With no shared manager the pane makes its own, so the models still have one to read.
    if (!shared) {
        m_own = std::make_unique<integrations::IntegrationManager>();
        shared = m_own.get();
    }
    m_connectors->setManager(shared);
    watchStatuses();
}

void IntegrationsPane::watchStatuses()
{
    disconnect(m_statusLoads);
    if (integrations::IntegrationManager *manager = target())
        m_statusLoads = connect(manager, &integrations::IntegrationManager::statusesChanged, this,
                                &IntegrationsPane::loadErrorChanged);
    // Sent at once as well, since the new manager may hold a different error from the last one.
    emit loadErrorChanged();
}

QString IntegrationsPane::loadError() const
{
    integrations::IntegrationManager *manager = target();
    return manager ? manager->statusLoadError() : QString();
}

void IntegrationsPane::retry()
{
    if (integrations::IntegrationManager *manager = target())
        manager->fetchStatuses();
}

QObject *IntegrationsPane::cardsOf(int category) const
{
    if (category < 0 || category >= int(m_cards.size()))
        return nullptr;
    return m_cards[size_t(category)];
}

IntegrationsPane::~IntegrationsPane()
{
    // The proxies are children of the pane and would otherwise be deleted by ~QObject, after the
    // connector model they read has already gone with the members.
    qDeleteAll(m_cards);
    m_cards.clear();
    // The models let go of the manager before an own one goes.
    disconnect(m_statusLoads);
    m_connectors->setManager(nullptr);
}

QObject *IntegrationsPane::manager() const
{
    return m_connectors->manager();
}

void IntegrationsPane::setManager(QObject *manager)
{
    auto *given = qobject_cast<integrations::IntegrationManager *>(manager);
    // Null or an object of another type is ignored, so the pane keeps the manager it has.
    if (!given || given == m_connectors->manager())
        return;
    m_connectors->setManager(given);
    // Released only after the models have moved to the given manager, because until then they may
    // still be reading this one.
    m_own.reset();
    watchStatuses();
    emit managerChanged();
    emit countsChanged();
}

integrations::IntegrationManager *IntegrationsPane::target() const
{
    return m_connectors->manager();
}

QString IntegrationsPane::subtitle() const
{
    return QStringLiteral("%1 of %2 connected")
        .arg(m_connectors->connectedCount())
        .arg(records::kAllIntegrationProviders.size());
}

// Unknown identifiers are ignored. A connector in the error state is not connected, so its switch
// starts linking again; one that is connected but not available cannot be removed here.
void IntegrationsPane::toggle(const QString &providerId)
{
    const std::optional<IntegrationProvider> provider = records::parseIntegrationProvider(providerId);
    integrations::IntegrationManager *manager = target();
    if (!provider || !manager || !isAvailable(*provider) || manager->isConnecting(*provider))
        return;
    if (m_connectors->isConnected(*provider))
        manager->disconnect(*provider);
    else
        manager->startConnector(*provider);
}

void IntegrationsPane::appeared()
{
    if (!developerBuild() || g_developerOAuthStarted || !target())
        return;
    const QString named = qEnvironmentVariable("PH_OAUTH_PROVIDER");
    const std::optional<IntegrationProvider> provider = records::parseIntegrationProvider(named);
    if (!provider)
        return;
    // Set only once a provider has been recognised, so a missing or unknown name does not use up
    // the single start.
    g_developerOAuthStarted = true;
    qCInfo(lcIntegrationsPane, "Developer route: OAuth flow for %s", qUtf8Printable(named));
    target()->startOAuth(*provider);
}

} // namespace ph::integrationsui

#include "moc_IntegrationsPane.cpp"
