#pragma once

// The integrations pane's state: the application's IntegrationManager (the
// one the launch made, else one of the pane's own that links nothing), its
// connectors and categories as list models, the header's count, and the
// card's switch. The pane only reads statuses; the shell loads and polls them.

#include "integrationsui/ConnectorCategoryProxy.h"
#include "integrationsui/ConnectorStatusModel.h"
#include "integrationsui/IntegrationCategoryModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace ph::integrationsui {

class IntegrationsPane : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *manager READ manager WRITE setManager NOTIFY managerChanged)
    Q_PROPERTY(ph::integrationsui::ConnectorStatusModel *connectors READ connectors CONSTANT)
    Q_PROPERTY(ph::integrationsui::IntegrationCategoryModel *categories READ categories CONSTANT)
    // "<n> of 17 connected".
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY countsChanged)
    // Why the statuses did not load, in the client's sentence; empty once
    // they do. While set, the cards show the last statuses that came (none
    // before the first), so the pane says so above them.
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)
public:
    explicit IntegrationsPane(QObject *parent = nullptr);
    ~IntegrationsPane() override;

    QObject *manager() const;
    void setManager(QObject *manager);
    ConnectorStatusModel *connectors() const { return m_connectors.get(); }
    IntegrationCategoryModel *categories() const { return m_categories.get(); }
    QString subtitle() const;
    QString loadError() const;
    // "Try again": the statuses asked for again.
    Q_INVOKABLE void retry();
    // The cards of one category (0 calendars … 5 productivity): a
    // ConnectorCategoryProxy over `connectors`.
    Q_INVOKABLE QObject *cardsOf(int category) const;

    // The card's switch: links a connector that is not connected (the hosted
    // connector, whose sheet the shell shows), removes one that is. Coming
    // soon connectors and a connector being linked or removed do nothing.
    Q_INVOKABLE void toggle(const QString &providerId);
    // The pane came on screen. Developer builds: PH_OAUTH_PROVIDER names a
    // connector ("salesforce") whose OAuth flow starts here once, the way
    // to its sheet while no card offers it.
    Q_INVOKABLE void appeared();

signals:
    void managerChanged();
    void countsChanged();
    void loadErrorChanged();

private:
    integrations::IntegrationManager *target() const;
    void watchStatuses();

    std::unique_ptr<integrations::IntegrationManager> m_own;
    std::unique_ptr<ConnectorStatusModel> m_connectors;
    std::unique_ptr<IntegrationCategoryModel> m_categories;
    // Children of the pane, so QML never takes them for its own.
    std::vector<ConnectorCategoryProxy *> m_cards;
    QMetaObject::Connection m_statusLoads;
};

} // namespace ph::integrationsui
