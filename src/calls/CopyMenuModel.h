#pragma once

// The entries of a call detail's copy menu as a list model: each entry's
// text, its action and whether it can be chosen now.

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace ph::calls {

class CopyMenuModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a call's detail")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { TextRole = Qt::UserRole + 1, ActionRole, EnabledRole };

    struct Entry
    {
        QString text;
        QString action;
        bool enabled = false;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // One entry's values by role name, for menus that build their items.
    Q_INVOKABLE QVariantMap get(int row) const;

    const QList<Entry> &entries() const { return m_entries; }
    // The same actions in the same order change in place; others reset.
    void update(QList<Entry> entries);

signals:
    void countChanged();

private:
    QList<Entry> m_entries;
};

} // namespace ph::calls
