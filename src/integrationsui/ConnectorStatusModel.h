#pragma once

// The seventeen connectors in catalogue order with what a card shows of each:
// name, category, logo, state and whether it can be linked from the pane. It
// follows an IntegrationManager: a changed status or connecting mark is one
// dataChanged for the rows it touched. The connectors are always all
// seventeen, whatever the backend's status list names.

#include "integrations/IntegrationManager.h"
#include "records/Integrations.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ph::integrationsui {

class ConnectorStatusModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The integrations pane makes it")
    Q_PROPERTY(int connectedCount READ connectedCount NOTIFY countsChanged)
public:
    enum Role {
        ProviderIdRole = Qt::UserRole + 1,
        NameRole,
        CategoryRole, // the category's title
        CategoryIndexRole,
        AvailableRole,
        ConnectedRole,
        ConnectingRole,
        StatusRole, // "notConnected", "connecting", "connected", "error"
        PillRole, // "comingSoon", "error", "connected", "notConnected"
        PillLabelRole,
        LetterRole,
        BadgeIndexRole,
        LogoSourceRole, // "calendar", "drawn", "favicon"
        DomainRole,
    };

    explicit ConnectorStatusModel(QObject *parent = nullptr);

    void setManager(integrations::IntegrationManager *manager);
    integrations::IntegrationManager *manager() const { return m_manager; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    records::IntegrationProvider providerAt(int row) const;
    int rowOf(records::IntegrationProvider provider) const;
    records::IntegrationConnectionStatus status(records::IntegrationProvider provider) const;
    bool isConnected(records::IntegrationProvider provider) const;
    bool isConnecting(records::IntegrationProvider provider) const;
    // Connected connectors, available or not.
    int connectedCount() const;

signals:
    void countsChanged();

private:
    struct Shown
    {
        records::IntegrationConnectionStatus status = records::IntegrationConnectionStatus::NotConnected;
        bool connecting = false;
        bool operator==(const Shown &) const = default;
    };
    Shown read(records::IntegrationProvider provider) const;
    void refresh();

    QPointer<integrations::IntegrationManager> m_manager;
    QList<Shown> m_shown;
    QMetaObject::Connection m_statuses;
    QMetaObject::Connection m_connecting;
};

} // namespace ph::integrationsui
