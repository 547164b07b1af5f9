#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <QVariantMap>

namespace ph::brief {

// The brief's and the panel's lists as views repeat them: rows of named
// values, the role names fixed when the model is made, each row keyed by its
// "key" value. New rows are told by their keys: rows whose keys are gone are
// removed, new keys inserted, kept rows moved to their new places and
// changed only where their values differ (one dataChanged each), so a view
// keeps the items of the rows that stay. Rows whose keys repeat have no
// identity: such a list is replaced whole.
class RowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit RowsModel(QList<QByteArray> roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    void setRows(const QList<QVariantMap> &rows);
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    QList<QVariantMap> m_rows;
};

} // namespace ph::brief
