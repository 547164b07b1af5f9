#pragma once

// The six categories in order, each with its title, summary icon and how
// many of its connectors are connected: the summary bar's items ("CRM: 1/3")
// and the pane's sections. Follows a ConnectorStatusModel.

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ph::integrationsui {

class ConnectorStatusModel;

class IntegrationCategoryModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The integrations pane makes it")
public:
    enum Role {
        CategoryIndexRole = Qt::UserRole + 1,
        TitleRole,
        IconRole,
        ConnectedRole,
        TotalRole,
        SummaryRole, // "<title>: <connected>/<total>"
    };

    explicit IntegrationCategoryModel(ConnectorStatusModel &connectors, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<int> count() const;
    void refresh();

    ConnectorStatusModel &m_connectors;
    QList<int> m_connected;
};

} // namespace ph::integrationsui
