#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace ph::design {

// A list of texts as views repeat it: one row per text, with the roles
// "text" and "index". Setting new texts changes only what differs: a row
// whose text changed is one dataChanged, texts added at the end are an
// insert, texts taken from the end a removal; nothing else is touched.
class TextRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { TextRole = Qt::UserRole + 1, IndexRole };

    explicit TextRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_texts.size()); }
    const QStringList &texts() const { return m_texts; }
    void setTexts(const QStringList &texts);

signals:
    void countChanged();

private:
    QStringList m_texts;
};

} // namespace ph::design
