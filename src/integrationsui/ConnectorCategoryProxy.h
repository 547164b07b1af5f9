#pragma once

// The cards of one category: the connectors of a ConnectorStatusModel whose
// category is `category` (0 calendars … 5 productivity), in catalogue order.

#include <QSortFilterProxyModel>

namespace ph::integrationsui {

class ConnectorCategoryProxy : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY categoryChanged)
public:
    explicit ConnectorCategoryProxy(QObject *parent = nullptr);

    int category() const { return m_category; }
    void setCategory(int category);

signals:
    void categoryChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_category = -1;
};

} // namespace ph::integrationsui
