#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <QVariantMap>

namespace ph::onboarding {

// A list the onboarding screens show, derived afresh from the report: rows of
// named values with one value as the row's identity. Setting new rows changes
// only what differs: rows of the same identities in the same order are
// updated in place (one dataChanged per changed row), a row added at the end
// is an insert, a row taken from the end a removal; any other change
// replaces the list.
class RowListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a screen's view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // `roles` name the values of a row, the first one its identity.
    explicit RowListModel(QStringList roles = {}, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    void setRows(const QList<QVariantMap> &rows);

signals:
    void countChanged();

private:
    QVariant key(const QVariantMap &row) const;

    QStringList m_roles;
    QList<QVariantMap> m_rows;
};

} // namespace ph::onboarding
